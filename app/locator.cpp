// The resource file locator. Candidates are tested with the DOS service
// that reads a file's attributes: the name as passed, then each entry of
// the search string "ProgramDir;.;" plus the built-in list, each with the
// name appended. The search string is one PString: beyond 255 characters
// the list is cut without notice.
#include "app/locator.h"

#include "app/searchlist.h"
#include "platform/dos/dos.h"
#include "platform/pc/system.h"

namespace app {

// [SECTION] State (described in app/locator.h)

const char* const ResourceSearchList[ResourceDirCount] = {FDIALOG_SEARCH_ENTRIES};
PStr<67> ProgramDir;

namespace {
// A regular file (also hidden, system or read-only), not a directory or
// the volume label.
bool FileFound(const PString& path) {
    uint8_t attr = 0;
    if (dos::GetFileAttr(path, attr) != dos::ErrNone) return false;
    return (attr & (dos::AttrDirectory | dos::AttrVolumeId)) == 0;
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
    return false;
}

}  // namespace app
