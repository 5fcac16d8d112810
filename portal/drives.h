// The drives of a request's dialog: C: the user's home directory, Z: the
// host root read-only, changed by the user's portal.conf: one --mount
// setting of fdialog a line (X:=DIR[,label=NAME][,ro][,removable], or
// X:=none), "--mount " before it allowed, "#" comments and blank lines
// ignored. The back end checks every start folder against these drives, so
// a request never opens a dialog outside them.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace portal {

struct Drive {
    bool present = false;
    std::string dir;      // absolute, as given (after ~ and home are put in)
    std::string canon;    // its canonical form, "" while a removable one is absent
    std::string options;  // ",label=NAME,ro,removable" as fdialog reads them, or ""
};
using Drives = std::array<Drive, 26>;  // A: .. Z:

// C: = home (when it is an existing directory), Z: = "/" read-only.
Drives DefaultDrives(const std::string& home);

// Applies portal.conf's lines in order; a line that is no sound setting
// (bad syntax, a missing directory, a relative path) is left out with a
// note. A directory "~" or "~/..." is under home; a relative one is taken
// against home.
void ApplyConfig(Drives& drives, std::string_view text, const std::string& home,
                 std::vector<std::string>& notes);

// fdialog's settings for these drives: "--mount=X:=DIR,options" for each
// present drive, "--mount=X:=none" for C: and Z: when absent (they are
// fdialog's own defaults).
std::vector<std::string> MountArgs(const Drives& drives);

// True when the canonical path lies in a present drive's directory.
bool OnDrive(const Drives& drives, std::string_view canonical);

}  // namespace portal
