// DOS name rules as pure functions: wildcard templates and matching,
// canonical components, plain names and aliases of host names, and the
// split and expansion of paths.
#include "platform/dos/dos_names.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/dos/dos.h"
#include "tests/support/hosttree.h"

namespace {

// Builds the string by count, so it needs no terminator in Ch and the padding of a short name
// stays visible in the failure text.
std::string Fcb(const dos::FcbName& f) {
    return std::string(f.Ch, 11);
}

TEST(DosWildcards, PatternsMatchAsDosDoes) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    // Template and name are compared field by field, 8 characters and then 3. So "README.*"
    // matches "README", whose extension is all padding, while "README.T*" doesn't, because its T
    // meets padding.
    const Case cases[] = {
        {"*.*", "README.TXT", true},
        {"*.*", "README", true},
        {"*.*", "..", true},
        {"*", "README", true},
        {"*", "README.TXT", false},  // no dot: names without an extension
        {"*.TXT", "README.TXT", true},
        {"*.txt", "README.TXT", true},  // the pattern is taken in upper case
        {"*.TXT", "README.DOC", false},
        {"*.TXT", ".", false},
        {"A*B.TXT", "AXYZ.TXT", true},  // after "*" the rest of the name is ignored
        {"A*B.TXT", "B.TXT", false},
        {"?.TXT", "A.TXT", true},
        {"?.TXT", "AB.TXT", false},
        {"A?.TXT", "A.TXT", true},  // "?" also matches the padding
        {"A?.TXT", "AB.TXT", true},
        {"????????.???", "ABCDEFGH.IJK", true},
        {"README.T*", "README.TXT", true},
        {"README.T*", "README", false},
        {"README.*", "README", true},
        {"ABCDEFGHIJ.TXT", "ABCDEFGH.TXT", true},  // characters beyond 8 + 3 ignored
        {"A.TXTX", "A.TXT", true},
        {"*.", "README", true},
        {"..", "..", true},
        {"..", ".", false},
    };
    for (const Case& c : cases) {
        dos::FcbName t;
        // A refused pattern ends the test here, since the match below needs a filled template.
        ASSERT_TRUE(dos::MakeSearchTemplate(c.pattern, t)) << c.pattern;
        EXPECT_EQ(dos::MatchTemplate(t, dos::ToFcb(c.name)), c.match)
            << "pattern " << c.pattern << " name " << c.name << " template [" << Fcb(t) << "]";
    }
}

TEST(DosWildcards, PatternsDosRefuses) {
    // A refusal shows only in the bool result, so callers have to check it before they use the
    // template. Besides the forbidden characters, a second dot is enough: "A.B.C" is refused,
    // though ".." passes in the table above.
    for (const char* p : {"A B", "A+B", "A|B", "A.B.C", "A;B", "A=B", "[A]", "A\"B"}) {
        dos::FcbName t;
        EXPECT_FALSE(dos::MakeSearchTemplate(p, t)) << p;
    }
}

TEST(DosNames, CanonicalComponents) {
    struct Case {
        const char* in;
        const char* out;  // nullptr: refused
    };
    // Lengths are strict here, unlike in search templates: nine characters before the dot or four
    // after it are refused, not cut. A trailing dot is dropped, and a leading dot is refused
    // except in "." and "..".
    const Case cases[] = {
        {"readme.txt", "README.TXT"},
        {"README", "README"},
        {"foo.", "FOO"},
        {"a~1.b", "A~1.B"},
        {"12345678.123", "12345678.123"},
        {".", "."},
        {"..", ".."},
        {"123456789", nullptr},
        {"a.1234", nullptr},
        {"a.b.c", nullptr},
        {".bashrc", nullptr},
        {"a b", nullptr},
        {"a*b", nullptr},
        {"", nullptr},
        {"a:b", nullptr},
        {"a\\b", nullptr},
        {"\x7f", nullptr},
        {"caf\x82", "CAF\x82"},
    };
    for (const Case& c : cases) {
        std::string out;
        // The false argument forbids wildcards, which is why "a*b" is refused; the call after the
        // loop passes true and gets them back in upper case.
        bool ok = dos::CanonicalComponent(c.in, false, out);
        EXPECT_EQ(ok, c.out != nullptr) << "[" << c.in << "]";
        // The EXPECT above doesn't stop the loop, so this guard keeps a null expectation out of
        // the string comparison.
        if (ok && c.out) {
            EXPECT_EQ(out, c.out) << "[" << c.in << "]";
        }
    }
    std::string out;
    EXPECT_TRUE(dos::CanonicalComponent("*.t?t", true, out));
    EXPECT_EQ(out, "*.T?T");
}

