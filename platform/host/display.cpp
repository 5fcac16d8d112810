// The display seam: picks the back end (headless, window or invisible),
// keeps the frame rhythm, plays the script a frame at a time, queues button
// changes so that no tap is lost, reads text-mode keys from the terminal and
// ends the run when no input can come any more. Relies on the VGA, clock,
// keyboard and mouse driver of the platform core; the window is window.cpp.
//
// [SECTION] State
// [SECTION] Script player
// [SECTION] Button queue
// [SECTION] Terminal keys
// [SECTION] Frames
// [SECTION] The seam
#include "platform/host/display.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <thread>

#include "platform/host/png.h"
#include "platform/host/script.h"
#include "platform/pc/bios.h"
#include "platform/pc/frame.h"
#include "platform/pc/host_side.h"
#include "platform/pc/internal.h"
#include "platform/pc/system.h"
#include "platform/pc/vga.h"

namespace display {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto FramePeriod = std::chrono::nanoseconds(1000000000 / clk::FramesPerSecond);
constexpr int ScreenW = 320, ScreenH = 200, ScreenPixels = ScreenW * ScreenH;
constexpr int QueueCap = 64;  // button changes waiting to be applied
constexpr int Buttons = 3;

struct ButtonChange {
    uint8_t button;  // 0 left, 1 right, 2 middle
    bool down;
    int16_t x, y;  // driver units where it happened
};

// [SECTION] State

Backend Active = Backend::Closed;  // the back end in use
bool Available = false;            // a display (window or headless) exists
script::Script Play;               // the parsed script; empty without one
size_t NextStep = 0;               // index of the next step to run, 0..Play.steps.size()
int32_t FramesLeft = 0;            // frames still to pass before the next step, >= 0
std::string StartDir;              // the directory the program was started in
bool ScriptFromStdin = false;      // --script -: standard input is no terminal for keys
bool Ending = false;               // the display is ending the program; frames do nothing
bool CloseRequested = false;       // the window was closed; acted on at the next frame
Clock::time_point NextDue;         // when the next frame is due (window, invisible)
Clock::time_point NextPumpDue;     // when Pump presents again
ButtonChange Queue[QueueCap];      // ring of button changes, oldest at QueueHead
int QueueHead = 0, QueueLen = 0;   // 0 <= QueueLen <= QueueCap
bool TermRaw = false;              // standard input is in raw mode (text-mode keys)
uint8_t Composed[ScreenPixels];    // the screen with the pointer, palette indices

// [SECTION] Script player

std::string ResolvePath(const std::string& name) {
    if (name.empty() || name[0] == '/' || StartDir.empty()) return name;
    return StartDir + "/" + name;
}

// A step that failed while the run goes on; the message names the script's
// file name, so its control bytes are shown escaped.
void ReportStepError(const script::Step& s, const std::string& err) {
    std::fprintf(stderr, "fdialog: script line %d: %s\n", s.line, cp437::EscapeControls(err).c_str());
}

void RunStep(const script::Step& s) {
    std::string err;
    switch (s.op) {
        case script::Op::Frames:
            FramesLeft = s.a;
            break;
        case script::Op::Move:
            HostMove(s.a, s.b);
            break;
        case script::Op::Down:
            HostButton(s.a, true);
            break;
        case script::Op::Up:
            HostButton(s.a, false);
            break;
        case script::Op::Key:
            bios::PushKey(static_cast<uint8_t>(s.a), static_cast<uint8_t>(s.b));
            break;
        case script::Op::Shot:
            if (!SaveShot(ResolvePath(Play.files[s.a]), err)) ReportStepError(s, err);
            break;
        case script::Op::View:
            if (!SaveView(ResolvePath(Play.files[s.a]), err)) ReportStepError(s, err);
            break;
        case script::Op::Clock:
            if (clk::IsVirtual()) clk::SetTimeOfDay(static_cast<uint32_t>(s.a));
            break;
    }
}

// Runs the steps of the current frame: everything up to the next step that
// lets frames pass.
void RunSteps() {
    while (FramesLeft == 0 && NextStep < Play.steps.size()) RunStep(Play.steps[NextStep++]);
}

bool ScriptRunOut() {
    return FramesLeft == 0 && NextStep >= Play.steps.size();
}

// Ends the program through the run-time end, so that text mode, the hooks
// and the terminal are all put back.
[[noreturn]] void EndRun(int code, const char* note) {
    Ending = true;
    sys::EndRun(code, note);
}

// [SECTION] Button queue

void ApplyChange(const ButtonChange& c) {
    int hx = mousedrv::HostX(), hy = mousedrv::HostY();
    mousedrv::SetHostPosition(c.x, c.y);  // the driver notes the press or release here
    mousedrv::SetHostButton(c.button, c.down);
    mousedrv::SetHostPosition(hx, hy);
}

// One change per button per frame, in order of arrival.
void ApplyButtonChanges() {
    bool used[Buttons] = {};
    while (QueueLen > 0) {
        const ButtonChange& c = Queue[QueueHead];
        if (used[c.button]) break;
        used[c.button] = true;
        ApplyChange(c);
        QueueHead = (QueueHead + 1) % QueueCap;
        --QueueLen;
    }
}

// [SECTION] Terminal keys

bool TerminalUsable() {
    return !ScriptFromStdin && isatty(STDIN_FILENO);
}

// Raw mode for text-mode key reads: no line editing, no echo; Ctrl-C still
// breaks. The core restores the saved settings at every end.
void EnterRaw() {
    if (TermRaw || !TerminalUsable()) return;
    termios t{};
    if (tcgetattr(STDIN_FILENO, &t) != 0) return;
    sys::RememberTerminal(STDIN_FILENO, t);
    t.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &t) == 0) TermRaw = true;
}

