// The platform settings: what each one sets, that they and their values
// leave the system's arguments, and the faults that stop the start.
#include "platform/host/start/settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/pc/heap.h"
#include "platform/pc/internal.h"

namespace {

using Args = std::vector<std::string>;

// All that one call of ParseSettings gives back: its result, the settings, the arguments it left
// for the system, and the message of a refusal.
struct Parsed {
    bool ok;
    // Settings that were not given keep their defaults here, which is how the tests read the
    // defaults from Parse({}).
    host::Settings s;
    Args rest;
    std::string err;
};

// Runs the parser on a command line made of args. The program name is put first, as in main, and
// is not among the arguments left over: Parse({}) has an empty rest.
Parsed Parse(const Args& args) {
    std::vector<const char*> argv{"fdialog"};
    // The pointers borrow the text of args, which stays alive and unchanged for the whole call. No
    // null pointer closes the array, so the count passed with it is the one bound.
    for (const std::string& a : args) argv.push_back(a.c_str());
    Parsed p;
    p.ok = host::ParseSettings(static_cast<int>(argv.size()), argv.data(), p.s, p.rest, p.err);
    return p;
}

// Brackets around each argument make empty ones and inner blanks visible in a failure: {"--heap",
// ""} shows as [--heap] [].
std::string Show(const Args& args) {
    std::string t;
    for (const std::string& a : args) t += "[" + a + "] ";
    return t;
}

TEST(Settings, RemovedFromTheArgumentsWithTheirValues) {
    struct Case {
        Args in;
        Args rest;
    };
    // A setting that wants a value takes the next argument whatever it looks like, so "/vga" after
    // --script is a file name and goes, while "/S3" stays. A value joined with "=" takes up no
    // further argument. The "--" is removed too, and all after it is passed on untouched.
    const Case cases[] = {
        {{}, {}},
        {{"/VGA", "x"}, {"/VGA", "x"}},
        {{"--script", "/vga", "/S3"}, {"/S3"}},  // a value that looks like an option
        {{"--script=/cpu"}, {}},
        {{"--mount", "D:=/tmp/x", "/sysfonts"}, {"/sysfonts"}},
        {{"--heap", "100", "--headless", "a", "--no-mouse", "--print", "b"}, {"a", "b"}},
        {{"--scale", "2", "/VGA"}, {"/VGA"}},
        {{"--headless", "--", "--script", "x"}, {"--script", "x"}},  // after --, nothing is read
        {{"-", "/x", "-help", "-H"}, {"-", "/x", "-help", "-H"}},    // only -h itself is --help
    };
    for (const Case& c : cases) {
        Parsed p = Parse(c.in);
        EXPECT_TRUE(p.ok) << Show(c.in) << ": " << p.err;
        // The whole list is compared, so the order of the arguments left over counts as well.
        EXPECT_EQ(p.rest, c.rest) << Show(c.in);
    }
}

TEST(Settings, Values) {
    // Numbers are at or near their limits: 976 is the largest heap accepted, as 977 is refused
    // further down. The "-" after --script is an ordinary value here and is kept as it stands.
    Parsed p =
        Parse({"--headless", "--script", "-", "--heap", "976", "--scale", "5", "--no-mouse", "--print"});
    ASSERT_TRUE(p.ok) << p.err;
    EXPECT_TRUE(p.s.headless);
    EXPECT_EQ(p.s.scriptPath, "-");
    EXPECT_EQ(p.s.heapKib, 976u);
    EXPECT_EQ(p.s.scale, 5);
    EXPECT_TRUE(p.s.noMouse);
    EXPECT_TRUE(p.s.print);
    EXPECT_FALSE(p.s.help);

    // An empty command line shows each default. A default changed in the settings has to be
    // changed here too.
    Parsed d = Parse({});
    EXPECT_FALSE(d.s.headless);
    EXPECT_EQ(d.s.scriptPath, "");
    EXPECT_EQ(d.s.heapKib, 640u);
    EXPECT_EQ(d.s.scale, 3);
    EXPECT_FALSE(d.s.squarePixels) << "4:3 is the default";
    EXPECT_TRUE(Parse({"--aspect", "square"}).s.squarePixels);
    EXPECT_TRUE(Parse({"--aspect=square"}).s.squarePixels);
    // Repeating --aspect is no fault and the later value replaces the earlier one, unlike
    // --script, where a second one is refused.
    EXPECT_FALSE(Parse({"--aspect", "square", "--aspect", "4:3"}).s.squarePixels) << "the last one wins";
    EXPECT_EQ(d.s.title, "Open");
    EXPECT_EQ(d.s.pattern, "*.*");
    EXPECT_EQ(d.s.startPath, "");
    EXPECT_TRUE(Parse({"--help"}).s.help);
    // --print and --print0 set separate flags: neither may switch on the other, which is checked
    // in both directions.
    EXPECT_FALSE(p.s.print0);
    Parsed nul = Parse({"--print0"});
    EXPECT_TRUE(nul.s.print0);
    EXPECT_FALSE(nul.s.print);
    EXPECT_TRUE(Parse({"-h"}).s.help);
    EXPECT_TRUE(Parse({"/VGA", "-h"}).s.help);
    EXPECT_FALSE(Parse({"--", "-h"}).s.help) << "after --, -h is the system's";
    EXPECT_TRUE(Parse({"--version"}).s.version);
    EXPECT_FALSE(d.s.version);
    Parsed start = Parse({"--start", "../some where/file.txt"});
    EXPECT_EQ(start.s.startPath, "../some where/file.txt") << "resolved at start-up, not here";
    // The smallest heap itself is accepted; BadOnesAreRefusedWithAReason tries the value one below
    // it. Both use the constant, so they follow it when it changes.
    EXPECT_EQ(Parse({"--heap", std::to_string(host::MinHeapKib)}).s.heapKib, host::MinHeapKib);
}

TEST(Settings, Mounts) {
    struct Case {
        std::string value;
        char letter;
        std::string dir, label;
        bool ro;
        // Has a default so that the rows for fixed drives can leave it out.
        bool removable = false;
    };
    // A single comma parts the directory from its options, and a doubled one stands for a comma in
    // the directory: "/a,,b/c" is "/a,b/c". In "/a,,,ro" the first two give the comma of "/a," and
    // the third starts the option ro. Options may come in any order, and the drive letter is
    // stored in upper case.
    const Case cases[] = {
        {"D:=/tmp/data", 'D', "/tmp/data", "", false},
        {"d:=/tmp/data,ro", 'D', "/tmp/data", "", true},
        {"E:=/srv,label=WORK DISK,ro", 'E', "/srv", "WORK DISK", true},
        {"E:=/srv,ro,label=A_B-C~1", 'E', "/srv", "A_B-C~1", true},
        {"F:=/a,,b/c", 'F', "/a,b/c", "", false},  // a comma that belongs to the directory
        {"F:=/a,,,ro", 'F', "/a,", "", true},
        {"G:=/x,label=", 'G', "/x", "", false},
        {"C:=none", 'C', "none", "", false},
        {"H:=rel/dir", 'H', "rel/dir", "", false},
        {"A:=/media/floppy,removable", 'A', "/media/floppy", "", false, true},
        {"B:=/m,removable,ro,label=DISK", 'B', "/m", "DISK", true, true},
    };
    for (const Case& c : cases) {
        Parsed p = Parse({"--mount", c.value});
        ASSERT_TRUE(p.ok) << c.value << ": " << p.err;
        // The count is asserted first because the next line takes element 0.
        ASSERT_EQ(p.s.mounts.size(), 1u) << c.value;
        const host::MountSetting& m = p.s.mounts[0];
        EXPECT_EQ(m.letter, c.letter) << c.value;
        EXPECT_EQ(m.dir, c.dir) << c.value;
        EXPECT_EQ(m.label, c.label) << c.value;
        EXPECT_EQ(m.readOnly, c.ro) << c.value;
        EXPECT_EQ(m.removable, c.removable) << c.value;
    }
    // The declared disk figures: bytes, or K, M, G of 1024s.
    struct Figures {
        // The value of --mount and the two figures it must give in bytes, where -1 means the
        // figure was not given. Zero is a figure of its own: "free=0" declares a full disk.
        std::string value;
        int64_t size, free;
    };
    // 1440k is 1440 * 1024 = 1,474,560 bytes, and the suffix may be a small letter. The shifts
    // start from int64_t because 2 << 30 does not fit a 32-bit int, and 3,000,000,000 checks that
    // a plain number is not cut to 32 bits either. 1T is the largest size taken.
    const Figures figures[] = {
        {"C:=/d", -1, -1},
        {"C:=/d,size=2G,free=1G", int64_t{2} << 30, int64_t{1} << 30},
        {"C:=/d,free=0,size=1440k", 1440 * 1024, 0},
        {"C:=/d,size=3000000000", 3000000000, -1},
        {"C:=/d,free=7M", -1, 7 << 20},
        {"C:=/d,size=1T,free=1T", int64_t{1} << 40, int64_t{1} << 40},
    };
    for (const Figures& f : figures) {
        Parsed p = Parse({"--mount", f.value});
        ASSERT_TRUE(p.ok) << f.value << ": " << p.err;
        EXPECT_EQ(p.s.mounts[0].sizeBytes, f.size) << f.value;
        EXPECT_EQ(p.s.mounts[0].freeBytes, f.free) << f.value;
        // The figures must be cut off the directory, so it is "/d" in every row.
        EXPECT_EQ(p.s.mounts[0].dir, "/d") << f.value;
    }
    // Both ways of writing the value in one command line; the mounts add up and keep the order
    // they were given in.
    Parsed two = Parse({"--mount", "C:=none", "--mount=D:=/d"});
    ASSERT_TRUE(two.ok);
    ASSERT_EQ(two.s.mounts.size(), 2u);
    EXPECT_EQ(two.s.mounts[1].letter, 'D');
}

TEST(Settings, BadOnesAreRefusedWithAReason) {
    struct Case {
        Args in;
        // Just enough of the message to tell which rule refused the value, or the value it quotes
        // back.
        std::string inErr;  // a piece of the message
    };
    // Several rows are the near neighbours of accepted values: 977 KiB against 976, a label of 12
    // characters against the limit of 11, 1025G against 1T. "D:=/a,b/c" fails because its single
    // comma starts an option called "b/c". After the first option a doubled comma no longer stands
    // for a comma: "ro,,x" has an empty option between the two.
    const Case cases[] = {
        {{"--heap"}, "needs a value"},
        {{"--heap", "0"}, "--heap"},
        {{"--heap", "977"}, "977"},
        {{"--heap", std::to_string(host::MinHeapKib - 1)},
         "at least " + std::to_string(host::MinHeapKib) + " KiB"},
        {{"--heap", "2"}, "is too small"},
        {{"--heap", "12k"}, "12k"},
        {{"--heap", "-5"}, "-5"},
        {{"--heap", ""}, "--heap"},
        {{"--scale", "0"}, "--scale"},
        {{"--scale", "11"}, "--scale"},
        {{"--aspect", "round"}, "--aspect wants 4:3 or square, not \"round\""},
        {{"--aspect", "Square"}, "wants 4:3 or square"},
        {{"--aspect", "4/3"}, "wants 4:3 or square"},
        {{"--aspect", "\x1b[2J"}, "not \"\\x1b[2J\""},
        {{"--aspect"}, "needs a value"},
        {{"--script"}, "needs a value"},
        {{"--script", ""}, "file name"},
        {{"--script", "a", "--script", "b"}, "twice"},
        {{"--mount", "D:/tmp"}, "X:=DIR"},
        {{"--mount", "1:=/tmp"}, "drive letter"},
        {{"--mount", "D:="}, "X:=DIR"},
        {{"--mount", "D:=,ro"}, "no directory"},
        {{"--mount", "D:=/t,label=lower"}, "upper case"},
        {{"--mount", "D:=/t,label=TWELVE CHARS"}, "longer than 11"},
        {{"--mount", "D:=/t,label=A.B"}, "upper case"},
        {{"--mount", "D:=/t,label=A*B"}, "upper case"},
        {{"--mount", "D:=/t,label=\xc3\x89T\xc3\x89"}, "upper case"},
        // options are matched exactly, in small letters, each once
        {{"--mount", "D:=/t,rw"}, "unknown option \"rw\""},
        {{"--mount", "D:=/t,RO"}, "unknown option \"RO\""},
        {{"--mount", "D:=/t, ro"}, "unknown option \" ro\""},
        {{"--mount", "D:=/t,ro "}, "unknown option \"ro \""},
        {{"--mount", "D:=/t,Removable"}, "unknown option \"Removable\""},
        {{"--mount", "D:=/t,"}, "unknown option \"\""},
        {{"--mount", "D:=/t,ro,,x"}, "unknown option \"\""},
        {{"--mount", "D:=/a,b/c"}, "unknown option \"b/c\""},
        {{"--mount", "D:=/t,ro,ro"}, "option \"ro\" given twice"},
        {{"--mount", "D:=/t,removable,removable"}, "option \"removable\" given twice"},
        {{"--mount", "D:=/t,label=A,label=B"}, "option \"label\" given twice"},
        {{"--mount", "D:=/t,size=1G,size=2G"}, "option \"size\" given twice"},
        {{"--mount", "D:=/t,LABEL=X"}, "unknown option \"LABEL=X\""},
        {{"--mount", "D:=/t,size"}, "unknown option \"size\""},
        {{"--mount", "D:=/t,size="}, "size= wants a number of bytes"},
        {{"--mount", "D:=/t,size=2T"}, "size= wants a number of bytes"},
        {{"--mount", "D:=/t,size=1025G"}, "up to 1T"},
        {{"--mount", "D:=/t,free=-1"}, "free= wants a number of bytes"},
        {{"--mount", "D:=/t,free=1.5G"}, "not \"1.5G\""},
        {{"--mount", "D:=/t,free=10 M"}, "not \"10 M\""},
        {{"--mount", "D:=/t,size=1M,free=2M"}, "is more than size="},
        {{"--mount", "D:=/t,\x1b[2J"}, "unknown option \"\\x1b[2J\""},
        {{"--headless=yes"}, "takes no value"},
        {{"--frobnicate"}, "unknown setting --frobnicate"},
        {{"--Headless"}, "unknown setting"},
        {{"--print", "--print0"}, "exclude each other"},
        {{"--print0=1"}, "takes no value"},
        {{"--version=1"}, "takes no value"},
        {{"--title"}, "needs a value"},
        {{"--pattern"}, "needs a value"},
        {{"--start"}, "needs a value"},
        {{"--start", ""}, "needs a path"},
    };
    for (const Case& c : cases) {
        Parsed p = Parse(c.in);
        EXPECT_FALSE(p.ok) << Show(c.in);
        // A refusal alone is not enough: a value may be turned down by the wrong rule, and the
        // piece of the message shows which one it was.
        EXPECT_NE(p.err.find(c.inErr), std::string::npos) << Show(c.in) << " gave: " << p.err;
    }
}

TEST(Settings, HelpNamesEverySettingAndOption) {
    std::string h = host::HelpText();
    // A plain search for words that must occur somewhere in the help, the system's own options and
    // the parts of a --mount value among them. What the settings take is compared with the parser
    // in the next test.
    for (const char* word : {"--headless",     "--script",   "--mount",
                             "--heap",         "--no-mouse", "--scale",
                             "--aspect",       "--print",    "--print0",
                             "--help",         "/SYSFONTS",  "/VGA",
                             "/CPU",           "/S3",        "-h,",
                             "--version",      "--title",    "--pattern",
                             "--start",        "removable",  "size=BYTES",
                             "free=BYTES",     ",,",         "--save",
                             "--directory",    "--filter",   "--window-title",
                             "--parent-window"})
        EXPECT_NE(h.find(word), std::string::npos) << word;
    // The line break, the two blanks before and the blank after tie the number to the start of a
    // line, so a 0 or 2 elsewhere in the help does not count.
    for (const char* code : {"\n  0 ", "\n  1 ", "\n  2 ", "\n  3 ", "\n  255 "})
        EXPECT_NE(h.find(code), std::string::npos) << "exit code" << code;
    // Built from the constant, so the range shown in the help has to follow MinHeapKib.
    EXPECT_NE(h.find(" " + std::to_string(host::MinHeapKib) + " to 976"), std::string::npos)
        << "the least heap that works";
}

// The help and the parser read one table: every setting --help lists is
// one the parser takes, and it wants a value exactly when the help shows
// one.
TEST(Settings, HelpAndParserAgreeOnEverySetting) {
    std::string h = host::HelpText();
    // Cuts the help off before the program's own options such as /VGA, which the settings parser
    // passes on and does not read. If that heading is not found, find gives npos and the whole
    // text is read.
    std::istringstream lines(h.substr(0, h.find("\nOptions of the program")));
    int listed = 0;
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        // Two blanks, perhaps "-h, ", the long name, perhaps one blank and a value word, then the
        // description. A value follows the name after exactly one blank, while further blanks lead
        // to the description, so a setting without a value leaves the third group empty. Other
        // lines, such as continued descriptions, are skipped.
        if (!std::regex_match(line, m, std::regex("  (-h, )?(--[a-z0-9-]+)( [^ ]+)?( .*)?"))) continue;
        const std::string name = m[2], shown = m[3];
        if (name == "--") continue;
        ++listed;
        // Each setting is tried bare and with "=x", and which of the two must fail depends on
        // whether the help showed a value.
        Parsed alone = Parse({name}), given = Parse({name + "=x"});
        if (shown.empty()) {
            EXPECT_TRUE(alone.ok) << name << ": " << alone.err;
            EXPECT_EQ(given.err, name + " takes no value") << name;
        } else {
            EXPECT_EQ(alone.err, name + " needs a value") << name;
            // "x" is no good value for some settings, --heap for one, so a refusal is allowed here
            // as long as it is not for an unknown name.
            EXPECT_EQ(given.err.find("unknown setting"), std::string::npos) << name << ": " << given.err;
        }
    }
    // Guards the loop itself: if the layout of the help changed and the pattern matched no line,
    // all checks above would be skipped and the test would pass. A setting added to the help needs
    // this number raised.
    EXPECT_EQ(listed, 19) << h;
}

