// The run-time's end: the termination hook chain, Halt and RunError with
// their message and exit codes, fatal signals, the terminal put back, the
// internal check; and the arguments the system sees.
#include "platform/pc/system.h"

#include <gtest/gtest.h>
#include <termios.h>

#include <csignal>
#include <string>

#include "platform/pc/console.h"
#include "platform/pc/host_side.h"
#include "platform/pc/internal.h"
#include "tests/platform/child.h"
#include "tests/support/pty.h"

namespace {

// Two hooks in the usual chained form: each puts back the one before it.
sys::ExitHook PrevA = nullptr, PrevB = nullptr;
void HookA() {
    sys::ExitProc = PrevA;
    con::Write("A");
    con::WriteInt(sys::ErrorCode);
    con::Write(" ");
}
void HookB() {
    sys::ExitProc = PrevB;
    con::Write("B");
    con::WriteInt(sys::ExitCode);
    con::Write(" ");
}
void InstallHooks() {
    PrevA = sys::ExitProc;
    sys::ExitProc = HookA;
    PrevB = sys::ExitProc;
    sys::ExitProc = HookB;
}

// A child puts the cooked pseudo-terminal in raw mode and hands it to the
// run-time, whose every end must put the cooked state back.
void HandOverRaw(const testpty::Pty& pty) {
    termios raw = pty.original;
    cfmakeraw(&raw);
    tcsetattr(pty.slave, TCSANOW, &raw);
    sys::RememberTerminal(pty.slave, pty.original);
}

TEST(Termination, HaltRunsTheChainNewestFirst) {
    for (int code : {0, 1, 5, 255}) {
        testchild::Outcome o = testchild::Run([code] {
            InstallHooks();
            sys::Halt(code);
        });
        EXPECT_EQ(o.exitCode, code);
        EXPECT_EQ(o.out, "B" + std::to_string(code) + " A0 ") << "code " << code;
        EXPECT_EQ(o.err, "");
    }
}

TEST(Termination, RunErrorNamesTheNumberAfterTheHooks) {
    for (int n : {2, 100, 103, 150, 200, 203, 216, 255}) {
        testchild::Outcome o = testchild::Run([n] {
            InstallHooks();
            sys::RunError(static_cast<uint8_t>(n));
        });
        EXPECT_EQ(o.exitCode, 1) << n;
        EXPECT_EQ(o.out, "B1 A" + std::to_string(n) + " Runtime error " + std::to_string(n) +
                             " at program termination.\n")
            << n;
    }
}

// A hook that ends the program again: the rest of the chain still runs once.
void HaltingHook() {
    sys::ExitProc = PrevA;
    con::Write("H ");
    sys::Halt(7);
}

TEST(Termination, HaltInsideAHookFinishesTheChain) {
    testchild::Outcome o = testchild::Run([] {
        PrevA = nullptr;
        PrevB = nullptr;
        sys::ExitProc = HookB;  // runs after the halting hook
        PrevA = sys::ExitProc;
        sys::ExitProc = HaltingHook;
        sys::RunError(216);
    });
    EXPECT_EQ(o.exitCode, 7);
    EXPECT_EQ(o.out, "H B7 ");
}

TEST(Termination, FatalSignalsBecomeRunErrors) {
    struct Case {
        int sig;
        int error;
    };
    const Case cases[] = {{SIGSEGV, 216}, {SIGBUS, 216}, {SIGILL, 216}, {SIGFPE, 200}};
    for (const Case& c : cases) {
        testchild::Outcome o = testchild::Run([&c] {
            sys::InstallSignalHandlers();
            InstallHooks();
            raise(c.sig);
        });
        EXPECT_EQ(o.exitCode, 1) << "signal " << c.sig;
        std::string n = std::to_string(c.error);
        EXPECT_EQ(o.out, "B1 A" + n + " Runtime error " + n + " at program termination.\n")
            << "signal " << c.sig;
    }
}

void HangingHook() {
    for (;;) pause();
}

TEST(Termination, HooksThatHangAfterAFaultAreCutShort) {
    testpty::Pty pty;
    ASSERT_TRUE(pty.Open());
    testchild::Outcome o = testchild::Run([&] {
        sys::InstallSignalHandlers();
        HandOverRaw(pty);
        sys::ExitProc = HangingHook;
        raise(SIGSEGV);
    });
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_NE(o.err.find("did not finish"), std::string::npos);
    EXPECT_TRUE(pty.LocalFlagsNow() & ICANON);
}

// Deep enough to overflow any stack.
volatile bool Deeper = true;
int Recurse(int depth) {
    volatile char pad[512];
    pad[0] = static_cast<char>(depth);
    return Deeper ? Recurse(depth + 1) + pad[0] : 0;
}

TEST(Termination, StackOverflowIsCaughtOnTheSignalStack) {
    testchild::Outcome o = testchild::Run([] {
        sys::InstallSignalHandlers();
        InstallHooks();
        std::printf("%d", Recurse(0));
    });
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_EQ(o.out, "B1 A216 Runtime error 216 at program termination.\n");
}

TEST(Termination, BreakSignalsWaitForASafePoint) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        testchild::Outcome o = testchild::Run([sig] {
            sys::InstallSignalHandlers();
            InstallHooks();
            raise(sig);
            con::Write("still here ");  // nothing happens until the next check
            sys::CheckBreak();
            con::Write("not reached");
        });
        EXPECT_EQ(o.exitCode, 1) << "signal " << sig;
        EXPECT_EQ(o.out, "still here B1 A255 Runtime error 255 at program termination.\n")
            << "signal " << sig;
    }
    // A second break while the first still waits ends at once.
    testchild::Outcome o = testchild::Run([] {
        sys::InstallSignalHandlers();
        InstallHooks();
        raise(SIGINT);
        raise(SIGINT);
    });
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_NE(o.err.find("interrupted"), std::string::npos);
}