void LeaveRaw() {
    if (!TermRaw) return;
    sys::RestoreTerminal();
    TermRaw = false;
}

// Waits up to ms for terminal input and turns what came into keys.
void ReadTerminal(int ms) {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0 || !(p.revents & POLLIN)) return;
    char buf[256];
    ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    if (n <= 0) return;
    for (const BiosKey& k : KeysFromTerminal(std::string_view(buf, static_cast<size_t>(n))))
        bios::PushKey(k.ch, k.scan);
}

// [SECTION] Frames

void PresentNow() {
    if (Active != Backend::Window || !win::Shown()) return;
    mousedrv::ComposePointer(vga::VideoMem, Composed);
    win::Present(Composed);
}

int MillisUntil(Clock::time_point t) {
    auto left = std::chrono::duration_cast<std::chrono::microseconds>(t - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>((left + 999) / 1000);
}

// Sleeps until the frame is due, taking window events (or terminal keys in
// text mode) meanwhile.
void WaitUntilDue() {
    for (;;) {
        int ms = MillisUntil(NextDue);
        if (ms <= 0) break;
        if (TermRaw) {
            if (Active == Backend::Window) win::TakeEvents(0);
            ReadTerminal(ms);
        } else if (Active == Backend::Window) {
            win::TakeEvents(static_cast<uint32_t>(ms));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        }
    }
    auto now = Clock::now();
    NextDue += FramePeriod;
    if (NextDue <= now) NextDue = now + FramePeriod;  // fell behind: no burst to catch up
    NextPumpDue = NextDue;
}

// The display's own frame, once the program's frame has ended.
void FrameBoundary() {
    switch (Active) {
        case Backend::Headless:
            clk::AdvanceFrame();
            break;
        case Backend::Window:
            PresentNow();
            WaitUntilDue();
            break;
        case Backend::Invisible:
            WaitUntilDue();
            break;
        case Backend::Closed:
            break;
    }
    sys::CheckBreak();
    if (CloseRequested) EndRun(ExitWindowClosed, "the window was closed");
    if (FramesLeft > 0) --FramesLeft;
    RunSteps();
    if (Active != Backend::Window && ScriptRunOut())
        EndRun(ExitScriptRunOut, "the script has no more commands");
    ApplyButtonChanges();
}

void ResetState() {
    Active = Backend::Closed;
    Available = false;
    Play = script::Script{};
    NextStep = 0;
    FramesLeft = 0;
    StartDir.clear();
    ScriptFromStdin = false;
    Ending = false;
    CloseRequested = false;
    QueueHead = QueueLen = 0;
}

// Reads one byte more than a script may have, so that an endless source
// (a pipe that never closes, a device) is refused by the parser at once.
void ReadAtMost(std::istream& in, std::string& text) {
    text.resize(script::MaxScriptBytes + 1);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
}

bool ReadScript(const std::string& path, std::string& text, std::string& err) {
    if (path == "-") {
        ReadAtMost(std::cin, text);
        return true;
    }
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        err = "cannot read the script " + cp437::EscapeControls(path);
        return false;
    }
    ReadAtMost(f, text);
    return true;
}

}  // namespace

// [SECTION] The seam