// Each exit code the program can end with has its own line.
TEST(Settings, HelpListsEveryExitCode) {
    std::string h = host::HelpText();
    size_t at = h.find("Exit codes:\n");
    // Must stop here when the heading is missing, because substr throws when it is given npos.
    ASSERT_NE(at, std::string::npos);
    std::istringstream lines(h.substr(at));
    std::vector<std::string> codes;
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        // The code must be followed by blanks and some text, so a number standing alone on its
        // line is not counted as explained.
        if (std::regex_match(line, m, std::regex("  ([0-9]+) +\\S.*"))) codes.push_back(m[1]);
    }
    // Compares the whole list in order: a code added to the help, left out or moved fails until
    // this line agrees.
    EXPECT_EQ(codes, (std::vector<std::string>{"0", "1", "2", "3", "255"}));
}

// One version number, the one CMake's project() holds, in --version and
// at the top of --help.
TEST(Settings, VersionIsTheProjectsOwn) {
    // Read from the source tree while the test runs, so the tree has to be there. A file that
    // cannot be opened leaves the text empty, and the search below then fails the test.
    std::ifstream in(std::string(FDIALOG_SOURCE_DIR) + "/CMakeLists.txt");
    std::stringstream text;
    text << in.rdbuf();
    std::smatch m;
    // Needs a name of its own: the match holds iterators into this string, and m[1] is read after
    // the search has returned.
    const std::string cmake = text.str();
    ASSERT_TRUE(
        std::regex_search(cmake, m, std::regex("project\\(fdialog VERSION ([0-9]+\\.[0-9]+\\.[0-9]+)")));
    EXPECT_EQ(host::VersionText(), "fdialog " + m[1].str() + "\n");
    // rfind with position 0 can match at the start alone, so this asks whether the help begins
    // with the version line.
    EXPECT_EQ(host::HelpText().rfind(host::VersionText(), 0), 0u);
}

