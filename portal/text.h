// Small text helpers of the portal back end: input quoted for a journal
// line, and a byte string cut to a length on a UTF-8 character boundary.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace portal {

// Input quoted for the journal: between double quotes, control bytes and
// backslashes escaped (\x1b), cut after the first 160 bytes with the full
// length added, so a megabyte of hostile text makes one short line.
std::string Shown(std::string_view input);

// The first bytes of text, at most max, never ending inside a UTF-8
// sequence.
std::string CutUtf8(std::string_view text, size_t max);

}  // namespace portal
