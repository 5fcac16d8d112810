// Fuzzer of DOS path handling: expansion and split of names, and the walk
// from DOS paths to host paths over a small read-only tree with hostile
// entries (symlinks out of the drive, a loop, a dangling link, a FIFO,
// names that need aliases). Whatever the name: expansion gives a full
// upper-case path without "." or "..", the split puts the pieces back
// together, no path leads out of its drive, a current directory that was
// accepted is accepted again, searches give DOS names, and no change is
// made on a read-only drive. Input: one selector byte, then the name.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/dos/dos.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/host_drives.h"

namespace {

std::string Top;    // the temporary tree: Top/c is drive C:, Top/secret lies outside
std::string RootC;  // realpath of Top/c

[[noreturn]] void Fail(const char* what, const PString& name) {
    std::fprintf(stderr, "dospath fuzz: %s\n  name \"%s\"\n", what, name.Str().c_str());
    std::abort();
}

void Make(const std::string& rel, char kind, const char* target = "") {
    std::string p = Top + "/" + rel;
    int rc = 0;
    if (kind == 'd') rc = mkdir(p.c_str(), 0755);
    if (kind == 'f') {
        FILE* f = std::fopen(p.c_str(), "w");
        rc = f ? std::fputs("data\n", f), std::fclose(f) : -1;
    }
    if (kind == 'l') rc = symlink(target, p.c_str());
    if (kind == 'p') rc = mkfifo(p.c_str(), 0644);
    if (rc < 0) {
        std::perror(p.c_str());
        std::abort();
    }
}

void RemoveTree() {
    if (!Top.empty()) std::system(("rm -rf '" + Top + "'").c_str());
}

void BuildTree() {
    // Under $TMPDIR when set: tools/dev fuzz points it at a scratch directory
    // it removes, so that not even a fault leaves the tree behind.
    const char* tmp = std::getenv("TMPDIR");
    std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/fdialog-fuzz-dospath-XXXXXX";
    if (!mkdtemp(tmpl.data())) std::abort();
    Top = tmpl;
    std::atexit(RemoveTree);
    for (const char* d : {"c", "secret", "c/sub", "c/sub/inner", "c/Long Directory Name", "c/.cfg"})
        Make(d, 'd');
    for (const char* f : {"secret/key", "c/readme.txt", "c/README.TXT", "c/a b.txt", "c/trail.",
                          "c/\xff\xfe.bin", "c/sub/inner/deep.dat", "c/Long Directory Name/x.c", "c/.hidden"})
        Make(f, 'f');
    Make("c/out", 'l', "../secret");
    Make("c/abs", 'l', "/");
    Make("c/up", 'l', "..");
    Make("c/loop", 'l', "loop");
    Make("c/dangling", 'l', "nowhere");
    Make("c/insub", 'l', "sub");
    Make("c/sub/back", 'l', "../..");
    Make("c/fifo", 'p');
    char real[PATH_MAX];
    if (!realpath((Top + "/c").c_str(), real)) std::abort();
    RootC = real;
    dos::ResetDrives();
    dos::MountDrive('C', Top + "/c", "FUZZ", true);
    dos::MountDrive('D', Top + "/c/sub", "", true);
    dos::MountDrive('E', Top + "/missing", "", true);  // not ready
}

// The entry itself may be a link that points out (it is acted on as a link);
// the directory that holds it, or a drive's root itself, must lie inside.
bool InsideDrives(const std::string& path) {
    char real[PATH_MAX];
    if (realpath(path.c_str(), real) && std::string(real) == RootC) return true;
    std::string dir = path.substr(0, path.rfind('/'));
    if (dir.empty()) dir = "/";
    if (!realpath(dir.c_str(), real)) return true;  // gone: nothing to reach
    std::string r = real;
    return r == RootC || r.compare(0, RootC.size() + 1, RootC + "/") == 0;
}

bool IsUpperPath(const PString& p) {
    for (int i = 1; i <= p.Length(); ++i)
        if (p[i] >= 'a' && p[i] <= 'z') return false;
    return true;
}

void CheckExpand(const PString& name) {
    PString full = dos::FExpand(name);
    if (full.Length() < 3 || full[1] < 'A' || full[1] > 'Z' || full[2] != ':' || full[3] != '\\')
        Fail("expansion is not a full path", name);
    if (!IsUpperPath(full)) Fail("expansion has lower case", name);
    if (full.Length() < 255) {
        std::string s = full.Str() + "\\";
        if (s.find("\\.\\") != std::string::npos || s.find("\\..\\") != std::string::npos)
            Fail("expansion keeps . or ..", name);
        if (full.Str().find("\\\\") != std::string::npos) Fail("expansion has an empty component", name);
        if (!(dos::FExpand(full) == full)) Fail("expansion is not idempotent", name);
    }
}

void CheckSplit(const PString& path) {
    dos::DirStr dir;
    dos::NameStr nm;
    dos::ExtStr ext;
    dos::FSplit(path, dir, nm, ext);
    bool dirCut = dir.Length() == dos::DirStr::Capacity;  // a longer directory part keeps its first 67
    if (dir.Length() > 0 && !dirCut && dir[dir.Length()] != '\\' && dir[dir.Length()] != ':')
        Fail("dir part ends badly", path);
    for (int i = 1; i <= nm.Length(); ++i)
        if (nm[i] == '\\' || nm[i] == ':') Fail("separator in the name part", path);
    if (ext.Length() > 0 && ext[1] != '.') Fail("extension without its dot", path);
    for (int i = 2; i <= ext.Length(); ++i)
        if (ext[i] == '.' || ext[i] == '\\' || ext[i] == ':') Fail("separator in the extension", path);
    PString joined = dir;
    joined.Append(nm);
    joined.Append(ext);
    bool fits = dir.Length() < dos::DirStr::Capacity && nm.Length() < dos::NameStr::Capacity &&
                ext.Length() < dos::ExtStr::Capacity;
    if (fits && !(joined == path)) {
        std::fprintf(stderr, "  dir \"%s\" name \"%s\" ext \"%s\"\n", dir.Str().c_str(), nm.Str().c_str(),
                     ext.Str().c_str());
        Fail("the parts do not make the path", path);
    }
}

void CheckChangeDir(const PString& name) {
    if (dos::ChangeDir(name) != 0) return;
    PString cur;
    if (dos::GetCurrentDir(0, cur) != 0) Fail("no current directory after a change", name);
    if (cur.Length() > 67 || !IsUpperPath(cur)) Fail("current directory out of form", name);
    if (dos::ChangeDir(cur) != 0) Fail("the current directory is refused", name);
    PString again;
    dos::GetCurrentDir(0, again);
    if (!(again == cur)) Fail("the current directory moved", name);
    std::string host = dos::HostPathOf(cur);
    char real[PATH_MAX];
    if (host.empty() || !realpath(host.c_str(), real)) Fail("the current directory has no host path", name);
    std::string r = real;
    if (r != RootC && r.compare(0, RootC.size() + 1, RootC + "/") != 0) Fail("left the drive", name);
}

void CheckSearch(const PString& name, uint8_t mask) {
    dos::SearchRec sr;
    int n = 0;
    for (uint16_t rc = dos::FindFirst(name, mask, sr); rc == 0 && n < 64; rc = dos::FindNext(sr), ++n) {
        std::string got = sr.Name.Str(), canon;
        if (sr.Attr & dos::AttrVolumeId) continue;
        if (got.empty() || !dos::CanonicalComponent(got, false, canon) || canon != got)
            Fail("a search gave a name that is not DOS", name);
    }
}

void CheckReadOnly(const PString& name) {
    if (dos::MakeDir(name) == 0 || dos::RemoveDir(name) == 0 || dos::DeleteFile(name) == 0 ||
        dos::RenameFile(name, "NEWNAME") == 0 || dos::RenameFile("README.TXT", name) == 0)
        Fail("a change succeeded on a read-only drive", name);
}

void CheckRead(const PString& name) {
    uint8_t attr = 0;
    dos::GetFileAttr(name, attr);
    uint16_t h = 0;
    if (dos::OpenRead(name, h) != 0) return;
    int32_t size = -1;
    uint8_t buf[64];
    uint16_t done = 0;
    if (dos::GetFileSize(h, size) != 0 || size < 0 || dos::ReadFile(h, buf, sizeof buf, done) != 0 ||
        done > sizeof buf || dos::CloseFile(h) != 0)
        Fail("an opened file could not be read", name);
    std::string host = dos::HostPathOf(name);
    if (!host.empty() && !InsideDrives(host)) Fail("opened a file outside the drive", name);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    BuildTree();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 300) return 0;
    const uint8_t sel = data[0];
    PString name;
    name.AssignBytes(data + 1, size - 1);
    // Start each input from a known place: C:\ or C:\SUB\INNER, D:\ current.
    dos::ChangeDir("D:\\");
    dos::ChangeDir((sel & 0x80) ? "C:\\SUB\\INNER" : "C:\\");

    CheckExpand(name);
    CheckSplit(name);
    CheckSplit(dos::FExpand(name));
    std::string host = dos::HostPathOf(name);
    if (!host.empty() && !InsideDrives(host)) Fail("a name maps outside its drive", name);
    switch (sel & 3) {
        case 0:
            CheckChangeDir(name);
            break;
        case 1:
            CheckSearch(name, static_cast<uint8_t>(sel & 0x7C) | dos::AttrReadOnly);
            break;
        case 2:
            CheckReadOnly(name);
            break;
        case 3:
            CheckRead(name);
            break;
    }
    return 0;
}