TEST(DosNames, PlainNamesAndAliasStems) {
    struct Case {
        const char* host;
        const char* plain;  // nullptr: needs an alias
        const char* base;
        const char* ext;
    };
    // A plain name must fit as it stands, but a stem is made from anything: spaces and forbidden
    // characters drop out, the last dot starts the extension, and the parts are cut to 6 and 3.
    // "archive.tar.gz" thus gives ARCHIV and GZ. A valid character without a code becomes one "_"
    // however many bytes it has, while each invalid byte gets its own.
    const Case cases[] = {
        {"readme.txt", "README.TXT", "README", "TXT"},
        {"Makefile", "MAKEFILE", "MAKEFI", ""},
        {"caf\xc3\xa9.txt", "CAF\x82.TXT", "CAF\x82", "TXT"},  // é is 82h in code page 437
        {"long file name.text", nullptr, "LONGFI", "TEX"},
        {"archive.tar.gz", nullptr, "ARCHIV", "GZ"},
        {".bashrc", nullptr, "BASHRC", ""},
        {"...", nullptr, "_", ""},
        {"name.", nullptr, "NAME", ""},
        {"a\\b", nullptr, "AB", ""},
        {"a:b*c?", nullptr, "ABC", ""},
        {"bad\xff\xfe", nullptr, "BAD__", ""},       // not UTF-8
        {"snow\xe2\x98\x83", nullptr, "SNOW_", ""},  // no code page 437 code
        {"x\x01y", nullptr, "XY", ""},
    };
    for (const Case& c : cases) {
        std::string plain, base, ext;
        bool ok = dos::PlainDosName(c.host, plain);
        EXPECT_EQ(ok, c.plain != nullptr) << c.host;
        if (ok && c.plain) {
            EXPECT_EQ(plain, c.plain) << c.host;
        }
        // The stem is checked even when a plain name exists: "Makefile" fits as MAKEFILE, yet its
        // stem is MAKEFI.
        dos::AliasStem(c.host, base, ext);
        EXPECT_EQ(base, c.base) << c.host;
        EXPECT_EQ(ext, c.ext) << c.host;
    }
}

TEST(DosNames, AliasNamesKeepEightCharacters) {
    // The "~" and the digits come out of the 8 characters, and the base gets what is left: 10
    // takes three, so LONGFI shrinks to LONGF. Seven digits leave no base at all, and eight don't
    // fit, which gives an empty string, as number 0 does.
    EXPECT_EQ(dos::MakeAliasName("LONGFI", "TXT", 1), "LONGFI~1.TXT");
    EXPECT_EQ(dos::MakeAliasName("LONGFI", "TXT", 10), "LONGF~10.TXT");
    EXPECT_EQ(dos::MakeAliasName("LONGFI", "", 123456), "L~123456");
    EXPECT_EQ(dos::MakeAliasName("AB", "", 9999999), "~9999999");
    EXPECT_EQ(dos::MakeAliasName("AB", "", 10000000), "");
    EXPECT_EQ(dos::MakeAliasName("AB", "", 0), "");
}

TEST(DosNames, HostNamesOfDosNames) {
    // Names go to the host in lower case and in UTF-8, so the single byte 82h comes back as two.
    EXPECT_EQ(dos::HostNameOfDos("NEW.TXT"), "new.txt");
    EXPECT_EQ(dos::HostNameOfDos("A~1_$"), "a~1_$");
    EXPECT_EQ(dos::HostNameOfDos("CAF\x82"), "caf\xc3\xa9");
}

TEST(DosPaths, SplitAtLastSeparatorAndDot) {
    struct Case {
        const char* path;
        const char* dir;
        const char* name;
        const char* ext;
    };
    // The directory keeps its final backslash or colon and the extension keeps its dot, so joining
    // the parts restores an uncut path. A dot inside the directory, as in "C:\A.B\C", starts no
    // extension.
    const Case cases[] = {
        {"C:\\WORK\\README.TXT", "C:\\WORK\\", "README", ".TXT"},
        {"C:\\*.*", "C:\\", "*", ".*"},
        {"C:README", "C:", "README", ""},
        {"README.", "", "README", "."},
        {"C:\\A.B\\C", "C:\\A.B\\", "C", ""},
        {"\\", "\\", "", ""},
        {"LONGFILENAME.TEXT", "", "LONGFILE", ".TEX"},  // cut to the fields' sizes
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        dos::DirStr dir;
        dos::NameStr name;
        dos::ExtStr ext;
        dos::FSplit(c.path, dir, name, ext);
        EXPECT_EQ(dir.Str(), c.dir) << c.path;
        EXPECT_EQ(name.Str(), c.name) << c.path;
        EXPECT_EQ(ext.Str(), c.ext) << c.path;
    }
}