bool OpenDisplay(const DisplaySettings& s, std::string& err) {
    CloseDisplay();
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) StartDir = cwd;
    if (!s.scriptPath.empty()) {
        std::string text;
        if (!ReadScript(s.scriptPath, text, err)) return false;
        int line = 0;
        std::string why;
        if (!script::ParseScript(text, Play, line, why)) {
            std::string name =
                s.scriptPath == "-" ? "from standard input" : cp437::EscapeControls(s.scriptPath);
            err = "script " + name + (line > 0 ? ", line " + std::to_string(line) : "") + ": " + why;
            Play = script::Script{};
            return false;
        }
        ScriptFromStdin = s.scriptPath == "-";
    }
    if (s.headless) {
        Active = Backend::Headless;
        clk::UseVirtualClock(true);
    } else {
        Active = win::Open(s.scale < 1 ? 1 : s.scale) ? Backend::Window : Backend::Invisible;
    }
    Available = Active != Backend::Invisible;
    frame::InstallHost({EndFrame, Pump, WaitForKey, VideoModeChanged, CloseDisplay, Available});
    NextDue = Clock::now() + FramePeriod;
    NextPumpDue = NextDue;
    RunSteps();  // the commands before the first frame
    return true;
}

bool DisplayAvailable() {
    return Available;
}

Backend CurrentBackend() {
    return Active;
}

void VideoModeChanged(uint8_t mode) {
    if (Active == Backend::Window) win::Show(mode == vga::ModeGraphics);
}

void EndFrame() {
    if (Ending) {  // the program is ending: frames do nothing more
        if (clk::IsVirtual()) clk::AdvanceFrame();
        return;
    }
    if (Active == Backend::Closed) {  // no display open (a module's own tests): frames still pass
        if (clk::IsVirtual())
            clk::AdvanceFrame();
        else
            std::this_thread::sleep_for(FramePeriod);
        return;
    }
    FrameBoundary();
}

void Pump() {
    if (Active != Backend::Window || Ending) return;
    auto now = Clock::now();
    if (now < NextPumpDue) return;
    PresentNow();
    win::TakeEvents(0);
    NextPumpDue = now + FramePeriod;
}

void WaitForKey() {
    while (!bios::KeyPressed()) {
        if (Ending) {  // a key wait while the display ends the run: nothing more can come
            sys::RestoreTerminal();
            std::fflush(nullptr);
            std::_Exit(sys::MapExitCode(sys::ExitCode));
        }
        if (Active == Backend::Closed) EndRun(ExitNoInput, sys::NoInputNote);
        if (Active == Backend::Window && !win::Shown()) {  // text mode: the window is gone
            if (ScriptRunOut() && !TerminalUsable())
                EndRun(ExitNoInput, sys::NoInputNote);
            EnterRaw();
        }
        FrameBoundary();
    }
    LeaveRaw();
}

void CloseDisplay() {
    frame::RemoveHost();
    LeaveRaw();
    if (Active == Backend::Window) win::Close();
    ResetState();
}

void HostMove(int x640, int y200) {
    mousedrv::SetHostPosition(x640, y200);
}

void HostButton(int button, bool down) {
    if (button < 0 || button >= Buttons) return;
    if (QueueLen == QueueCap) {  // far behind: the oldest change goes to the driver at once
        ApplyChange(Queue[QueueHead]);
        QueueHead = (QueueHead + 1) % QueueCap;
        --QueueLen;
    }
    Queue[(QueueHead + QueueLen) % QueueCap] =
        ButtonChange{static_cast<uint8_t>(button), down, static_cast<int16_t>(mousedrv::HostX()),
                     static_cast<int16_t>(mousedrv::HostY())};
    ++QueueLen;
}

void RequestClose() {
    CloseRequested = true;
}

// [SECTION] Screenshots

void ComposeView(uint8_t* rgb) {
    mousedrv::ComposePointer(vga::VideoMem, Composed);
    for (int i = 0; i < ScreenPixels; ++i)
        for (int c = 0; c < 3; ++c) rgb[i * 3 + c] = Dac6To8(vga::Dac[Composed[i]][c] & 63);
}

bool SaveShot(const std::string& path, std::string& err) {
    uint8_t pal[256][3];
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) pal[i][c] = Dac6To8(vga::Dac[i][c] & 63);
    return png::WritePalettePng(path, vga::VideoMem, ScreenW, ScreenH, pal, err);
}

bool SaveView(const std::string& path, std::string& err) {
    static uint8_t rgb[ScreenPixels * 3];
    ComposeView(rgb);
    return png::WriteRgbPng(path, rgb, ScreenW, ScreenH, err);
}

}  // namespace display