// The accept button's caption: any text. A character that the PC's code
// page lacks, or a control character, shows as "?"; no letter is refused
// (the dialog chooses the hot key). Without --title, or with an empty one,
// the caption follows the dialog's purpose.
TEST(Settings, Titles) {
    // A whole command line and not just a title, because the caption also depends on --save and
    // --directory.
    struct Case {
        Args in;
        std::string title;
    };
    const Case cases[] = {
        {{"--title", "Save"}, "Save"},
        {{"--title", "Choose"}, "Choose"},  // C is Cancel's: the dialog gives it Alt+H
        {{"--title", "Cancel"}, "Cancel"},
        {{"--title", "A:"}, "A:"},
        {{"--title",
          "\xc3\x96"
          "ffnen"},
         "\x99"
         "ffnen"},  // Ö in code page 437
        {{"--title", "Ouvrir \xc3\xa9t\xc3\xa9"}, "Ouvrir \x82t\x82"},
        {{"--title", "Go\tnow"}, "Go?now"},
        {{"--title", "Go\x7f"}, "Go?"},
        {{"--title", "Go\xff"}, "Go?"},                   // not UTF-8
        {{"--title", "Go\xe2\x82\xac"}, "Go?"},           // € has no code
        {{"--title", "\xe4\xb8\x8a\xe4\xbc\xa0"}, "??"},  // no code at all: no hot key
        {{}, "Open"},
        {{"--title", ""}, "Open"},
        {{"--save"}, "Save"},
        {{"--directory"}, "Select"},
        {{"--save", "--title", ""}, "Save"},
        {{"--directory", "--title", "Upload"}, "Upload"},
        {{"--title=Save", "--title", "Keep"}, "Keep"},  // the last one counts
    };
    for (const Case& c : cases) {
        Parsed p = Parse(c.in);
        ASSERT_TRUE(p.ok) << Show(c.in) << ": " << p.err;
        EXPECT_EQ(p.s.title, c.title) << Show(c.in);
    }
}

