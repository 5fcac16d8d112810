// Screenshots of the script commands shot and view, and what a person sees.
// Only the host's rooms (and their tests) include this header.
#pragma once

#include <cstdint>
#include <string>

namespace display {

// What a person sees: the frame buffer with the pointer composed over it,
// through the colour registers; rgb holds 320 * 200 * 3 bytes.
void ComposeView(uint8_t* rgb);
// Screenshots of the script commands shot and view.
bool SaveShot(const std::string& path, std::string& err);
bool SaveView(const std::string& path, std::string& err);

}  // namespace display
