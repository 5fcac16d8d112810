// Start-up of the emulated PC as the program's entry runs it (in a child
// process: it installs handlers and opens the display), and the result a
// calling script gets with --print.
#include "platform/host/start/host.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/host_drives.h"
#include "platform/pc/console.h"
#include "platform/pc/heap.h"
#include "platform/pc/system.h"
#include "tests/platform/child.h"
#include "tests/platform/host/start_args.h"
#include "tests/support/hosttree.h"

namespace {

using teststart::Start;  // StartPlatform with args after the program name

TEST(StartPlatform, SetsUpHeapDrivesAndArguments) {
    HostTree tree("f notes.txt hi\nd data\nf data/a.txt x\n");
    testchild::Outcome o = testchild::Run([&] {
        Start({"--headless", "--heap", "100", "--mount", "C:=none", "--mount", "Z:=none", "--mount",
               "D:=" + tree.Path("data") + ",label=DATA,ro", "/vga", "--script=/dev/null", "x y"});
        std::printf("heap %d\n", heap::MemAvail());
        std::printf("args %d [%s] [%s]\n", sys::ParamCount(), sys::ParamStr(1).Str().c_str(),
                    sys::ParamStr(2).Str().c_str());
        PString dir;
        std::printf("C: %d D: %d\n", dos::DiskSize(3), dos::GetCurrentDir(4, dir));
        std::printf("D: is %s\n", dir.Str().c_str());
    });
    EXPECT_EQ(o.exitCode, 0) << o.err;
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
            std::printf("started\n");
        });
        EXPECT_EQ(o.exitCode, 2) << args[0];
        EXPECT_EQ(o.out, "") << args[0];
        EXPECT_NE(o.err.find("fdialog: "), std::string::npos) << args[0];
        EXPECT_NE(o.err.find("--help"), std::string::npos) << args[0];
    }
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
    for (const Case& c : cases) {
        testchild::Outcome o = testchild::Run([&] {
            std::vector<std::string> args{"--headless", "--mount", "Z:=none", "--mount", "C:=" + tree.Root()};
            if (c.print) args.push_back("--print");
            Start(args);
            host::ReportResult(PString(c.name.c_str()));
        });
        EXPECT_EQ(o.exitCode, 0) << c.name;
        EXPECT_EQ(o.out, c.out) << c.name;
        EXPECT_EQ(!o.err.empty(), c.note) << c.name << ": " << o.err;
    }
}

// The answer under the drive's rules, and the exit code the normal end then
// gives: a link that leads out of the drive is refused like a missing file;
// a path holding a control character is refused with --print and written
// as it is with --print0; every refusal is a note that quotes the input
// escaped, and counts as nothing chosen (1).
TEST(ReportResult, AnswersOnlyWhatTheDriveWouldOpen) {
    HostTree tree(
        "f secret.txt secret\n"
        "f c/notes.txt hi\n"
        "d c/sub\n"
        "l c/out.lnk ../secret.txt\n"
        "l c/in.lnk notes.txt\n"
        "l c/gone.lnk nowhere\n"
        "l c/loop.lnk loop.lnk\n"
        "l c/dir.lnk sub\n"
        "p c/fifo\n"
        "f c/trail\\x0a two\n"
        "f c/x\\x1b[2J esc\n"
        "f c/del\\x7f del\n"
        "f c/caf\\xc3\\xa9 cafe\n");
    struct Case {
        const char* form;  // --print or --print0
        std::string name;  // a DOS name, or "host:" and a host path under c/
        std::string out;   // standard output, exactly
        std::string note;  // a piece of standard error ("" when it must be empty)
        int exit;
    };
    const std::string c = tree.Path("c");
    const Case cases[] = {
        {"--print", "NOTES.TXT", c + "/notes.txt\n", "", 0},
        {"--print0", "NOTES.TXT", c + "/notes.txt" + std::string(1, '\0'), "", 0},
        {"--print", "IN.LNK", c + "/in.lnk\n", "", 0},  // a link inside the drive is followed
        {"--print", "OUT.LNK", "", "\"OUT.LNK\" is a symlink that leads out of its drive", 1},
        {"--print0", "OUT.LNK", "", "leads out of its drive", 1},
        {"--print", "GONE.LNK", "", "symlink", 1},
        {"--print", "LOOP.LNK", "", "symlink", 1},
        {"--print", "DIR.LNK", "", "\"DIR.LNK\" is a directory; nothing printed", 1},
        {"--print", "SUB", "", "\"SUB\" is a directory; nothing printed", 1},
        {"--print", "SUB\\", "", "is a directory", 1},
        {"--print0", "FIFO", "", "\"FIFO\" is not a regular file; nothing printed", 1},
        {"--print", "", "", "", 1},  // cancel
        {"--print0", "MISSING", "", "names no existing file", 1},
        {"--print", "host:trail\n", "", "\"" + c + "/trail\\x0a\" holds a control character", 1},
        {"--print0", "host:trail\n", c + "/trail\n" + std::string(1, '\0'), "", 0},
        {"--print", "host:x\x1b[2J", "", "\"" + c + "/x\\x1b[2J\"", 1},
        {"--print", "host:del\x7f", "", "\"" + c + "/del\\x7f\"", 1},
        {"--print0", "host:del\x7f", c + "/del\x7f" + std::string(1, '\0'), "", 0},
        {"--print", "host:caf\xc3\xa9", c + "/caf\xc3\xa9\n", "", 0},  // not a control character
    };
    for (const Case& k : cases) {
        const std::string shown = ::testing::PrintToString(k.name) + " " + k.form;
        testchild::Outcome o = testchild::Run([&] {
            Start({"--headless", "--mount", "Z:=none", "--mount", "C:=" + c, k.form});
            PString name(k.name.c_str());
            if (k.name.rfind("host:", 0) == 0) name = dos::DosPathOfHost(c + "/" + k.name.substr(5));
            host::ReportResult(name);
            sys::Halt(0);
        });
        EXPECT_EQ(o.exitCode, k.exit) << shown << ": " << o.err;
        EXPECT_EQ(o.out, k.out) << shown;
        if (k.note.empty())
            EXPECT_EQ(o.err, "") << shown;
        else
            EXPECT_NE(o.err.find(k.note), std::string::npos) << shown << ": " << o.err;
        EXPECT_EQ(o.err.find('\x1b'), std::string::npos) << shown << ": an escape reached standard error";
    }
}

