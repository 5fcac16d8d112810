// The display: opens the back end the settings choose, installs its frame
// entries into the PC's frame rhythm, and keeps the frame: the back end
// presents and paces it, then the script's commands of the next frame run
// and the queued button changes are applied. It ends the run when no input
// can come any more. Which back end runs is asked only through the
// contract (backend.h); the script is player.cpp, the terminal terminal.cpp.
#include "platform/host/display/display.h"

#include <cstdio>
#include <cstdlib>

#include "platform/host/backends/backend.h"
#include "platform/host/input/input.h"
#include "platform/host/input/terminal.h"
#include "platform/host/script/player.h"
#include "platform/pc/bios.h"
#include "platform/pc/frame.h"
#include "platform/pc/host_side.h"
#include "platform/pc/internal.h"
#include "platform/pc/system.h"
#include "platform/pc/vga.h"

namespace display {

namespace {

bool Opened = false;          // a back end is open and the frame entries are installed
bool Ending = false;          // the display is ending the program; frames do nothing
std::string WhyNoWindow;      // why no window could be opened ("" when one was, or headless)
bool NoDisplayNoted = false;  // the missing display was reported

// Ends the program through the run-time end, so that text mode, the hooks
// and the terminal are all put back.
[[noreturn]] void EndRun(int code, const char* note) {
    Ending = true;
    sys::EndRun(code, note);
}

// The display's own frame, once the program's frame has ended.
void FrameBoundary() {
    backend::Present();
    // The display decides whether the back end may idle: not while a script
    // plays or the terminal gives the keys.
    backend::WaitUntilDue(!terminal::IsRaw() && player::RunOut());
    sys::CheckBreak();
    if (CloseRequested()) {  // what Cancel does: the normal end, nothing chosen
        Ending = true;
        sys::EndAsCancelled();
    }
    player::NextFrame();
    if (!backend::Interactive() && player::RunOut())
        EndRun(ExitScriptRunOut, "the script has no more commands");
    ApplyButtonChanges();
}

// The video BIOS asks whether a display is attached. Without one (the
// invisible display stands for it) the system refuses to start; standard
// error says once why no window could be opened and how to run without one.
bool AnswerDisplayQuery() {
    if (backend::Available()) return true;
    if (!NoDisplayNoted && !WhyNoWindow.empty()) {
        std::fprintf(stderr,
                     "fdialog: no display found: %s\n"
                     "fdialog: without a display, run it with --headless --script FILE\n",
                     WhyNoWindow.c_str());
        NoDisplayNoted = true;
    }
    return false;
}

// A key wait in text mode: the window is hidden, so keys can come only from
// the terminal, unless it is the script's or no terminal at all.
void TakeKeysFromTerminal() {
    bool usable = terminal::IsTerminal() && !player::ReadsStdin();
    if (player::RunOut() && !usable) EndRun(ExitNoInput, sys::NoInputNote);
    if (usable) terminal::EnterRaw();
}

}  // namespace

// [SECTION] Open and close

bool OpenDisplay(const DisplaySettings& s, std::string& err) {
    CloseDisplay();
    if (!player::Load(s.scriptPath, err)) return false;
    DisplaySettings opened = s;
    opened.scale = s.scale < 1 ? 1 : s.scale;
    backend::Open(opened, WhyNoWindow);
    Opened = true;
    NoDisplayNoted = false;
    frame::InstallHost({EndFrame, Pump, WaitForKey, VideoModeChanged, CloseDisplay, AnswerDisplayQuery});
    player::RunSteps();  // the commands before the first frame
    return true;
}

void CloseDisplay() {
    frame::RemoveHost();
    terminal::LeaveRaw();
    backend::Close();
    player::Reset();
    ResetInput();
    Opened = false;
    Ending = false;
}

Backend CurrentBackend() {
    return backend::Active();
}

bool DisplayAvailable() {
    return Opened && backend::Available();
}

bool ShowsAnswer() {
    return Opened && backend::ShowsAnswer();
}

void ShowAnswer(const std::string& dosName, const std::string& hostPath) {
    if (Opened) backend::ShowAnswer(dosName, hostPath);
}

// [SECTION] The frame entries

void EndFrame() {
    if (Ending) {  // the program is ending: frames do nothing more
        if (clk::IsVirtual()) clk::AdvanceFrame();
        return;
    }
    if (!Opened) {  // nothing installed: the frame rhythm's own frame, on the clock alone
        frame::EndFrame();
        return;
    }
    FrameBoundary();
}

void Pump() {
    if (Ending) return;
    backend::Pump();
}

void WaitForKey() {
    while (!bios::KeyPressed()) {
        if (Ending) {  // a key wait while the display ends the run: nothing more can come
            sys::RestoreTerminal();
            std::fflush(nullptr);
            std::_Exit(sys::MapExitCode(sys::ExitCode));
        }
        if (!Opened) EndRun(ExitNoInput, sys::NoInputNote);
        if (backend::Interactive() && !backend::PictureShown()) TakeKeysFromTerminal();
        FrameBoundary();
    }
    terminal::LeaveRaw();
}

void VideoModeChanged(uint8_t mode) {
    backend::ShowPicture(mode == vga::ModeGraphics);
}

}  // namespace display
