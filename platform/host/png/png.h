// Screenshots as PNG files through libpng: the frame buffer as a palette
// image (pixel values are the palette indices) and what a person sees as an
// RGB image. Both write deterministic bytes: no time or text chunks.
#pragma once

#include <cstdint>
#include <string>

namespace png {

// Why a screenshot may not be written at path, "" when it may: a path that
// names nothing yet, a regular file, or a symlink to one (whose file is
// replaced, the link kept). Anything else (a directory, a FIFO, a device,
// a dangling link) is never written over.
std::string TargetFault(const std::string& path);

// A picture is written to a new file beside its target and renamed over
// the target only once complete; a failed write leaves the target as it
// was and removes only the new file.
// pixels: width * height palette indices; palette: 256 entries of 8-bit
// red, green, blue. False with err set when the file cannot be written.
bool WritePalettePng(const std::string& path, const uint8_t* pixels, int width, int height,
                     const uint8_t (*palette)[3], std::string& err);

// rgb: width * height * 3 bytes, rows top first.
bool WriteRgbPng(const std::string& path, const uint8_t* rgb, int width, int height, std::string& err);

}  // namespace png
