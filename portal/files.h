// Host file helpers of the portal back end: small files read whole, and
// the checks that a path from a request names a real directory.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace portal {

// The whole file, if it is a regular file of at most max bytes.
bool ReadSmallFile(const std::string& path, size_t max, std::string& out);

// The canonical absolute form of an existing path (symlinks resolved), or
// "" when it cannot be resolved.
std::string Canonical(const std::string& path);
bool IsDirectory(const std::string& path);
bool Exists(const std::string& path);  // anything, a dangling link included

// dir/name without a doubled slash when dir is "/".
std::string JoinPath(std::string_view dir, std::string_view name);
// The directory part of an absolute path ("/a/b" gives "/a", "/a" gives "/").
std::string ParentOf(std::string_view path);
// The last component ("/a/b" gives "b").
std::string BaseOf(std::string_view path);

}  // namespace portal
