// The platform's own command-line settings: the record they fill, the
// parser that takes them out of the arguments, and the texts of --help and
// --version. Only the host's start-up, its tests and the settings fuzzer
// include it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/start/host.h"

namespace host {

// The platform settings as read from the command line.
struct MountSetting {
    char letter = 'C';  // A..Z
    std::string dir;    // host directory; "none" removes the drive
    std::string label;  // upper case DOS characters, at most 11
    bool readOnly = false;
    bool removable = false;  // the directory may be absent: the drive is then not ready
    int64_t sizeBytes = -1;  // size=: the disk size the drive reports; -1 = the host's
    int64_t freeBytes = -1;  // free=: its free space likewise
};
// One --filter: its name and its globs, as given (UTF-8).
struct FilterSetting {
    std::string name;
    std::vector<std::string> globs;  // at least one, none empty
};
struct Settings {
    bool headless = false;
    std::string scriptPath;  // "" = none, "-" = standard input
    std::vector<MountSetting> mounts;
    uint32_t heapKib = 640;  // MinHeapKib..heap::MaxKib
    bool noMouse = false;
    int scale = 3;              // 1..MaxScale
    bool squarePixels = false;  // --aspect square; else 4:3
    bool print = false;
    bool print0 = false;                 // --print0: the answer ends in NUL, any path
    bool help = false;                   // --help, -h
    bool version = false;                // --version
    DialogKind kind = DialogKind::Open;  // --save, --directory
    std::vector<FilterSetting> filters;  // --filter, in order; the first is the current one
    std::string title = "Open";          // code page 437, never empty; "Save" or "Select" by kind
    std::string windowTitle;             // --window-title, UTF-8 as given
    bool haveWindowTitle = false;        // else the program's name
    unsigned long parentX11 = 0;         // --parent-window x11:XID; 0 = none
    std::string parentNote;              // why a --parent-window is ignored, for standard error; "" = none
    std::string pattern = "*.*";         // code page 437, a canonical DOS name or wildcard pattern
    bool havePattern = false;            // --pattern was given
    std::string startPath;               // --start, as given; "" = none
};
// The least heap the dialog works with: it opens with all 26 drives, lists
// a directory, and its largest sub-dialog and that one's failure message
// open over it. tests/app/heapsize_test.cpp runs the program at this size
// and one KiB below.
constexpr uint32_t MinHeapKib = 50;
constexpr int MaxScale = 10;

// Takes the settings out of argv[1..argc-1]; rest gets what the system
// sees, in order. False with err set on a bad setting.
bool ParseSettings(int argc, const char* const* argv, Settings& s, std::vector<std::string>& rest,
                   std::string& err);
// The text of --help, and the line --version prints.
std::string HelpText();
std::string VersionText();
// Input quoted for a message: between double quotes, control characters escaped.
std::string Quoted(std::string_view input);

}  // namespace host
