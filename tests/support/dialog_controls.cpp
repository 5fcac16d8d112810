// The places of the dialog's buttons, taken from the toolkit's button list:
// a child process builds the dialog on the emulated PC as the program does
// (5 x 7 font, the drives asked for, the headless display) and, when the
// display ends the run at the first frame (no script), its termination hook
// writes every button of the window on a pipe.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "filedlg/filedlg.h"
#include "gui/gui.h"
#include "mouse/mouse.h"
#include "platform/dos/dos.h"
#include "platform/dos/host_drives.h"
#include "platform/host/display/display.h"
#include "platform/pc/system.h"
#include "tests/support/dialog_harness.h"
#include "tests/support/guiloop.h"
#include "tests/support/scratch.h"

namespace dlgtest {

namespace {

int ControlsFd = -1;  // the child's end of the pipe

// One line a button of the top window: "X1 Y1 X2 Y2 caption".
void WriteButtons() {
    std::string out;
    if (gui::TopWindow)
        for (const gui::ButtonRec* b = gui::TopWindow->Buttons; b; b = b->Next)
            out += std::to_string(b->X1) + " " + std::to_string(b->Y1) + " " + std::to_string(b->X2) + " " +
                   std::to_string(b->Y2) + " " + b->Caption.Str() + "\n";
    for (size_t done = 0; done < out.size();) {
        ssize_t n = write(ControlsFd, out.data() + done, out.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
}

[[noreturn]] void BuildDialogAndReport(const std::string& drives, const std::string& root) {
    std::string err;
    display::DisplaySettings ds;
    ds.headless = true;  // no script: the run ends at the dialog's first frame
    if (!display::OpenDisplay(ds, err)) _exit(2);
    guiloop::StartGui(640);
    dos::ResetDrives();
    for (char d : drives) dos::MountDrive(d, root, "", true);
    dos::SelectDrive(static_cast<uint8_t>(drives.empty() ? 2 : drives[0] - 'A'));
    filedlg::FileDialogInit();
    sys::ExitProc = WriteButtons;
    mouse::MouseShow();  // as the program runs the dialog
    filedlg::FileDialog("Open", "*.*", guiloop::Font5x7());
    _exit(2);  // the dialog returned without a frame: nothing to report
}

struct Place {
    int X1, Y1, X2, Y2;
};
using Buttons = std::multimap<std::string, Place>;

// The dialog's buttons on these drives (letters, the current drive first).
Buttons DialogButtons(const std::string& drives) {
    static std::map<std::string, Buttons> known;
    if (auto it = known.find(drives); it != known.end()) return it->second;
    const std::string rootDir = scratch::MakeTempDir("fdlg-ctl-");
    const char* root = rootDir.empty() ? nullptr : rootDir.c_str();
    int fds[2];
    Buttons buttons;
    if (!root || pipe(fds) != 0) return buttons;
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        ControlsFd = fds[1];
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        BuildDialogAndReport(drives, root);
    }
    close(fds[1]);
    std::string text;
    char buf[512];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    if (pid > 0) waitpid(pid, &status, 0);
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    std::istringstream in(text);
    Place p;
    std::string caption;
    while (in >> p.X1 >> p.Y1 >> p.X2 >> p.Y2 && std::getline(in >> std::ws, caption))
        buttons.insert({caption, p});
    return known[drives] = buttons;
}

}  // namespace

std::string ClickButton(const std::string& caption, const std::string& drives) {
    const Buttons buttons = DialogButtons(drives);
    auto [first, end] = buttons.equal_range(caption);
    if (first == end || std::next(first) != end) {
        ADD_FAILURE() << "the dialog on drives " << drives << " has "
                      << (first == end ? "no" : "more than one") << " button \"" << caption << "\" ("
                      << buttons.size() << " buttons)";
        return "wait 1";
    }
    const Place& p = first->second;
    return "click " + std::to_string((p.X1 + p.X2) / 2) + " " + std::to_string((p.Y1 + p.Y2) / 2);
}

}  // namespace dlgtest