// What the dialog is for: --save and --directory, not both.
TEST(Settings, Purposes) {
    EXPECT_EQ(Parse({}).s.kind, host::DialogKind::Open);
    EXPECT_EQ(Parse({"--save"}).s.kind, host::DialogKind::Save);
    // Giving the same purpose twice is no fault; the two exclude each other, not themselves.
    EXPECT_EQ(Parse({"--directory", "--directory"}).s.kind, host::DialogKind::Directory);
    // Both orders are tried because the clash is met at whichever comes second, and the message
    // must read the same either way.
    for (const Args& both : {Args{"--save", "--directory"}, Args{"--directory", "--save"}}) {
        Parsed p = Parse(both);
        EXPECT_FALSE(p.ok) << Show(both);
        EXPECT_NE(p.err.find("--save and --directory exclude each other"), std::string::npos) << p.err;
    }
}

// --filter 'NAME | GLOB GLOB ...', repeatable, in order; without "|" the
// globs name the filter themselves. A filter without a glob, or a glob
// that no host name could match (a "/" or a control character), is refused.
TEST(Settings, Filters) {
    struct Case {
        std::string value;
        std::string name;
        // An empty list marks a row that must be refused; its name is then not looked at.
        std::vector<std::string> globs;  // none = refused
    };
    // Blanks around the name are dropped, and one or more blanks part the globs. With two bars the
    // name keeps the first: "A | B | [ab]?.c" is the filter "A | B" with one glob. Name and globs
    // stay in UTF-8, unlike the caption and the pattern, which are turned into code page 437.
    const Case cases[] = {
        {"Pictures | *.png *.jpeg", "Pictures", {"*.png", "*.jpeg"}},
        {"Archives|*.tar.gz  *.zip ", "Archives", {"*.tar.gz", "*.zip"}},
        {"*.txt", "*.txt", {"*.txt"}},
        {"A | B | [ab]?.c", "A | B", {"[ab]?.c"}},  // the last "|" parts the name from the globs
        {"\xc3\x89t\xc3\xa9 | \xc3\xa9*", "\xc3\x89t\xc3\xa9", {"\xc3\xa9*"}},
        {"Nothing |", "", {}},
        {"Nothing |   ", "", {}},
        {"", "", {}},
        {"Sub | dir/*.c", "", {}},
        {"Bad | a\tb", "", {}},
    };
    for (const Case& c : cases) {
        Parsed p = Parse({"--filter", c.value});
        EXPECT_EQ(p.ok, !c.globs.empty()) << Show({c.value}) << ": " << p.err;
        // A refused row is done here: it has no filter to look at, and the comparison above has
        // checked the refusal.
        if (!p.ok) continue;
        ASSERT_EQ(p.s.filters.size(), 1u);
        EXPECT_EQ(p.s.filters[0].name, c.name) << c.value;
        EXPECT_EQ(p.s.filters[0].globs, c.globs) << c.value;
    }
    // Both ways of writing the value, and the order is kept, which matters because the first
    // filter is the one the dialog starts with.
    Parsed two = Parse({"--filter", "Text | *.txt", "--filter=All | *"});
    ASSERT_TRUE(two.ok) << two.err;
    ASSERT_EQ(two.s.filters.size(), 2u);
    EXPECT_EQ(two.s.filters[0].name, "Text") << "the first given is the current one";
    EXPECT_EQ(two.s.filters[1].globs, std::vector<std::string>{"*"});
}

