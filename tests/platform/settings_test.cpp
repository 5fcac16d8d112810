// The platform settings: what each one sets, that they and their values
// leave the system's arguments, and the faults that stop the start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/internal.h"

namespace {

using Args = std::vector<std::string>;

// What one ParseSettings call leaves behind. The refusal test looks only at ok and err, since the
// other fields mean little after a failed parse.
struct Parsed {
    bool ok;
    host::Settings s;
    Args rest;
    std::string err;
};

// Puts a program name in front, so args holds only what a user types, and rest must come back
// without that name. The pointers in argv borrow from args, which must outlive the call. There is
// no closing null pointer: the count alone marks the end. Each call starts from a new Parsed, so
// nothing carries over between cases.
Parsed Parse(const Args& args) {
    std::vector<const char*> argv{"fdialog"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    Parsed p;
    p.ok = host::ParseSettings(static_cast<int>(argv.size()), argv.data(), p.s, p.rest, p.err);
    return p;
}

// The brackets make an empty argument visible: {"--heap", ""} prints as "[--heap] [] ".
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
    // Whatever is not a setting keeps its order. In the heap case 100 leaves with --heap, the
    // three flags leave alone, and a and b remain.
    const Case cases[] = {
        {{}, {}},
        {{"/VGA", "x"}, {"/VGA", "x"}},
        {{"--script", "/vga", "/S3"}, {"/S3"}},  // a value that looks like an option
        {{"--script=/cpu"}, {}},
        {{"--mount", "D:=/tmp/x", "/sysfonts"}, {"/sysfonts"}},
        {{"--heap", "100", "--headless", "a", "--no-mouse", "--print", "b"}, {"a", "b"}},
        {{"--scale", "2", "/VGA"}, {"/VGA"}},
        {{"--headless", "--", "--script", "x"}, {"--script", "x"}},  // after --, nothing is read
        {{"-", "/x", "-help", "-H"}, {"-", "/x", "-help", "-H"}},  // only -h itself is --help
    };
    for (const Case& c : cases) {
        Parsed p = Parse(c.in);
        EXPECT_TRUE(p.ok) << Show(c.in) << ": " << p.err;
        EXPECT_EQ(p.rest, c.rest) << Show(c.in);
    }
}

TEST(Settings, Values) {
    // The lone dash is taken as the script's value although it starts like an option. 976 passes
    // here and 977 is refused further down, which together pin the upper limit of the heap.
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

    // With no arguments the defaults show through; changing one means changing it here too.
    Parsed d = Parse({});
    EXPECT_FALSE(d.s.headless);
    EXPECT_EQ(d.s.scriptPath, "");
    EXPECT_EQ(d.s.heapKib, 640u);
    EXPECT_EQ(d.s.scale, 3);
    EXPECT_TRUE(Parse({"--help"}).s.help);
}

TEST(Settings, Mounts) {
    struct Case {
        std::string value;
        char letter;
        std::string dir, label;
        bool ro;
    };
    // The letter comes back in upper case, and ro and label may stand in either order. A comma
    // part that is neither stays in the directory, as "/a,b/c" shows. "none" arrives as an
    // ordinary directory string, so its meaning is left to whoever reads the mounts.
    const Case cases[] = {
        {"D:=/tmp/data", 'D', "/tmp/data", "", false},
        {"d:=/tmp/data,ro", 'D', "/tmp/data", "", true},
        {"E:=/srv,label=WORK DISK,ro", 'E', "/srv", "WORK DISK", true},
        {"E:=/srv,ro,label=A_B-C~1", 'E', "/srv", "A_B-C~1", true},
        {"F:=/a,b/c", 'F', "/a,b/c", "", false},  // a comma that belongs to the directory
        {"G:=/x,label=", 'G', "/x", "", false},
        {"C:=none", 'C', "none", "", false},
        {"H:=rel/dir", 'H', "rel/dir", "", false},
    };
    for (const Case& c : cases) {
        Parsed p = Parse({"--mount", c.value});
        // Fatal, unlike the checks in the other loops, because mounts[0] is read below and must
        // exist.
        ASSERT_TRUE(p.ok) << c.value << ": " << p.err;
        ASSERT_EQ(p.s.mounts.size(), 1u) << c.value;
        const host::MountSetting& m = p.s.mounts[0];
        EXPECT_EQ(m.letter, c.letter) << c.value;
        EXPECT_EQ(m.dir, c.dir) << c.value;
        EXPECT_EQ(m.label, c.label) << c.value;
        EXPECT_EQ(m.readOnly, c.ro) << c.value;
    }
    // Both spellings of the setting add to one list, in the order given.
    Parsed two = Parse({"--mount", "C:=none", "--mount=D:=/d"});
    ASSERT_TRUE(two.ok);
    ASSERT_EQ(two.s.mounts.size(), 2u);
    EXPECT_EQ(two.s.mounts[1].letter, 'D');
}

TEST(Settings, BadOnesAreRefusedWithAReason) {
    struct Case {
        Args in;
        std::string inErr;  // a piece of the message
    };
    // Values sit just past a limit where there is one: 0 and 11 for the scale, and "TWELVE CHARS"
    // with 12 characters against 11. Setting names are case-sensitive, although drive letters are
    // not.
    const Case cases[] = {
        {{"--heap"}, "needs a value"},
        {{"--heap", "0"}, "--heap"},
        {{"--heap", "977"}, "977"},
        {{"--heap", "12k"}, "12k"},
        {{"--heap", "-5"}, "-5"},
        {{"--heap", ""}, "--heap"},
        {{"--scale", "0"}, "--scale"},
        {{"--scale", "11"}, "--scale"},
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
        {{"--headless=yes"}, "takes no value"},
        {{"--frobnicate"}, "unknown setting --frobnicate"},
        {{"--Headless"}, "unknown setting"},
    };
    for (const Case& c : cases) {
        Parsed p = Parse(c.in);
        EXPECT_FALSE(p.ok) << Show(c.in);
        // Since each piece is non-empty, a refusal that leaves err empty fails here as well.
        EXPECT_NE(p.err.find(c.inErr), std::string::npos) << Show(c.in) << " gave: " << p.err;
    }
}

TEST(Settings, HelpNamesEverySettingAndOption) {
    std::string h = host::HelpText();
    // This list is kept by hand, so a new setting is not checked until its name is added.
    for (const char* word : {"--headless", "--script", "--mount", "--heap", "--no-mouse", "--scale",
                             "--print", "--help", "/SYSFONTS", "/VGA", "/CPU", "/S3"})
        EXPECT_NE(h.find(word), std::string::npos) << word;
}

}  // namespace
