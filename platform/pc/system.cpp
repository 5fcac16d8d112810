// The console run-time's end: the termination hook chain, Halt and RunError
// with the termination message, fatal signals turned into run-time errors,
// the host terminal put back as it was found, the display closed last; and
// the program's arguments. Relies on the console, the terminal hand-over
// and the frame rhythm (which closes the display).
#include "platform/pc/system.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/pc/console.h"
#include "platform/pc/frame.h"
#include "platform/pc/host_side.h"
#include "platform/pc/internal.h"

namespace sys {

ExitHook ExitProc = nullptr;  // head of the termination hook chain
int ExitCode = 0;             // the code the program ends with
uint8_t ErrorCode = 0;        // run-time error number, 0 for a normal end

namespace {

PString ProgramPath;                       // argument 0, a DOS path ("" when on no drive)
std::vector<PString> Args;                 // arguments 1..n, code page 437
const int32_t* HeapBlocks = nullptr;       // the heap's count of blocks in use; null before the heap starts
volatile sig_atomic_t BreakSignal = 0;     // a pending SIGINT/SIGTERM/SIGHUP, 0 = none
volatile sig_atomic_t Ending = 0;          // the termination sequence has begun
constexpr unsigned FaultGraceSeconds = 2;  // time the hooks get after a fault
volatile sig_atomic_t PickerExit = 0;      // 1: codes as a picker's caller reads them (--print)
volatile sig_atomic_t AnswerCode = 1;      // the normal end's code for a picker, 1 = nothing chosen
bool Abandoned = false;                    // the run was ended from inside the dialog (EndAsCancelled)

// Writes a whole string with write(2); safe in a signal handler.
void RawWrite(int fd, const char* s) {
    size_t n = std::strlen(s);
    while (n > 0) {
        ssize_t w = write(fd, s, n);
        if (w <= 0) return;
        s += w;
        n -= static_cast<size_t>(w);
    }
}

// Runs ExitProc until it stays null; each hook puts back the one before it.
void RunHooks() {
    while (ExitProc) {
        ExitHook h = ExitProc;
        ExitProc = nullptr;
        h();
    }
}

[[noreturn]] void Terminate() {
    Ending = 1;
    RestoreTerminal();
    RunHooks();
    // A normal end owes the heap nothing: every record has been released.
    if (ErrorCode == 0 && ExitCode == 0 && !Abandoned && HeapBlocks && *HeapBlocks != 0)
        std::fprintf(stderr, "fdialog: %d heap blocks still in use at the end\n", *HeapBlocks);
    if (ErrorCode != 0) {
        con::SetTextAttr(0x07);
        con::Write("Runtime error ");
        con::WriteInt(ErrorCode);
        con::Write(" at program termination.");
        con::WriteLn();
    }
    frame::CloseDisplay();
    con::SetTextAttr(0x07);
    RestoreTerminal();
    con::Flush();
    std::fflush(nullptr);
    std::_Exit(MapExitCode(ExitCode));
}

uint8_t SignalError(int sig) {
    switch (sig) {
        case SIGFPE:
            return 200;  // division by zero
        case SIGSEGV:
        case SIGBUS:
        case SIGILL:
            return 216;  // general protection fault
        default:
            return 255;  // Ctrl-Break
    }
}

void OnGraceOver(int) {
    RawWrite(2, "\nfdialog: the termination after a fault did not finish\n");
    _exit(MapExitCode(1));
}

// A fault of the program itself: the code cannot go on, so the termination
// runs from here. The terminal comes first, with async-safe calls only, so
// that it is sound even if a hook then fails; SA_RESETHAND makes a second
// fault end the process by the default action, and the alarm ends it should
// the hooks hang (a fault inside the C library can leave a lock held).
void OnFault(int sig) {
    RestoreTerminal();
    if (Ending) {
        RawWrite(2, "fdialog: fault during termination\n");
        _exit(MapExitCode(1));
    }
    signal(SIGALRM, OnGraceOver);
    alarm(FaultGraceSeconds);
    RunError(SignalError(sig));
}

// A request from outside: noted, and acted on at the next CheckBreak. A
// second request while the first waits ends the process at once.
void OnBreak(int sig) {
    if (BreakSignal || Ending) {
        RestoreTerminal();
        RawWrite(2, "\nfdialog: interrupted\n");
        _exit(MapExitCode(1));
    }
    BreakSignal = sig;
}

}  // namespace

[[noreturn]] void Halt(int code) {
    ExitCode = code;
    ErrorCode = 0;
    Terminate();
}

[[noreturn]] void RunError(uint8_t n) {
    ErrorCode = n;
    ExitCode = 1;
    Terminate();
}

[[noreturn]] void CheckFailed(const char* file, int line, const char* expr, const char* why) {
    std::fflush(stdout);
    std::fprintf(stderr, "fdialog: internal check failed at %s:%d: %s (%s)\n", file, line, expr, why);
    std::fflush(stderr);
    RestoreTerminal();
    std::_Exit(MapExitCode(1));
}

void AnswerAsPicker(bool on) {
    PickerExit = on ? 1 : 0;
}

void SetAnswerCode(int code) {
    AnswerCode = code;
}

int MapExitCode(int code) {
    if (!PickerExit) return code;
    switch (code) {
        case 0:  // the normal end after the dialog
            return AnswerCode;
        case 2:  // a bad setting or script
        case ExitScriptRunOut:
            return code;
        default:  // 1: a fatal report, a run-time error, a failed check, no input left
            return ExitFailure;
    }
}

[[noreturn]] void EndRun(int code, const char* note) {
    std::fprintf(stderr, "fdialog: %s (exit code %d)\n", note, MapExitCode(code));
    std::fflush(stderr);
    Halt(code);
}

[[noreturn]] void EndAsCancelled() {
    Abandoned = true;
    AnswerCode = ExitNothingChosen;
    Halt(0);
}

void WatchHeapBlocks(const int32_t* blocksInUse) {
    HeapBlocks = blocksInUse;
}

void CheckBreak() {
    if (BreakSignal && !Ending) RunError(SignalError(BreakSignal));
}

void SetArguments(const PString& programPath, const std::vector<std::string>& args) {
    ProgramPath = programPath;
    Args.clear();
    for (const std::string& a : args) {
        std::string cp;
        cp437::FromUtf8(a, cp);
        Args.emplace_back(std::string_view(cp));
    }
}

void InstallSignalHandlers() {
    // An alternate stack, so that a stack overflow still reaches the handler.
    static std::vector<char> altStack(256 * 1024);
    stack_t ss{};
    ss.ss_sp = altStack.data();
    ss.ss_size = altStack.size();
    sigaltstack(&ss, nullptr);

    struct sigaction fault {};
    fault.sa_handler = OnFault;
    fault.sa_flags = SA_ONSTACK | SA_RESETHAND | SA_NODEFER;
    sigemptyset(&fault.sa_mask);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) sigaction(sig, &fault, nullptr);

    struct sigaction brk {};
    brk.sa_handler = OnBreak;
    sigemptyset(&brk.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &brk, nullptr);

    // A reader that goes away (fdialog --print | head) makes writes fail,
    // rather than killing the program with the terminal still raw.
    signal(SIGPIPE, SIG_IGN);
}

int ParamCount() {
    return static_cast<int>(Args.size());
}

PString ParamStr(int i) {
    if (i == 0) return ProgramPath;
    if (i < 1 || i > ParamCount()) return PString();
    return Args[static_cast<size_t>(i - 1)];
}

uint8_t ProcessorClass() {
    return 2;
}

}  // namespace sys
