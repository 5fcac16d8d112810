// Where the emulated PC starts, as the program's entry sets it up (in a child
// process each time): the start directory and relative mounts never fall
// back to the host's root, mounts on missing directories are refused unless
// removable, --start picks the drive and directory (and the file), and the
// dialog's title and pattern come from the settings.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/host/start/host.h"
#include "tests/platform/child.h"
#include "tests/platform/host/start_args.h"
#include "tests/support/hosttree.h"

namespace {

// Calls StartPlatform with args after the program name, headless with an
// empty script (unless withScript is false), so that the display opens
// without a window.
void Start(std::vector<std::string> args, bool withScript = true) {
    if (withScript) args.insert(args.begin(), {"--headless", "--script=/dev/null"});
    teststart::Start(std::move(args));
}

// The current drive and directory, and the dialog's pattern and title.
void PrintPlace() {
    PString dir;
    dos::GetCurrentDir(0, dir);
    std::printf("at %s pattern %s title %s\n", dir.Str().c_str(), host::DialogPattern().Str().c_str(),
                host::DialogTitle().Str().c_str());
}

// Runs the start-up from inside dir (made and then removed first when
// removeIt), and prints where it left the PC.
testchild::Outcome StartIn(const std::string& dir, bool removeIt, const std::vector<std::string>& args) {
    return testchild::Run([&] {
        if (chdir(dir.c_str()) != 0) std::_Exit(99);
        if (removeIt && rmdir(dir.c_str()) != 0) std::_Exit(98);
        Start(args);
        PrintPlace();
    });
}

TEST(StartDirectory, GoneOrUnresolvableIsABadSettingNeverTheRoot) {
    HostTree tree("d data\nf data/A.TXT a\n");
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string inErr;  // a piece of standard error; "" = none expected
    };
    const Case cases[] = {
        // Drive C: would be the start directory.
        {{}, 2, "the start directory \"" + tree.Path("gone") + " (deleted)\" cannot be resolved"},
        {{"--mount", "Z:=none"}, 2, "drive C:"},
        // A relative mount needs the start directory too, whatever the drive.
        {{"--mount", "C:=data"}, 2, "--mount \"C:=data\" is relative"},
        {{"--mount", "C:=none", "--mount", "D:=data"}, 2, "--mount \"D:=data\" is relative"},
        {{"--mount", "C:=none", "--start", "data"}, 2, "--start \"data\" is relative"},
        // Nothing needs it: absolute drives start as usual.
        {{"--mount", "C:=" + tree.Path("data"), "--mount", "Z:=none"}, 0, ""},
        {{"--mount", "C:=none"}, 0, ""},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& a : c.args) shown += a + " ";
        SCOPED_TRACE(shown);
        mkdir(tree.Path("gone").c_str(), 0755);
        testchild::Outcome o = StartIn(tree.Path("gone"), true, c.args);
        EXPECT_EQ(o.exitCode, c.code) << o.err;
        if (c.code == 2) {
            EXPECT_NE(o.err.find(c.inErr), std::string::npos) << o.err;
            EXPECT_EQ(o.out, "") << "nothing started";
        } else {
            EXPECT_EQ(o.err, "");
        }
    }
    // With the start directory in place, a relative mount is taken against it.
    testchild::Outcome o = StartIn(tree.Root(), false, {"--mount", "C:=data", "--mount", "Z:=none"});
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(o.out, "at C:\\ pattern *.* title Open\n");
}

