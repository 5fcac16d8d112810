// The resource file locator. Candidates are tested with the DOS service
// that reads a file's attributes, and must open: the name as passed, then each entry of
// the search string "ProgramDir;.;" plus the built-in list, each with the
// name appended. The search string is one PString: beyond 255 characters
// the list is cut without notice. Last comes the data directory of an
// installed copy, found from the program's own directory.
#include "app/locator.h"

#include "app/searchlist.h"
#include "platform/dos/dos.h"
#include "platform/pc/system.h"

namespace app {

// [SECTION] State (described in app/locator.h)

const char* const ResourceSearchList[ResourceDirCount] = {FDIALOG_SEARCH_ENTRIES};
const char* const DataDirFromProgram = FDIALOG_DATA_FROM_PROGRAM;
PStr<67> ProgramDir;

namespace {
// A file (also hidden, system or read-only), not a directory or the volume
// label, that the drive would open: a symlink that dangles or leads out of
// its drive has attributes too, but the font could not be loaded from it,
// so the search goes on.
bool FileFound(const PString& path) {
    uint8_t attr = 0;
    if (dos::GetFileAttr(path, attr) != dos::ErrNone) return false;
    if (attr & (dos::AttrDirectory | dos::AttrVolumeId)) return false;
    uint16_t handle = 0;
    if (dos::OpenRead(path, handle) != dos::ErrNone) return false;
    dos::CloseFile(handle);
    return true;
}

PString SearchString() {
    PString s = ProgramDir;
    s += std::string_view(";.;");
    for (const char* dir : ResourceSearchList) {
        s += std::string_view(dir);
        s += std::string_view(";");
    }
    return s;
}

// entry + "\" (unless it ends with "\" or ":") + name.
PString Candidate(const PString& entry, const PString& name) {
    PString c = entry;
    if (c.Empty() || (c[c.Length()] != '\\' && c[c.Length()] != ':')) c += std::string_view("\\");
    c += name;
    return c;
}

// ProgramDir with one directory dropped for each leading "..\" of
// DataDirFromProgram, then the rest of it: "Z:\P\BIN\" gives
// "Z:\P\SHARE\FDIALOG". Empty when there is no such directory: no program
// directory, one that is not a path ending in "\", or a root with nothing
// above it (a drive whose root is the program's directory).
PString DataBesideProgram() {
    PString dir = ProgramDir;
    std::string_view rel = DataDirFromProgram;
    if (rel.empty() || dir.Empty() || dir[dir.Length()] != '\\') return PString();
    while (rel.substr(0, 3) == "..\\") {
        // Back to the "\" before the last one.
        int cut = dir.Length() - 1;
        while (cut >= 1 && dir[cut] != '\\') --cut;
        if (cut < 1) return PString();
        dir.SetLength(cut);
        rel.remove_prefix(3);
    }
    dir += rel;
    return dir;
}

void TakeFound(PString& FileName, const PString& found) {
    FileName = dos::PathStr(found);  // cut to 79 characters
}
}  // namespace

void LocatorInit() {
    dos::DirStr dir;
    dos::NameStr name;
    dos::ExtStr ext;
    dos::FSplit(sys::ParamStr(0), dir, name, ext);
    ProgramDir = dir;
}

bool LocateFile(PString& FileName) {
    // The search string.
    const PString list = SearchString();
    // The name as passed.
    if (FileFound(FileName)) {
        TakeFound(FileName, FileName);
        return true;
    }
    // Each entry, left to right; a cut-off last entry without its ";"
    // is still tried.
    PString entry;
    for (int i = 1; i <= list.Length(); ++i) {
        if (list[i] != ';') {
            entry.Append(list[i]);
            if (i < list.Length()) continue;
        }
        const PString candidate = Candidate(entry, FileName);
        entry.Clear();
        // The first one found.
        if (FileFound(candidate)) {
            TakeFound(FileName, candidate);
            return true;
        }
    }
    // The installed data directory, last; a path that the result could not
    // hold whole is not tried, since its cut form would name another file.
    const PString beside = DataBesideProgram();
    if (!beside.Empty()) {
        const PString candidate = Candidate(beside, FileName);
        if (candidate.Length() <= 79 && FileFound(candidate)) {
            TakeFound(FileName, candidate);
            return true;
        }
    }
    return false;
}

}  // namespace app
