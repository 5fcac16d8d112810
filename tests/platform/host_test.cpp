// Start-up of the emulated PC as the program's entry runs it (in a child
// process: it installs handlers and opens the display), and the result a
// calling script gets with --print.
#include "platform/host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/heap.h"
#include "platform/system.h"
#include "tests/platform/child.h"
#include "tests/support/hosttree.h"

namespace {

// Calls StartPlatform with args after the program name.
void Start(std::vector<std::string> args) {
    static std::vector<std::string> keep;
    keep = std::move(args);
    // The program name goes in before any pointer is taken: inserting at the front moves the
    // strings, and pointers from data() taken earlier could then dangle.
    keep.insert(keep.begin(), "fdialog");
    static std::vector<char*> argv;
    argv.clear();
    for (std::string& a : keep) argv.push_back(a.data());
    // The closing null is not counted in argc, which comes from keep.size(): two arguments give
    // argc 3 and four entries in argv.
    argv.push_back(nullptr);
    host::StartPlatform(static_cast<int>(keep.size()), argv.data());
}

TEST(StartPlatform, SetsUpHeapDrivesAndArguments) {
    HostTree tree("f notes.txt hi\nd data\nf data/a.txt x\n");
    testchild::Outcome o = testchild::Run([&] {
        // Options and their values are mixed with two plain arguments, so the child shows which
        // ones are left for ParamStr; "x y" must stay one argument despite its space.
        Start({"--headless", "--heap", "100", "--mount", "C:=none", "--mount", "Z:=none", "--mount",
               "D:=" + tree.Path("data") + ",label=DATA,ro", "/vga", "--script=/dev/null", "x y"});
        std::printf("heap %d\n", heap::MemAvail());
        std::printf("args %d [%s] [%s]\n", sys::ParamCount(), sys::ParamStr(1).Str().c_str(),
                    sys::ParamStr(2).Str().c_str());
        PString dir;
        std::printf("C: %d D: %d\n", dos::DiskSize(3), dos::GetCurrentDir(4, dir));
        // Printed in a statement of its own, since GetCurrentDir fills dir and the arguments of
        // one printf have no fixed order of evaluation.
        std::printf("D: is %s\n", dir.Str().c_str());
    });
    EXPECT_EQ(o.exitCode, 0) << o.err;
    // --heap counts in units of 1024 bytes: 100 * 1024 = 102400.
    EXPECT_NE(o.out.find("heap 102400\n"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("args 2 [/vga] [x y]\n"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("C: -1 D: 0\n"), std::string::npos) << o.out;  // C: removed, D: mounted
    EXPECT_NE(o.out.find("D: is D:\\\n"), std::string::npos) << o.out;
}

TEST(StartPlatform, BadSettingsEndWithCodeTwoBeforeAnything) {
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
             {"--heap", "977"}, {"--mount", "D:=/tmp,label=bad"}, {"--nonsense"}, {"--scale"}}) {
        testchild::Outcome o = testchild::Run([&] {
            Start(args);
            // Reached only if Start returns, so the empty output expected below proves that
            // start-up ended the process itself.
            std::printf("started\n");
        });
        EXPECT_EQ(o.exitCode, 2) << args[0];
        EXPECT_EQ(o.out, "") << args[0];
        EXPECT_NE(o.err.find("fdialog: "), std::string::npos) << args[0];
        EXPECT_NE(o.err.find("--help"), std::string::npos) << args[0];
    }
    // --help wins over the valid option after it: the process ends with 0, and the text goes to
    // standard output, not standard error.
    testchild::Outcome help = testchild::Run([] { Start({"--help", "--heap", "100"}); });
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("/SYSFONTS"), std::string::npos);
}

TEST(ReportResult, PrintsTheHostPathOfAnExistingFileOnly) {
    HostTree tree("f notes.txt hi\nd sub\nf sub/deep.dat x\n");
    struct Case {
        bool print;
        std::string name;
        std::string out;  // expected standard output
        bool note;        // a note on standard error
    };
    const Case cases[] = {
        {true, "NOTES.TXT", tree.Path("notes.txt") + "\n", false},
        {true, "notes.txt", tree.Path("notes.txt") + "\n", false},
        {true, "SUB\\DEEP.DAT", tree.Path("sub/deep.dat") + "\n", false},
        {true, "C:\\SUB\\..\\NOTES.TXT", tree.Path("notes.txt") + "\n", false},
        {true, "MISSING.TXT", "", true},
        {true, "SUB", "", true},  // a directory is not a file
        {true, "*.*", "", true},
        {true, "", "", false},  // cancel: nothing at all
        {false, "NOTES.TXT", "", false},
    };
    // Each case gets its own child, because --print is given at start-up and the output must
    // belong to one name alone.
    for (const Case& c : cases) {
        testchild::Outcome o = testchild::Run([&] {
            // With the tree's root as C:, the names with and without a drive reach the same files.
            std::vector<std::string> args{"--headless", "--mount", "Z:=none", "--mount", "C:=" + tree.Root()};
            if (c.print) args.push_back("--print");
            Start(args);
            host::ReportResult(PString(c.name.c_str()));
        });
        // A name that can't be reported still ends with 0; the caller tells it by the empty output
        // and the note.
        EXPECT_EQ(o.exitCode, 0) << c.name;
        EXPECT_EQ(o.out, c.out) << c.name;
        // Any text on standard error counts as a note, so start-up must be silent there as well.
        EXPECT_EQ(!o.err.empty(), c.note) << c.name << ": " << o.err;
    }
}

}  // namespace
