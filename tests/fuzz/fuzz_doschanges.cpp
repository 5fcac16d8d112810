// Fuzzer of the DOS calls that change the disk, on a small writable tree
// with hostile names, links out of the drive and a file beside it. Each
// input is a few calls (an operation byte, then NUL-terminated names); the
// tree is made afresh for every input. After each call: a refused call
// changed nothing; a delete removed one entry that was no directory; a
// rename moved one entry and lost no contents; a new directory is one new
// empty directory; a removed one was empty; nothing outside the drive ever
// changes; a search never gives one name twice.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/host_drives.h"

namespace fs = std::filesystem;

namespace {

std::string Top;  // Top/c is drive C: (D: is Top/c/sub); Top/outside lies beside it

void RemoveTop() {
    std::error_code ec;
    if (!Top.empty()) fs::remove_all(Top, ec);
}

void Write(const std::string& rel, const std::string& text) {
    std::ofstream(Top + "/" + rel) << text;
}

void BuildTree() {
    std::error_code ec;
    fs::remove_all(Top + "/c", ec);
    fs::remove_all(Top + "/outside", ec);
    for (const char* d :
         {"c", "c/sub", "c/sub/inner", "c/Long Directory", "c/empty", "outside", "outside/dir"})
        fs::create_directory(Top + "/" + d, ec);
    Write("c/readme.txt", "lower");
    Write("c/README.TXT", "upper");
    Write("c/a b.txt", "space");
    Write("c/caf\xe9.txt", "latin1");
    Write("c/sub/inner/deep.dat", "deep");
    Write("c/sub/x.txt", "x");
    Write("outside/secret", "secret");
    fs::create_symlink("../outside/secret", Top + "/c/out", ec);
    fs::create_symlink("../outside/dir", Top + "/c/outdir", ec);
    fs::create_symlink("sub", Top + "/c/insub", ec);
    fs::create_symlink("nowhere", Top + "/c/dangling", ec);
    mkfifo((Top + "/c/fifo").c_str(), 0644);
    dos::ResetDrives();
    dos::MountDrive('C', Top + "/c", "", false);
    dos::MountDrive('D', Top + "/c/sub", "", false);
}

struct Entry {
    char kind;         // d, f, l, p, ?
    std::string data;  // contents of a file, target of a link
    bool operator==(const Entry& o) const { return kind == o.kind && data == o.data; }
};
using Tree = std::map<std::string, Entry>;  // path relative to Top

Tree Snapshot() {
    Tree t;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(Top, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        std::string rel = it->path().string().substr(Top.size() + 1);
        struct stat st;
        if (lstat(it->path().c_str(), &st) != 0) continue;
        Entry e{'?', ""};
        if (S_ISDIR(st.st_mode)) {
            e.kind = 'd';
        } else if (S_ISREG(st.st_mode)) {
            e.kind = 'f';
            std::ifstream in(it->path(), std::ios::binary);
            std::stringstream ss;
            ss << in.rdbuf();
            e.data = ss.str();
        } else if (S_ISLNK(st.st_mode)) {
            e.kind = 'l';
            e.data = fs::read_symlink(it->path(), ec).string();
        } else if (S_ISFIFO(st.st_mode)) {
            e.kind = 'p';
        }
        t[rel] = e;
    }
    return t;
}

[[noreturn]] void Fail(const char* what, const std::string& a, const std::string& b) {
    std::fprintf(stderr, "doschanges fuzz: %s\n  name \"%s\"\n  other \"%s\"\n", what, a.c_str(), b.c_str());
    std::abort();
}

// Entries of `from` missing in `to`, and the other way round.
void Diff(const Tree& from, const Tree& to, std::vector<std::string>& gone, std::vector<std::string>& added) {
    for (auto& [k, v] : from) {
        auto it = to.find(k);
        if (it == to.end() || !(it->second == v)) gone.push_back(k);
    }
    for (auto& [k, v] : to) {
        auto it = from.find(k);
        if (it == from.end() || !(it->second == v)) added.push_back(k);
    }
}

bool Outside(const std::string& rel) {
    return rel.rfind("c/", 0) != 0;
}

void Check(char op, uint16_t rc, const Tree& before, const Tree& after, const std::string& a,
           const std::string& b) {
    std::vector<std::string> gone, added;
    Diff(before, after, gone, added);
    for (const auto* list : {&gone, &added})
        for (const std::string& k : *list)
            if (Outside(k)) Fail("something outside the drive changed", a, k);
    if (rc != 0) {
        if (!gone.empty() || !added.empty()) Fail("a refused call changed the tree", a, b);
        return;
    }
    switch (op) {
        case 'D':
            if (gone.size() != 1 || !added.empty() || before.at(gone[0]).kind == 'd')
                Fail("a delete did more or less than remove one entry", a, b);
            break;
        case 'M':
            if (!gone.empty() || added.size() != 1 || after.at(added[0]).kind != 'd')
                Fail("a new directory is not one new directory", a, b);
            break;
        case 'R':
            if (gone.size() != 1 || !added.empty() || before.at(gone[0]).kind != 'd')
                Fail("a removed directory is not one empty directory", a, b);
            break;
        case 'N': {
            // One entry moved (a directory moves with what is in it).
            std::multiset<std::string> was, now;
            for (auto& [k, v] : before)
                if (v.kind == 'f') was.insert(v.data);
            for (auto& [k, v] : after)
                if (v.kind == 'f') now.insert(v.data);
            if (was != now || before.size() != after.size()) Fail("a rename lost or made contents", a, b);
            break;
        }
    }
}

void CheckSearch(const PString& pattern) {
    dos::SearchRec sr;
    std::set<std::string> seen;
    int n = 0;
    for (uint16_t rc = dos::FindFirst(pattern, 0x37, sr); rc == 0 && n < 200; rc = dos::FindNext(sr), ++n)
        if (!seen.insert(sr.Name.Str()).second)
            Fail("a search gave a name twice", pattern.Str(), sr.Name.Str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* tmp = std::getenv("TMPDIR");
    std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/fdialog-fuzz-changes-XXXXXX";
    if (!mkdtemp(tmpl.data())) std::abort();
    Top = tmpl;
    std::atexit(RemoveTop);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 512) return 0;
    BuildTree();
    std::string in(reinterpret_cast<const char*>(data), size);
    size_t at = 0;
    auto take = [&]() -> std::string {
        if (at >= in.size()) return "";
        size_t end = in.find('\0', at);
        if (end == std::string::npos) end = in.size();
        std::string s = in.substr(at, end - at);
        at = end + 1;
        return s.size() > 80 ? s.substr(0, 80) : s;
    };
    for (int calls = 0; calls < 8 && at < in.size(); ++calls) {
        const char op = "DMRNCS"[static_cast<uint8_t>(in[at++]) % 6];
        const std::string a = take();
        const std::string b = op == 'N' ? take() : "";
        Tree before = Snapshot();
        uint16_t rc = 0;
        switch (op) {
            case 'D':
                rc = dos::DeleteFile(PString(a));
                break;
            case 'M':
                rc = dos::MakeDir(PString(a));
                break;
            case 'R':
                rc = dos::RemoveDir(PString(a));
                break;
            case 'N':
                rc = dos::RenameFile(PString(a), PString(b));
                break;
            case 'C':
                rc = dos::ChangeDir(PString(a));
                break;
            case 'S':
                CheckSearch(PString(a));
                break;
        }
        if (op != 'C' && op != 'S')
            Check(op, rc, before, Snapshot(), a, b);
        else if (!(Snapshot() == before))
            Fail("a change of directory or a search changed the tree", a, b);
    }
    return 0;
}
