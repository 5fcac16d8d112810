// Reading small files and resolving paths on the host.
#include "portal/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace portal {

bool ReadSmallFile(const std::string& path, size_t max, std::string& out) {
    // O_NONBLOCK keeps open from waiting on a FIFO without a writer, and O_NOCTTY keeps a terminal
    // from becoming the controlling one. Type and size are then taken from the open descriptor, so
    // they belong to the file that is read.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st;
    bool ok =
        fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<unsigned long long>(st.st_size) <= max;
    // When open fails, out keeps its old text; a later failure may leave part of the file in it.
    // Callers may use out only after true.
    out.clear();
    char buf[8192];
    while (ok) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0) ok = false;
        if (n <= 0) break;
        out.append(buf, static_cast<size_t>(n));
        ok = out.size() <= max;  // the file grew while it was read
    }
    close(fd);
    return ok;
}

std::string Canonical(const std::string& path) {
    if (path.empty()) return "";
    char* r = realpath(path.c_str(), nullptr);
    if (!r) return "";
    std::string out = r;
    free(r);
    return out;
}

bool IsDirectory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& path) {
    struct stat st;
    // lstat looks at the link itself, so FreeName treats a dangling link's name as taken.
    return lstat(path.c_str(), &st) == 0;
}

std::string JoinPath(std::string_view dir, std::string_view name) {
    std::string out(dir);
    if (out.empty() || out.back() != '/') out += '/';
    out += name;
    return out;
}

std::string ParentOf(std::string_view path) {
    size_t slash = path.rfind('/');
    // A path without a slash gives "/" as well.
    if (slash == std::string_view::npos || slash == 0) return "/";
    return std::string(path.substr(0, slash));
}

std::string BaseOf(std::string_view path) {
    size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace portal