TEST(Termination, RawTerminalIsRestoredOnEveryEnd) {
    enum How { ByHalt, ByRunError, BySignal, ByCheck };
    for (How how : {ByHalt, ByRunError, BySignal, ByCheck}) {
        testpty::Pty pty;
        ASSERT_TRUE(pty.Open());
        testchild::Outcome o = testchild::Run([&] {
            sys::InstallSignalHandlers();
            HandOverRaw(pty);
            switch (how) {
                case ByHalt:
                    sys::Halt(0);
                case ByRunError:
                    sys::RunError(100);
                case BySignal:
                    raise(SIGSEGV);
                    break;
                case ByCheck:
                    FD_CHECK(1 + 1 == 3, "arithmetic");
                    break;
            }
        });
        tcflag_t after = pty.LocalFlagsNow();
        EXPECT_TRUE(after & ICANON) << "end " << how;
        EXPECT_TRUE(after & ECHO) << "end " << how;
        EXPECT_EQ(o.exitCode, how == ByHalt ? 0 : 1) << "end " << how;
    }
}

TEST(Termination, FailedCheckNamesWhereAndWhy) {
    testchild::Outcome o = testchild::Run([] {
        InstallHooks();
        int blocks = 3;
        FD_CHECK(blocks == 0, "blocks left over");
    });
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_EQ(o.out, "");  // no hooks run
    EXPECT_NE(o.err.find("system_test.cpp"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("blocks == 0"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("blocks left over"), std::string::npos) << o.err;
}

// With --print the ends are told apart as a picker's caller reads them:
// the normal end gives the answer's code, every failure 255, and 2 and 3
// (bad setting, script run out) stay; an end as Cancel (the window closed)
// is nothing chosen. Without it every code is what the run-time was given.
TEST(Termination, PickerCodesTellAFailureFromNothingChosen) {
    enum How { ByHalt, ByRunError, BySignal, BySecondBreak, ByCheck, ByCancel };
    struct Case {
        How how;
        int code;    // Halt's code
        int answer;  // SetAnswerCode before the end, -1 for none
        int picker;  // exit code with AnswerAsPicker
        int plain;   // and without
    };
    const Case cases[] = {
        {ByHalt, 0, sys::ExitChosen, 0, 0},
        {ByHalt, 0, sys::ExitNothingChosen, 1, 0},
        {ByHalt, 0, -1, 1, 0},  // no answer given: nothing chosen
        {ByHalt, 0, sys::ExitFailure, 255, 0},
        {ByHalt, 1, sys::ExitChosen, 255, 1},  // a fatal report after the answer still fails
        {ByHalt, 2, -1, 2, 2},
        {ByHalt, 3, -1, 3, 3},
        {ByHalt, 4, -1, 255, 4},  // no longer the window's code
        {ByCancel, 0, -1, 1, 0},
        {ByCancel, 0, sys::ExitChosen, 1, 0},  // whatever was answered before
        {ByHalt, 7, -1, 255, 7},
        {ByRunError, 0, sys::ExitChosen, 255, 1},
        {BySignal, 0, -1, 255, 1},
        {BySecondBreak, 0, -1, 255, 1},
        {ByCheck, 0, -1, 255, 1},
    };
    for (const Case& c : cases) {
        for (bool picker : {true, false}) {
            testchild::Outcome o = testchild::Run([&c, picker] {
                sys::InstallSignalHandlers();
                sys::AnswerAsPicker(picker);
                if (c.answer >= 0) sys::SetAnswerCode(c.answer);
                switch (c.how) {
                    case ByHalt:
                        sys::Halt(c.code);
                    case ByRunError:
                        sys::RunError(100);
                    case BySignal:
                        raise(SIGSEGV);
                        break;
                    case BySecondBreak:
                        raise(SIGINT);
                        raise(SIGINT);
                        break;
                    case ByCheck:
                        FD_CHECK(c.code == 1, "a check");
                        break;
                    case ByCancel:
                        sys::EndAsCancelled();
                }
            });
            EXPECT_EQ(o.exitCode, picker ? c.picker : c.plain)
                << "end " << c.how << " code " << c.code << " answer " << c.answer
                << (picker ? " picker" : "");
        }
    }
}

TEST(Arguments, ConvertedToCodePage437) {
    sys::SetArguments(PString("C:\\BIN\\FDIALOG.EXE"),
                      {"/vga", "caf\xc3\xa9", "\xe2\x95\x94", "\xe2\x82\xac", "\xff", ""});
    EXPECT_EQ(sys::ParamCount(), 6);
    EXPECT_EQ(sys::ParamStr(0), "C:\\BIN\\FDIALOG.EXE");
    EXPECT_EQ(sys::ParamStr(1), "/vga");
    EXPECT_EQ(sys::ParamStr(2), "caf\x82");  // e acute
    EXPECT_EQ(sys::ParamStr(3), "\xc9");     // double box corner
    EXPECT_EQ(sys::ParamStr(4), "?");        // the euro sign has no code
    EXPECT_EQ(sys::ParamStr(5), "?");        // not UTF-8
    EXPECT_EQ(sys::ParamStr(6), "");
    EXPECT_EQ(sys::ParamStr(7), "");
    EXPECT_EQ(sys::ParamStr(-1), "");
    EXPECT_EQ(sys::ProcessorClass(), 2);
    sys::SetArguments(PString(), {});
    EXPECT_EQ(sys::ParamCount(), 0);
}

}  // namespace