TEST(DosPaths, ExpandAgainstCurrentDirectories) {
    HostTree tree("d work/sub\nd other");
    tree.MountFresh('C');
    tree.MountAlso('D', "other");
    // The relative cases below start from this directory. D: stays at its root, so "D:x" becomes
    // "D:\X".
    ASSERT_EQ(dos::ChangeDir("C:\\WORK"), 0);
    struct Case {
        const char* in;
        const char* out;
    };
    // Expansion works on the text alone; most of these names don't exist on the tree. A trailing
    // backslash is kept in "sub\", but "sub\.." folds back to "C:\WORK" without one.
    const Case cases[] = {
        {"readme.txt", "C:\\WORK\\README.TXT"},
        {"*.*", "C:\\WORK\\*.*"},
        {"..", "C:\\"},
        {"..\\..\\..", "C:\\"},  // never above the root
        {"\\..\\x", "C:\\X"},
        {".\\sub\\.\\a", "C:\\WORK\\SUB\\A"},
        {"sub\\", "C:\\WORK\\SUB\\"},
        {"sub\\..", "C:\\WORK"},
        {"\\", "C:\\"},
        {"C:", "C:\\WORK"},
        {"c:x", "C:\\WORK\\X"},
        {"D:x", "D:\\X"},
        {"d:\\data\\*.txt", "D:\\DATA\\*.TXT"},
        {"C:/work/a", "C:\\WORK\\A"},
        {"", "C:\\WORK"},
    };
    for (const Case& c : cases) EXPECT_EQ(dos::FExpand(c.in).Str(), c.out) << "[" << c.in << "]";
}

}  // namespace

namespace {

// Random byte strings through every name rule: nothing crashes, and what
// comes out keeps the forms the callers rely on.
TEST(DosNames, RandomInputKeepsTheForms) {
    HostTree tree("d a/b\n");
    tree.MountFresh();
    // A current directory two levels deep gives ".." something to remove before it reaches the
    // root.
    ASSERT_EQ(dos::ChangeDir("A\\B"), 0);
    // The fixed seed repeats the same inputs on every run, so a failure can be reproduced.
    std::mt19937 rng(1983);
    // Dots, tildes and backslashes appear more than once to be drawn more often; three in four
    // characters come from here, the rest from all 256 byte values.
    const std::string alphabet = std::string("ab.\\/:*? ~~..\\\\AB1") + "\x82\xff\xc3\xa9\x01";
    for (int i = 0; i < 20000; ++i) {
        std::string s;
        // Lengths run from 0 to 23, so the empty string is tried too.
        for (int n = static_cast<int>(rng() % 24); n > 0; --n)
            s.push_back(rng() % 4 ? alphabet[rng() % alphabet.size()] : static_cast<char>(rng() % 256));
        // Expansion: a drive, a root, no "." or ".." left, upper case.
        std::string full = dos::FExpand(PString(s)).Str();
        // This comes first because the substr below needs these three characters.
        ASSERT_GE(full.size(), 3u) << s;
        ASSERT_EQ(full.substr(1, 2), ":\\") << s;
        // The added backslash lets the search also catch a "." or ".." at the very end: "C:\A\.."
        // would become "C:\A\..\".
        for (const char* bad : {"\\.\\", "\\..\\"})
            ASSERT_EQ((full + "\\").find(bad), std::string::npos) << s;
        ASSERT_EQ(full.find_first_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos) << s;
        // Split: the parts put together give the text back.
        dos::DirStr dir;
        dos::NameStr name;
        dos::ExtStr ext;
        dos::FSplit(PString(full), dir, name, ext);
        // A field at its full size may have been cut, as LONGFILENAME is to LONGFILE, so only
        // splits with shorter names and extensions must join back to the input.
        if (full.size() <= 67 + 8 + 4 && name.Length() < 8 && ext.Length() < 4) {
            ASSERT_EQ(dir.Str() + name.Str() + ext.Str(), full) << s;
        }
        // A plain name is canonical; an alias is a valid, distinct 8.3 name.
        std::string plain, canon, base, extPart;
        // Canonicalizing a plain name again must change nothing, or one file could be known by two
        // spellings.
        if (dos::PlainDosName(s, plain)) {
            ASSERT_TRUE(dos::CanonicalComponent(plain, false, canon)) << s;
            ASSERT_EQ(canon, plain) << s;
        }
        dos::AliasStem(s, base, extPart);
        // Numbers run from 1 to 100000, six digits at most, so at least one character is left for
        // the stem and the alias is never empty.
        std::string alias = dos::MakeAliasName(base, extPart, 1 + rng() % 100000);
        ASSERT_TRUE(dos::CanonicalComponent(alias, false, canon)) << s << " -> " << alias;
        ASSERT_EQ(canon, alias) << s;
        dos::FcbName t;
        if (dos::MakeSearchTemplate(s, t)) {
            // Each "*" is resolved while the template is built, so matching never has to deal with
            // one.
            for (char c : t.Ch) ASSERT_NE(c, '*') << s;
        }
    }
}

}  // namespace