TEST(StartMounts, AMissingDirectoryIsRefusedUnlessRemovable) {
    HostTree tree("d here\nf file.txt x\n");
    struct Case {
        std::string mount;
        int code;
        std::string inErr;
    };
    const Case cases[] = {
        {"E:=" + tree.Path("missing"), 2, "--mount \"E:=" + tree.Path("missing") + "\": No such file"},
        {"E:=" + tree.Path("file.txt"), 2, "not a directory"},
        {"E:=" + tree.Path("file.txt/x"), 2, "Not a directory"},
        {"E:=missing", 2, tree.Path("missing") + "\": No such file"},  // relative: the resolved path too
        {"E:=" + tree.Path("missing") + ",removable", 0, ""},
        {"E:=" + tree.Path("file.txt") + ",ro,removable", 0, ""},
        {"E:=" + tree.Path("here"), 0, ""},
        {"E:=here,label=HERE", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mount);
        testchild::Outcome o = StartIn(tree.Root(), false, {"--mount", "Z:=none", "--mount", c.mount});
        EXPECT_EQ(o.exitCode, c.code) << o.err;
        if (c.code == 2) {
            EXPECT_NE(o.err.find(c.inErr), std::string::npos) << o.err;
            EXPECT_NE(o.err.find(",removable"), std::string::npos)
                << "the message says how to mount it anyway";
        }
    }
}

// size= and free= reach the drive; an option that is not known stops the
// start with exit code 2, naming it, not as a directory that is missing.
TEST(StartMounts, DeclaredFiguresAndUnknownOptions) {
    HostTree tree("d c\n");
    testchild::Outcome o = testchild::Run([&] {
        Start({"--mount", "Z:=none", "--mount", "C:=" + tree.Path("c") + ",size=2G,free=1G"});
        std::printf("size %d free %d\n", dos::DiskSize(3), dos::DiskFree(3));
    });
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(o.out, "size 2147483647 free 1073741824\n");
    for (const char* option : {"rw", "RO", " ro"}) {
        SCOPED_TRACE(option);
        testchild::Outcome bad =
            StartIn(tree.Root(), false, {"--mount", "Z:=none", "--mount", "C:=c," + std::string(option)});
        EXPECT_EQ(bad.exitCode, 2) << bad.err;
        EXPECT_NE(bad.err.find("unknown option \"" + std::string(option) + "\""), std::string::npos)
            << bad.err;
        EXPECT_EQ(bad.err.find(",removable"), std::string::npos) << bad.err;
    }
}

TEST(StartMounts, ARemovableDriveIsNotReadyUntilItsDirectoryComes) {
    HostTree tree("d c\n");
    testchild::Outcome o = testchild::Run([&] {
        Start({"--mount", "Z:=none", "--mount", "C:=" + tree.Path("c"), "--mount",
               "A:=" + tree.Path("floppy") + ",removable"});
        std::printf("before %d\n", dos::DiskSize(1) >= 0);
        mkdir(tree.Path("floppy").c_str(), 0755);
        std::printf("inserted %d\n", dos::DiskSize(1) >= 0);
        rmdir(tree.Path("floppy").c_str());
        std::printf("taken out %d\n", dos::DiskSize(1) >= 0);
    });
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(o.out, "before 0\ninserted 1\ntaken out 0\n");
}

TEST(StartPlace, StartPicksTheDriveThatHoldsThePathMostClosely) {
    HostTree tree(R"(
        d sub/deep
        f sub/notes.txt n
        f sub/long\x20file\x20name.txt l
        f sub/.hidden h
        f top.txt t
        p sub/fifo
    )");
    const std::string root = tree.Root();
    struct Case {
        std::vector<std::string> args;  // after --start PATH
        std::string start;              // PATH
        std::string out;                // where the PC starts
    };
    const Case cases[] = {
        // C: (the start directory) before Z: (the host's root).
        {{}, "sub", "at C:\\SUB pattern *.* title Open\n"},
        {{}, root + "/sub/deep", "at C:\\SUB\\DEEP pattern *.* title Open\n"},
        {{}, ".", "at C:\\ pattern *.* title Open\n"},
        // A file: its directory, and its DOS name as the pattern.
        {{}, "sub/notes.txt", "at C:\\SUB pattern NOTES.TXT title Open\n"},
        {{}, "sub/long file name.txt", "at C:\\SUB pattern LONGFI~1.TXT title Open\n"},
        {{}, "sub/.hidden", "at C:\\SUB pattern HIDDEN~1 title Open\n"},
        {{}, "top.txt", "at C:\\ pattern TOP.TXT title Open\n"},
        // The deeper drive wins over a lower letter; the lower letter on a tie.
        {{"--mount", "Y:=sub"}, "sub/deep", "at Y:\\DEEP pattern *.* title Open\n"},
        {{"--mount", "E:=sub", "--mount", "D:=sub"}, "sub", "at D:\\ pattern *.* title Open\n"},
        // Outside C:, Z: holds it.
        {{}, "/", "at Z:\\ pattern *.* title Open\n"},
        // With a title and a pattern of its own.
        {{"--title", "Pick", "--pattern", "*.txt"}, "sub", "at C:\\SUB pattern *.TXT title Pick\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("--start " + c.start);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--start", c.start});
        testchild::Outcome o = StartIn(root, false, args);
        EXPECT_EQ(o.exitCode, 0) << o.err;
        EXPECT_EQ(o.out, c.out);
    }
}