// The chosen file's drive moved away under the program (its directory
// renamed and a symlink to another put in its place): the path would now
// name another file, so nothing is printed, and that is a failure.
TEST(ReportResult, AFileWhoseDriveMovedIsNotPrinted) {
    HostTree tree("f c/notes.txt mine\nf other/notes.txt theirs\n");
    const std::string c = tree.Path("c");
    testchild::Outcome o = testchild::Run([&] {
        Start({"--headless", "--mount", "Z:=none", "--mount", "C:=" + c, "--print"});
        if (rename(c.c_str(), (c + ".old").c_str()) != 0 ||
            symlink(tree.Path("other").c_str(), c.c_str()) != 0)
            std::_Exit(99);
        host::ReportResult("NOTES.TXT");
        sys::Halt(0);
    });
    EXPECT_EQ(o.exitCode, 255) << o.err;
    EXPECT_EQ(o.out, "");
    EXPECT_NE(o.err.find("the drive of \"NOTES.TXT\" is not ready"), std::string::npos) << o.err;
}

// An answer that cannot be written (a full disk, a reader gone) is a
// failure, not a pick.
TEST(ReportResult, AnAnswerThatCannotBeWrittenFails) {
    // /dev/full fails every write with ENOSPC; where it is missing or not
    // that device the test cannot say anything about the program.
    struct stat st {};
    if (stat("/dev/full", &st) != 0 || !S_ISCHR(st.st_mode) || st.st_rdev != makedev(1, 7))
        GTEST_SKIP() << "/dev/full is missing or not the full device (character device 1,7) here";
    HostTree tree("f notes.txt hi\n");
    testchild::Outcome o = testchild::Run([&] {
        Start({"--headless", "--mount", "Z:=none", "--mount", "C:=" + tree.Root(), "--print"});
        int full = open("/dev/full", O_WRONLY);
        if (full < 0 || dup2(full, STDOUT_FILENO) < 0) {
            std::perror("/dev/full");
            sys::Halt(100);
        }
        host::ReportResult("NOTES.TXT");
        sys::Halt(0);
    });
    ASSERT_NE(o.exitCode, 100) << "/dev/full could not be opened for writing: " << o.err;
    EXPECT_EQ(o.exitCode, 255);
    EXPECT_NE(o.err.find("could not be written"), std::string::npos) << o.err;
}

// With --print or --print0 the text screen goes to standard error, so that
// standard output holds the answer alone; without them it stays.
TEST(StartPlatform, PrintSendsTheConsoleToStandardError) {
    for (const char* form : {"--print", "--print0", ""}) {
        testchild::Outcome o = testchild::Run([&] {
            std::vector<std::string> args{"--headless", "--mount", "Z:=none"};
            if (*form) args.push_back(form);
            Start(args);
            con::WriteLn(std::string_view("VGA detection overrid."));
            sys::RunError(216);
        });
        const std::string text = "VGA detection overrid.\nRuntime error 216 at program termination.\n";
        EXPECT_EQ(o.out, *form ? "" : text) << form;
        EXPECT_EQ(o.err, *form ? text : "") << form;
        EXPECT_EQ(o.exitCode, *form ? 255 : 1) << form;
    }
}

}  // namespace
