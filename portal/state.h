// Where the back end keeps what it reads and remembers per user: the
// configuration file $XDG_CONFIG_HOME/fdialog/portal.conf and the folder
// of the last answer, $XDG_STATE_HOME/fdialog/portal-last-folder (the
// defaults ~/.config and ~/.local/state; a relative XDG directory is
// ignored, as the base directory rules say).
#pragma once

#include <string>
#include <string_view>

namespace portal {

std::string ConfigFile(const char* xdgConfigHome, const std::string& home);
std::string StateFile(const char* xdgStateHome, const std::string& home);

// The folder kept in the state file: an absolute path without NUL bytes,
// or "" when there is none or the file holds something else.
std::string ReadLastFolder(const std::string& stateFile);

// Keeps folder (written to a new file, then renamed over the old one, so a
// crash leaves the old folder or the new one); creates the directories on
// the way with mode 0700. False with err on failure.
bool SaveLastFolder(const std::string& stateFile, std::string_view folder, std::string& err);

}  // namespace portal