// --parent-window: x11:XID in hexadecimal. Whatever else an application
// hands over is no error: the window is then not made its dialog, and a
// note says so (none for an empty handle).
TEST(Settings, ParentWindows) {
    struct Case {
        std::string value;
        // The id the settings must hold, with 0 for no parent window.
        unsigned long xid;
        bool noted;
    };
    // The number is hexadecimal with or without 0x and at most 32 bits wide: FFFFFFFF is taken,
    // the nine digits of 123456789 are not. One bad character spoils the whole value, so "12g"
    // gives 0 and not 0x12. The prefix counts in small letters only.
    const Case cases[] = {
        {"x11:1a00007", 0x1a00007, false},
        {"x11:0x3C", 0x3c, false},
        {"x11:FFFFFFFF", 0xffffffffUL, false},
        {"", 0, false},
        {"x11:", 0, true},
        {"x11:0", 0, true},
        {"x11:12g", 0, true},
        {"x11:123456789", 0, true},  // wider than an X id
        {"x11:-5", 0, true},
        {"wayland:abc", 0, true},
        {"X11:1a", 0, true},
        {"x11:1a\x1b[2J", 0, true},
    };
    for (const Case& c : cases) {
        Parsed p = Parse({"--parent-window", c.value});
        // Every row must be accepted, the unusable ones too: a handle the dialog cannot use may
        // not keep it from opening.
        ASSERT_TRUE(p.ok) << Show({c.value}) << ": " << p.err;
        EXPECT_EQ(p.s.parentX11, c.xid) << Show({c.value});
        EXPECT_EQ(!p.s.parentNote.empty(), c.noted) << Show({c.value}) << ": " << p.s.parentNote;
        // The note quotes the value it could not use, so it has to escape control bytes as the
        // error messages do.
        EXPECT_EQ(p.s.parentNote.find('\x1b'), std::string::npos) << "escaped: " << p.s.parentNote;
    }
    EXPECT_EQ(Parse({}).s.parentX11, 0u);
}

