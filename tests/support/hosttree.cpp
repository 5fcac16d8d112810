// The temporary host tree of the tests: builds entries from the notation of
// hosttree.h under a fresh directory of $TMPDIR (or /tmp) and removes it all
// afterwards, write and search bits restored first so nothing stays behind.
#include "tests/support/hosttree.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/host_drives.h"
#include "tests/support/scratch.h"

namespace {

// The search starts at index 1, past the leading slash, and stops before the last component: for
// /tmp/t/a/b it tries /tmp, /tmp/t and /tmp/t/a. The chmod runs only where mkdir succeeded, so
// directories that already exist keep their modes.
void MakeParents(const std::string& path) {
    for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
        if (mkdir(path.substr(0, at).c_str(), 0755) == 0) chmod(path.substr(0, at).c_str(), 0755);
}

// Removes path and all below it without following symlinks.
void RemoveAll(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return;
    if (S_ISDIR(st.st_mode)) {
        // A directory that a test left without read, write or search permission could otherwise be
        // neither listed nor emptied.
        chmod(path.c_str(), 0700);
        if (DIR* d = opendir(path.c_str())) {
            // The names are collected and the directory closed before recursing, so entries are
            // not deleted during the scan and depth does not pile up open descriptors.
            std::vector<std::string> names;
            while (dirent* de = readdir(d))
                if (std::strcmp(de->d_name, ".") && std::strcmp(de->d_name, ".."))
                    names.push_back(de->d_name);
            closedir(d);
            for (const std::string& n : names) RemoveAll(path + "/" + n);
        }
        rmdir(path.c_str());
    } else {
        unlink(path.c_str());
    }
}

// bind creates the file system entry, which stays after the descriptor is closed.
bool MakeSocket(const std::string& path) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The path and its terminating zero must both fit into sun_path, so a deep $TMPDIR can make an
    // "s" line fail.
    if (path.size() >= sizeof addr.sun_path) {
        close(fd);
        return false;
    }
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    bool ok = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return ok;
}

}  // namespace

// In "a\x20b" the backslash is at 1, the digits "20" at 3 give a space, and i moves on to 'b' at
// 5. The doubled backslash is tested first, so "\\x41" yields the text \x41. A backslash that
// starts neither form is kept as it is.
std::string HostTree::Unescape(std::string_view s) {
    std::string r;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == '\\') {
            r.push_back('\\');
            ++i;
        } else if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x') {
            r.push_back(static_cast<char>(std::stoi(std::string(s.substr(i + 2, 2)), nullptr, 16)));
            i += 3;
        } else {
            r.push_back(s[i]);
        }
    }
    return r;
}

HostTree::HostTree(std::string_view description) {
    std::string made = scratch::MakeTempDir("fdialog-tree-");
    if (made.empty()) {
        ADD_FAILURE() << "cannot make a temporary directory under " << scratch::TempBase();
        // root_ stays empty here, which tells the destructor that there is nothing to remove.
        return;
    }
    char real[PATH_MAX];
    root_ = realpath(made.c_str(), real) ? real : made;
    chmod(root_.c_str(), 0755);  // other users (a test that drops root) may enter
    Add(description);
}

HostTree::~HostTree() {
    // Drives go before the directory they point into. A tree that was never mounted leaves the
    // drives of others alone.
    if (mounted_) dos::ResetDrives();
    if (!root_.empty()) RemoveAll(root_);
}

std::string HostTree::Path(std::string_view rel) const {
    std::string r = Unescape(rel);
    // An empty path gives the root itself, which is how the default sub mounts the whole tree.
    return r.empty() ? root_ : root_ + "/" + r;
}

bool HostTree::Exists(std::string_view rel) const {
    struct stat st;
    // lstat makes a dangling symlink count as existing.
    return lstat(Path(rel).c_str(), &st) == 0;
}

std::string HostTree::Read(std::string_view rel) const {
    std::ifstream in(Path(rel), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Lines take effect in order, so "r" and "t" must follow the line that makes their entry, and "t"
// on a directory must follow the entries made inside it, which would change its time again.
void HostTree::Add(std::string_view description) {
    std::istringstream in{std::string(description)};
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind, rel, arg;
        if (!(words >> kind) || kind[0] == '#') continue;
        words >> rel;
        // The rest of the line keeps its inner spaces, and its escapes are decoded only for a
        // symlink's target, not for a file's text.
        std::getline(words >> std::ws, arg);
        std::string path = Path(rel);
        MakeParents(path);
        // Stays false for an unknown kind, which is then reported like any other failure.
        bool ok = false;
        // Every mode is set after the entry is made, so the umask has no say.
        if (kind == "d") {
            ok = mkdir(path.c_str(), 0755) == 0 && chmod(path.c_str(), 0755) == 0;
        } else if (kind == "f") {
            ok = scratch::WriteFile(path, arg, 0644);
        } else if (kind == "z") {
            int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ok = fd >= 0 && ftruncate(fd, std::stoll(arg)) == 0 && fchmod(fd, 0644) == 0;
            if (fd >= 0) close(fd);
        } else if (kind == "l") {
            ok = symlink(Unescape(arg).c_str(), path.c_str()) == 0;
        } else if (kind == "p") {
            ok = mkfifo(path.c_str(), 0644) == 0 && chmod(path.c_str(), 0644) == 0;
        } else if (kind == "s") {
            ok = MakeSocket(path);
        } else if (kind == "r") {
            struct stat st;
            // The mask drops the three write bits and keeps the others: 0644 becomes 0444.
            ok = lstat(path.c_str(), &st) == 0 && chmod(path.c_str(), st.st_mode & 07555) == 0;
        } else if (kind == "t") {
            timeval times[2] = {{std::stol(arg), 0}, {std::stol(arg), 0}};
            ok = utimes(path.c_str(), times) == 0;
        }
        if (!ok) ADD_FAILURE() << "HostTree cannot make: " << line;
    }
}

void HostTree::MountFresh(char letter, std::string_view sub, const std::string& label, bool readOnly) {
    dos::ResetDrives();
    MountAlso(letter, sub, label, readOnly);
    // Drives are numbered from 0 for A, so 'C' selects 2; the letter must be upper case.
    dos::SelectDrive(static_cast<uint8_t>(letter - 'A'));
}

void HostTree::MountAlso(char letter, std::string_view sub, const std::string& label, bool readOnly) {
    dos::MountDrive(letter, Path(sub), label, readOnly);
    mounted_ = true;
}
