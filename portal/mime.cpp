// Reading mime/globs2 and looking up a type's globs.
#include "portal/mime.h"

#include <sstream>

#include "portal/files.h"

namespace portal {

namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    // Changes only ASCII letters, so the result does not depend on the locale.
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool AllDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// A globs2 file is small (about 1,100 lines, 40 KB); one of more than
// 16 MiB is not the database.
constexpr size_t MaxDatabaseBytes = 16 << 20;

void AddFile(MimeGlobs& db, const std::string& path) {
    std::string text;
    // A file that is missing or too large adds nothing, so a data directory without the database
    // is passed over.
    if (ReadSmallFile(path, MaxDatabaseBytes, text)) AddGlobs2(db, text);
}

}  // namespace

void AddGlobs2(MimeGlobs& db, std::string_view text) {
    while (!text.empty()) {
        size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        if (line.empty() || line[0] == '#') continue;
        // The first two colons part the line: "50:text/x-c++src:*.C:cs" gives that type and "*.C".
        // The weight must be digits but is not stored, so entries keep the order of the text.
        size_t a = line.find(':');
        if (a == std::string_view::npos || !AllDigits(line.substr(0, a))) continue;
        size_t b = line.find(':', a + 1);
        if (b == std::string_view::npos) continue;
        std::string_view type = line.substr(a + 1, b - a - 1);
        std::string_view glob = line.substr(b + 1);
        glob = glob.substr(0, glob.find(':'));  // the flags ("cs") follow
        if (type.find('/') == std::string_view::npos || glob.empty() || glob == "__NOGLOBS__") continue;
        // The type is lowered to suit the comparison in GlobsOf; the glob keeps its case.
        db.push_back({Lower(type), std::string(glob)});
    }
}

std::vector<std::string> GlobsOf(const MimeGlobs& db, std::string_view type) {
    std::string want = Lower(type);
    std::vector<std::string> out;
    if (want == "*" || want == "*/*") return {"*"};
    bool prefix = want.size() > 2 && want.compare(want.size() - 2, 2, "/*") == 0;
    if (prefix) want.pop_back();  // "image/"
    for (const MimeGlob& g : db) {
        bool match = prefix ? g.type.compare(0, want.size(), want) == 0 : g.type == want;
        if (!match) continue;
        bool seen = false;
        // Several data directories, or several types under one major type, can bring the same
        // glob; its first place is kept.
        for (const std::string& o : out) seen = seen || o == g.glob;
        if (!seen) out.push_back(g.glob);
    }
    return out;
}

MimeGlobs LoadSharedMime(const char* xdgDataHome, const char* xdgDataDirs, std::string_view home) {
    std::vector<std::string> dirs;
    // A relative $XDG_DATA_HOME is treated like an unset one and gives way to the folder under
    // home.
    if (xdgDataHome && xdgDataHome[0] == '/')
        dirs.push_back(xdgDataHome);
    else if (!home.empty())
        dirs.push_back(std::string(home) + "/.local/share");
    // The default stands in only for an unset or empty variable; a list of relative directories
    // alone adds none.
    std::string list = xdgDataDirs && xdgDataDirs[0] ? xdgDataDirs : "/usr/local/share:/usr/share";
    std::stringstream parts(list);
    for (std::string d; std::getline(parts, d, ':');)
        if (!d.empty() && d[0] == '/') dirs.push_back(d);
    MimeGlobs db;
    for (const std::string& d : dirs) AddFile(db, d + "/mime/globs2");
    return db;
}

}  // namespace portal