// --window-title names the host window; any text is taken as given.
TEST(Settings, WindowTitles) {
    // A flag apart from the text tells "not given" from "given as empty", which the string alone
    // could not.
    EXPECT_FALSE(Parse({}).s.haveWindowTitle);
    Parsed p = Parse({"--window-title", "Save \xe2\x80\x9cnotes\xe2\x80\x9d"});
    ASSERT_TRUE(p.ok) << p.err;
    EXPECT_TRUE(p.s.haveWindowTitle);
    EXPECT_EQ(p.s.windowTitle, "Save \xe2\x80\x9cnotes\xe2\x80\x9d");
    EXPECT_TRUE(Parse({"--window-title", ""}).s.haveWindowTitle) << "an empty title is a title";
}

// The initial pattern: one DOS name or wildcard pattern, in the upper case
// the prompt would show; a directory part belongs to --start.
TEST(Settings, Patterns) {
    struct Case {
        std::string value;
        // The pattern as it must be stored, in code page 437.
        std::string pattern;  // "" = refused
    };
    // Names follow the DOS form of up to eight characters, a dot and up to three:
    // "toolongname.txt" has 11 before the dot, "*.text" four after it, and "a.b.c" a dot too many.
    // A closing dot is dropped, so "foo." is stored as FOO. The accented letter becomes its code
    // 0x82 and is not changed to a capital, while a to z are.
    const Case cases[] = {
        {"*.*", "*.*"},
        {"*.txt", "*.TXT"},
        {"readme.txt", "README.TXT"},
        {"*", "*"},
        {"a?c*.d", "A?C*.D"},
        {"foo.", "FOO"},
        {"~$x.doc", "~$X.DOC"},
        {"caf\xc3\xa9", "CAF\x82"},
        {"", ""},
        {".", ""},
        {"..", ""},
        {"sub\\*.*", ""},
        {"sub/*.*", ""},
        {"C:*.*", ""},
        {"toolongname.txt", ""},
        {"a.b.c", ""},
        {"*.text", ""},
        {"a b", ""},
        {"\x1b", ""},
        {"a\xff", ""},
    };
    for (const Case& c : cases) {
        Parsed p = Parse({"--pattern", c.value});
        EXPECT_EQ(p.ok, !c.pattern.empty()) << c.value << ": " << p.err;
        if (p.ok) {
            EXPECT_EQ(p.s.pattern, c.pattern) << c.value;
            // Set even when the value equals the default: "*.*" given by hand is still a pattern
            // that was asked for, which the text alone would not show.
            EXPECT_TRUE(p.s.havePattern);
        } else {
            // One wording serves all refusals, whether the value is too long, holds a path or has
            // a character that does not fit.
            EXPECT_NE(p.err.find("--pattern wants"), std::string::npos) << c.value << " gave: " << p.err;
        }
    }
    EXPECT_FALSE(Parse({}).s.havePattern);
}

