// The compose table's cache for the window's input method (compose_cache.h).
#include "platform/host/backends/compose_cache.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace display::compose {

namespace {

bool IsAbsolute(const char* path) {
    return path && path[0] == '/';
}

// Makes dir and the directories above it that are missing, each 0700; true
// when dir is then a directory this process may write into.
bool MakeDirs(const std::string& dir) {
    for (size_t at = 1; at <= dir.size(); ++at) {
        if (at < dir.size() && dir[at] != '/') continue;
        const std::string part = dir.substr(0, at);
        if (mkdir(part.c_str(), 0700) == 0)
            chmod(part.c_str(), 0700);  // whatever the umask took away
        else if (errno != EEXIST)
            return false;
    }
    struct stat st {};
    return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && access(dir.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

Choice Choose(const Facts& f) {
    if (!f.mayCache) return {false, ""};
    if (f.xcomposecache && f.xcomposecache[0]) return {true, ""};  // the user's own
    if (IsAbsolute(f.home) && f.homeCacheIsDir) return {true, ""};
    std::string dir;
    if (IsAbsolute(f.xdgCacheHome))
        dir = f.xdgCacheHome;
    else if (IsAbsolute(f.home))
        dir = std::string(f.home) + "/.cache";
    else
        return {false, ""};
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    dir += "/fdialog/compose";
    if (dir.find('=') != std::string::npos) return {false, ""};
    return {true, dir};
}

bool UseCache() {
    const char* home = std::getenv("HOME");
    struct stat st {};
    const bool homeCache = IsAbsolute(home) &&
                           stat((std::string(home) + "/.compose-cache").c_str(), &st) == 0 &&
                           S_ISDIR(st.st_mode);
    const bool mayCache = geteuid() != 0 && getuid() == geteuid() && getgid() == getegid();
    return Apply(
        Choose({std::getenv("XCOMPOSECACHE"), std::getenv("XDG_CACHE_HOME"), home, homeCache, mayCache}));
}

bool Apply(const Choice& c) {
    if (!c.cached) return false;
    if (c.dir.empty()) return true;
    if (!MakeDirs(c.dir)) return false;
    return setenv("XCOMPOSECACHE", c.dir.c_str(), 1) == 0;
}

}  // namespace display::compose
