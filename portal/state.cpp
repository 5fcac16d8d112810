// The per-user files of the back end.
#include "portal/state.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "portal/files.h"

namespace portal {

namespace {

// Works out the two per-user paths and reads and writes the remembered folder. Both path functions
// go through BaseDir, which takes the XDG value only when it is absolute, else the fallback under
// home, else "". That empty string passes on unchanged: reading from it gives no folder, and
// saving to it fails with a message.
std::string BaseDir(const char* xdg, const std::string& home, const char* fallback) {
    if (xdg && xdg[0] == '/') return xdg;
    if (home.empty()) return "";
    return JoinPath(home, fallback);
}

// Every directory above path, made where missing.
bool MakeParents(const std::string& path, std::string& err) {
    // The search starts at 1 to pass the root slash, and the last component is left to the caller:
    // /a/b/c makes /a, then /a/b.
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        std::string dir = path.substr(0, slash);
        if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
            err = dir + ": " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

constexpr size_t MaxPathBytes = 4096;

}  // namespace

std::string ConfigFile(const char* xdgConfigHome, const std::string& home) {
    std::string base = BaseDir(xdgConfigHome, home, ".config");
    return base.empty() ? "" : base + "/fdialog/portal.conf";
}

std::string StateFile(const char* xdgStateHome, const std::string& home) {
    std::string base = BaseDir(xdgStateHome, home, ".local/state");
    return base.empty() ? "" : base + "/fdialog/portal-last-folder";
}

std::string ReadLastFolder(const std::string& stateFile) {
    std::string text;
    // The extra byte is for the line feed SaveLastFolder adds after the path.
    if (stateFile.empty() || !ReadSmallFile(stateFile, MaxPathBytes + 1, text)) return "";
    if (!text.empty() && text.back() == '\n') text.pop_back();  // one line feed ends the path
    if (text.empty() || text[0] != '/' || text.size() > MaxPathBytes || text.find('\0') != std::string::npos)
        return "";
    return text;
}

bool SaveLastFolder(const std::string& stateFile, std::string_view folder, std::string& err) {
    if (stateFile.empty()) {
        err = "no home directory for the state file";
        return false;
    }
    if (!MakeParents(stateFile, err)) return false;
    std::string tmp = stateFile + ".new";
    // O_TRUNC empties a leftover from an interrupted save; O_NOFOLLOW makes the open fail if the
    // name is a symbolic link.
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        err = tmp + ": " + std::strerror(errno);
        return false;
    }
    std::string text = std::string(folder) + "\n";
    bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // close stands first so that the descriptor is released even when the write failed.
    ok = close(fd) == 0 && ok;
    if (!ok || rename(tmp.c_str(), stateFile.c_str()) != 0) {
        err = stateFile + ": " + std::strerror(errno);
        unlink(tmp.c_str());
        return false;
    }
    return true;
}

}  // namespace portal
