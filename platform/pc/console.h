// The text screen of the console run-time. Output is code page 437 and goes
// to standard output (standard error with --print), appended; the host
// terminal is never cleared.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/pc/pstring.h"

namespace con {

void Write(std::string_view s);
template <int C>
void Write(const PStr<C>& s) {
    Write(std::string_view(reinterpret_cast<const char*>(s.Ch), s.Len));
}
void WriteInt(int64_t v);
void WriteLn();
template <class T>
void WriteLn(const T& s) {
    Write(s);
    WriteLn();
}

// The text attribute for what follows (4Eh yellow on red, 07h light grey).
void SetTextAttr(uint8_t attr);
void Flush();

}  // namespace con
