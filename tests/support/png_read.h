// Reading PNG files back in tests (libpng): the raw pixel values as stored,
// so that a palette image gives its palette indices and its palette.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace testpng {

struct Image {
    int width = 0, height = 0;
    bool palette = false;                        // palette image: pixels are indices
    int channels = 0;                            // bytes per pixel in pixels (1 or 3)
    std::vector<uint8_t> pixels;                 // rows top first
    std::vector<std::array<uint8_t, 3>> colors;  // the palette (palette images)

    // The colour a person sees at x, y (through the palette when there is one).
    std::array<uint8_t, 3> Rgb(int x, int y) const;
    uint8_t Index(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Reads an 8-bit palette or RGB PNG; false with err set otherwise.
bool ReadPng(const std::string& path, Image& out, std::string& err);

// The whole file as bytes (to compare two screenshots exactly).
std::vector<uint8_t> FileBytes(const std::string& path);

}  // namespace testpng
