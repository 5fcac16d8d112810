// Scratch space for tests: fresh directories and files under $TMPDIR (or
// /tmp when it is unset or empty), entries made with exactly the mode a
// test means whatever the umask, and shell quoting for the command lines
// that run the program. Header-only, so that every test program can use it.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace scratch {

// Where temporary trees go: $TMPDIR, else /tmp.
inline std::string TempBase() {
    const char* t = std::getenv("TMPDIR");
    std::string base = t && *t ? t : "/tmp";
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base;
}

// A new directory TempBase()/<prefix>XXXXXX, mode 0700; "" when none can be made.
inline std::string MakeTempDir(const std::string& prefix) {
    std::string templ = TempBase() + "/" + prefix + "XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back(0);
    return mkdtemp(buf.data()) ? std::string(buf.data()) : std::string();
}

// A new empty file TempBase()/<prefix>XXXXXX, open for reading and writing
// in fd; "" (and fd -1) when none can be made.
inline std::string MakeTempFile(const std::string& prefix, int& fd) {
    std::string templ = TempBase() + "/" + prefix + "XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back(0);
    fd = mkstemp(buf.data());
    return fd >= 0 ? std::string(buf.data()) : std::string();
}

// A directory and its missing parents, each made with exactly `mode`.
inline bool MakeDirs(const std::string& path, mode_t mode = 0755) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<fs::path> made;
    for (fs::path p = path; !p.empty() && !fs::exists(p, ec); p = p.parent_path()) made.push_back(p);
    fs::create_directories(path, ec);
    for (const fs::path& p : made) chmod(p.c_str(), mode);
    return fs::is_directory(path, ec);
}

// A file holding bytes, with exactly `mode` whatever the umask; missing
// parent directories are made with mode 0755.
inline bool WriteFile(const std::string& path, const std::string& bytes, mode_t mode = 0644) {
    std::string parent = std::filesystem::path(path).parent_path().string();
    if (!parent.empty()) MakeDirs(parent);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
        if (!out) return false;
    }
    return chmod(path.c_str(), mode) == 0;
}

// A temporary directory removed with everything in it (write bits given
// back first) when the object goes away.
struct TempDir {
    std::string path;
    explicit TempDir(const std::string& prefix = "fdtest-dir") : path(MakeTempDir(prefix)) {}
    ~TempDir() {
        namespace fs = std::filesystem;
        std::error_code ec;
        if (path.empty()) return;
        for (auto it = fs::recursive_directory_iterator(path, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            if (!it->is_symlink(ec))
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string operator/(const std::string& rel) const { return path + "/" + rel; }
    void Write(const std::string& rel, const std::string& bytes) const { WriteFile(*this / rel, bytes); }
    void MakeDir(const std::string& rel) const { MakeDirs(*this / rel); }
};

// s in single quotes for a shell command line.
inline std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

}  // namespace scratch
