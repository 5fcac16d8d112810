// The file:// URI of a host path, as the portal's results carry it.
#pragma once

#include <string>
#include <string_view>

namespace portal {

// "file://" and the path with every byte percent-encoded but the unreserved
// ones (A-Z a-z 0-9 - . _ ~) and "/"; any byte string gives a valid URI.
std::string FileUri(std::string_view absolutePath);

}  // namespace portal
