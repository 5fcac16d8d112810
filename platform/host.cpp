// Start-up of the emulated PC: the settings, the heap, the drives, the clock,
// the mouse driver, the display and the arguments the system sees; and the
// result the program reports to a calling script (--print).
#include "platform/host.h"

#include <sys/stat.h>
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
bool PrintResult = false;  // --print
}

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
    PrintResult = s.print;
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
    if (!PrintResult || dosName.Empty()) return;
    std::string path = dos::HostPathOf(dosName);
    struct stat st {};
    if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::string shown;
        for (int i = 1; i <= dosName.Length(); ++i) cp437::AppendUtf8(shown, dosName[i]);
        std::fprintf(stderr, "fdialog: \"%s\" names no existing file; nothing printed\n", shown.c_str());
        return;
    }
    std::fflush(stdout);
    std::fwrite(path.data(), 1, path.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace host
