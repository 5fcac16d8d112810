// Start-up of the emulated PC: the settings, the heap, the drives, the clock,
// the mouse driver, the display and the arguments the system sees; and the
// answer the program gives a calling script (--print, --print0).
#include "platform/host.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/dos.h"
#include "platform/heap.h"
#include "platform/internal.h"
#include "platform/system.h"

namespace host {

namespace {

enum class Answer : uint8_t { None, Line, Nul };
Answer AnswerForm = Answer::None;  // --print: path and LF; --print0: path and NUL

// The text of a DOS name for a message.
std::string Shown(const PString& dosName) {
    std::string s;
    for (int i = 1; i <= dosName.Length(); ++i) cp437::AppendUtf8(s, dosName[i]);
    return cp437::EscapeControls(s);
}

bool HasControlChar(const std::string& s) {
    for (char ch : s) {
        auto c = static_cast<unsigned char>(ch);
        if (c < 32 || c == 127) return true;
    }
    return false;
}

// Writes the answer for the dialog's result; the normal end's exit code.
int GiveAnswer(const PString& dosName) {
    if (dosName.Empty()) return sys::ExitNothingChosen;  // cancel: not a word
    std::string path;
    bool linkRefused = false;
    if (dos::HostFileOf(dosName, path, linkRefused) != dos::ErrNone) {
        if (linkRefused)
            std::fprintf(stderr,
                         "fdialog: \"%s\" is a symlink that leads out of its drive (or to nothing); "
                         "nothing printed\n",
                         Shown(dosName).c_str());
        else
            std::fprintf(stderr, "fdialog: \"%s\" names no existing file; nothing printed\n",
                         Shown(dosName).c_str());
        return sys::ExitNothingChosen;
    }
    // $(...) drops trailing line feeds, and a terminal acts on escapes.
    if (AnswerForm == Answer::Line && HasControlChar(path)) {
        std::fprintf(stderr,
                     "fdialog: the path \"%s\" holds a control character; nothing printed "
                     "(--print0 writes any path)\n",
                     cp437::EscapeControls(path).c_str());
        return sys::ExitNothingChosen;
    }
    path += AnswerForm == Answer::Nul ? '\0' : '\n';
    std::fflush(stdout);
    bool written = std::fwrite(path.data(), 1, path.size(), stdout) == path.size();
    if (std::fflush(stdout) != 0 || !written) {
        std::fprintf(stderr, "fdialog: the chosen path could not be written to standard output\n");
        return sys::ExitFailure;
    }
    return sys::ExitChosen;
}

}  // namespace

void StartPlatform(int argc, char** argv) {
    // 1. The settings; a bad one ends the run before anything starts.
    Settings s;
    std::vector<std::string> rest;
    std::string err;
    if (!ParseSettings(argc, argv, s, rest, err)) {
        std::fprintf(stderr, "fdialog: %s\nTry 'fdialog --help'.\n", err.c_str());
        std::exit(2);
    }
    if (s.help) {
        std::fputs(HelpText().c_str(), stdout);
        std::exit(0);
    }
    AnswerForm = s.print0 ? Answer::Nul : s.print ? Answer::Line : Answer::None;
    con::UseStandardError(AnswerForm != Answer::None);
    sys::AnswerAsPicker(AnswerForm != Answer::None);
    sys::InstallSignalHandlers();
    // 2. Heap, drives, clock, mouse driver.
    heap::InitHeap(s.heapKib);
    std::error_code ec;
    std::string cwd = std::filesystem::current_path(ec).string();
    dos::MountDefaultDrives(cwd);
    for (const MountSetting& m : s.mounts) {
        if (m.dir == "none") {
            dos::UnmountDrive(m.letter);
            continue;
        }
        std::string dir = std::filesystem::absolute(m.dir, ec).lexically_normal().string();
        if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
        dos::MountDrive(m.letter, dir, m.label, m.readOnly);
    }
    clk::UseVirtualClock(s.headless);
    mousedrv::EnableDriver(!s.noMouse);
    // 3. The display; a script that cannot be read stops here.
    display::DisplaySettings ds;
    ds.headless = s.headless;
    ds.scriptPath = s.scriptPath;
    ds.scale = s.scale;
    if (!display::OpenDisplay(ds, err)) {
        std::fprintf(stderr, "fdialog: %s\n", err.c_str());
        std::exit(2);
    }
    // 4. The arguments the system sees.
    std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    sys::SetArguments(dos::DosPathOfHost(self), rest);
}

void ReportResult(const PString& dosName) {
    if (AnswerForm == Answer::None) return;
    sys::SetAnswerCode(GiveAnswer(dosName));
}

}  // namespace host
