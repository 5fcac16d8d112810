// The shared MIME database's file-name globs (mime/globs2 under the XDG
// data directories), through which a filter by MIME type becomes a filter
// by name: image/png gives *.png.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace portal {

struct MimeGlob {
    std::string type;  // lower case, "image/png"
    std::string glob;  // "*.png"
};
using MimeGlobs = std::vector<MimeGlob>;

// Adds the entries of one globs2 text ("weight:type:glob[:flags]" lines,
// "#" comments). Malformed lines and the __NOGLOBS__ marker are skipped.
void AddGlobs2(MimeGlobs& db, std::string_view text);

// The globs of a MIME type, in the database's order, each once; the type
// is matched without regard to case, and "major/*" stands for every type
// under major ("*/*" and "*" for every file). Empty for an unknown type.
std::vector<std::string> GlobsOf(const MimeGlobs& db, std::string_view type);

// The database of this session: $XDG_DATA_HOME (default ~/.local/share),
// then each directory of $XDG_DATA_DIRS (default /usr/local/share:/usr/share),
// each one's mime/globs2. Relative directories are ignored, as the XDG
// base directory rules say.
MimeGlobs LoadSharedMime(const char* xdgDataHome, const char* xdgDataDirs, std::string_view home);

}  // namespace portal
