// PNG files without compression: the picture in "stored" deflate blocks,
// with the zlib and PNG checksums computed here. No library is needed, so
// the browser build (which has no libpng) saves the same pictures as the
// native one, pixel for pixel; the files are larger.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace png {

// pixels: width * height palette indices; palette: 256 entries of 8-bit
// red, green, blue. The whole file, in memory.
std::vector<uint8_t> StoredPalettePng(const uint8_t* pixels, int width, int height,
                                      const uint8_t (*palette)[3]);

// rgb: width * height * 3 bytes, rows top first.
std::vector<uint8_t> StoredRgbPng(const uint8_t* rgb, int width, int height);

// The checksums, for the tests: CRC-32 as PNG chunks use it, and Adler-32
// as the zlib stream ends.
uint32_t Crc32(const uint8_t* data, size_t n, uint32_t crc = 0);
uint32_t Adler32(const uint8_t* data, size_t n, uint32_t adler = 1);

}  // namespace png