// Whatever a setting's value holds, the message shows control bytes as
// escapes and never sends them to the terminal.
TEST(Settings, MessagesEscapeTheInputTheyQuote) {
    // Each row brings an escape byte into a different message: a number, a drive letter, a label,
    // a filter, a pattern and the name of a setting. One label is split in the source because the
    // "C" of CHARS is a hex digit and would be read as part of the escape.
    const Args cases[] = {
        {"--heap", "1\x1b[2J"},
        {"--scale", "\x1b]0;x\x07"},
        {"--mount", "D\x1b:=/x"},
        {"--mount", "\x1b:=/x"},
        {"--mount", "D:=/x,label=A\x1b"},
        {"--mount",
         "D:=/x,label=TWELVE\x1b"
         "CHARS"},
        {"--filter", "A | \x1b[2J"},
        {"--filter", "\x1b |"},
        {"--pattern", "\x1b[2J"},
        {"--\x1b[31mred"},
    };
    for (const Args& c : cases) {
        Parsed p = Parse(c);
        // The rows are useful only if they are refused, since an accepted value leaves no message
        // to examine.
        ASSERT_FALSE(p.ok) << Show(c);
        EXPECT_EQ(p.err.find('\x1b'), std::string::npos) << Show(c) << " gave: " << p.err;
        EXPECT_EQ(p.err.find('\x07'), std::string::npos) << Show(c);
        // The four visible characters \x1b must be there, so a message that silently dropped the
        // byte, and would pass the two checks above, fails here.
        EXPECT_NE(p.err.find("\\x1b"), std::string::npos) << Show(c) << " gave: " << p.err;
    }
}

}  // namespace