TEST(StartPlace, AStartNoDriveCanShowIsABadSetting) {
    HostTree tree("d c/sub\nd elsewhere\nf elsewhere/x.txt x\nf c/a.txt a\np c/fifo\n");
    const std::string tooDeep =
        "c/AAAAAAAA.AAA/BBBBBBBB.BBB/CCCCCCCC.CCC/DDDDDDDD.DDD/EEEEEEEE.EEE";  // 66 after C:
    tree.Add("d " + tooDeep);
    const std::vector<std::string> drives = {"--mount", "Z:=none", "--mount", "C:=" + tree.Path("c")};
    struct Case {
        std::vector<std::string> args;
        std::string inErr;
    };
    const Case cases[] = {
        {{"--start", tree.Path("elsewhere")}, "lies on no drive"},
        {{"--start", tree.Path("elsewhere/x.txt")}, "lies on no drive"},
        {{"--start", tree.Path("c/missing")}, "No such file"},
        {{"--start", tree.Path("c/fifo")}, "neither a file nor a directory"},
        {{"--start", tree.Path("c/a.txt"), "--pattern", "*.*"}, "--pattern cannot be given with it"},
        {{"--start", tree.Path("c/sub/\x1b[2J")}, "\\x1b[2J"},
        {{"--start", tree.Path(tooDeep)}, "deeper than DOS allows"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1]);
        std::vector<std::string> args = drives;
        args.insert(args.end(), c.args.begin(), c.args.end());
        testchild::Outcome o = StartIn(tree.Root(), false, args);
        EXPECT_EQ(o.exitCode, 2) << o.err;
        EXPECT_EQ(o.out, "");
        EXPECT_NE(o.err.find(c.inErr), std::string::npos) << o.err;
        EXPECT_EQ(o.err.find('\x1b'), std::string::npos) << "control bytes are escaped";
    }
}

TEST(StartPlace, WithoutStartTheDefaultsStay) {
    HostTree tree("d c\n");
    testchild::Outcome o = StartIn(tree.Root(), false, {"--mount", "C:=c"});
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(o.out, "at C:\\ pattern *.* title Open\n");
}

// Paths quoted in the start-up messages have their control bytes escaped.
TEST(StartPlace, MessagesEscapeThePathsTheyQuote) {
    const std::vector<std::string> cases[] = {
        {"--headless", "--script=/dev/null", "--mount", "D:=/no/\x1b[2J"},
        {"--headless", "--script=/dev/null", "--start", "/no/\x1b[2J"},
        {"--headless", "--script=/no/\x1b[2J"},
    };
    for (const std::vector<std::string>& args : cases) {
        SCOPED_TRACE(args.back());
        testchild::Outcome o = testchild::Run([&] { Start(args, false); });
        EXPECT_EQ(o.exitCode, 2) << o.err;
        EXPECT_EQ(o.err.find('\x1b'), std::string::npos) << o.err;
        EXPECT_NE(o.err.find("/no/\\x1b[2J"), std::string::npos) << o.err;
    }
}

}  // namespace
