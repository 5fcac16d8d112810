// The screenshots of the browser build, written without a library: read
// back with libpng they give the pixels and the palette they were made of,
// the checksums are zlib's and PNG's, and the same picture gives the same
// bytes.
#include "platform/host/png/png_stored.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/host/png/png.h"
#include "tests/support/png_read.h"
#include "tests/support/scratch.h"

namespace {

void Save(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

uint8_t Palette[256][3];

void FillPalette() {
    for (int i = 0; i < 256; ++i) {
        Palette[i][0] = static_cast<uint8_t>(i);
        Palette[i][1] = static_cast<uint8_t>(255 - i);
        Palette[i][2] = static_cast<uint8_t>(i * 7);
    }
}

TEST(StoredPng, TheChecksumsAreZlibsAndPngs) {
    const std::string text = "123456789";
    auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    EXPECT_EQ(png::Crc32(bytes, text.size()), 0xCBF43926u);  // the check value of CRC-32
    EXPECT_EQ(png::Adler32(bytes, text.size()), 0x091E01DEu);
    EXPECT_EQ(png::Crc32(bytes, 0), 0u);
    EXPECT_EQ(png::Adler32(bytes, 0), 1u);
    // In pieces: each call goes on from the one before.
    EXPECT_EQ(png::Crc32(bytes + 4, 5, png::Crc32(bytes, 4)), 0xCBF43926u);
    EXPECT_EQ(png::Adler32(bytes + 4, 5, png::Adler32(bytes, 4)), 0x091E01DEu);
    // Adler-32 sums modulo 65,521: a long run of 0xFF wraps them.
    std::vector<uint8_t> ff(100000, 0xFF);
    uint32_t a = 1, b = 0;
    for (uint8_t v : ff) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    EXPECT_EQ(png::Adler32(ff.data(), ff.size()), (b << 16) | a);
}

// Sizes around the 65,535 bytes of one stored block: one block, exactly
// full, just over (a second block), the screen (three blocks), one pixel.
TEST(StoredPng, PicturesReadBackAsTheyWereMade) {
    FillPalette();
    scratch::TempDir dir;
    struct Size {
        int w, h;
    } sizes[] = {{1, 1}, {320, 200}, {255, 257}, {256, 256}, {65534, 1}, {7, 3}};
    for (Size s : sizes) {
        std::vector<uint8_t> indices(static_cast<size_t>(s.w) * s.h), rgb(indices.size() * 3);
        for (size_t i = 0; i < indices.size(); ++i) {
            indices[i] = static_cast<uint8_t>(i * 31 + i / 7);
            for (int c = 0; c < 3; ++c) rgb[i * 3 + c] = static_cast<uint8_t>(i * (c + 3) + c);
        }
        const std::string where = std::to_string(s.w) + " x " + std::to_string(s.h);
        Save(dir / "p.png", png::StoredPalettePng(indices.data(), s.w, s.h, Palette));
        Save(dir / "r.png", png::StoredRgbPng(rgb.data(), s.w, s.h));
        testpng::Image p, r;
        std::string err;
        ASSERT_TRUE(testpng::ReadPng(dir / "p.png", p, err)) << where << ": " << err;
        ASSERT_TRUE(testpng::ReadPng(dir / "r.png", r, err)) << where << ": " << err;
        EXPECT_TRUE(p.palette);
        EXPECT_EQ(p.width, s.w);
        EXPECT_EQ(p.height, s.h);
        EXPECT_EQ(p.pixels, indices) << where;
        ASSERT_EQ(p.colors.size(), 256u);
        for (int i = 0; i < 256; ++i)
            EXPECT_EQ(p.colors[i], (std::array<uint8_t, 3>{Palette[i][0], Palette[i][1], Palette[i][2]}));
        EXPECT_FALSE(r.palette);
        EXPECT_EQ(r.channels, 3);
        EXPECT_EQ(r.width, s.w);
        EXPECT_EQ(r.height, s.h);
        EXPECT_EQ(r.pixels, rgb) << where;
    }
}

// The same picture as the native screenshots (libpng, compressed): the
// files differ, the pixels do not; and the stored file is the same every time.
TEST(StoredPng, TheSamePixelsAsTheNativeScreenshotsAndTheSameBytesEveryTime) {
    FillPalette();
    scratch::TempDir dir;
    std::vector<uint8_t> screen(64000);
    for (size_t i = 0; i < screen.size(); ++i) screen[i] = static_cast<uint8_t>((i % 320) ^ (i / 320));
    std::string err;
    ASSERT_TRUE(png::WritePalettePng(dir / "native.png", screen.data(), 320, 200, Palette, err)) << err;
    std::vector<uint8_t> stored = png::StoredPalettePng(screen.data(), 320, 200, Palette);
    EXPECT_EQ(stored, png::StoredPalettePng(screen.data(), 320, 200, Palette));
    Save(dir / "stored.png", stored);
    testpng::Image native, ours;
    ASSERT_TRUE(testpng::ReadPng(dir / "native.png", native, err)) << err;
    ASSERT_TRUE(testpng::ReadPng(dir / "stored.png", ours, err)) << err;
    EXPECT_EQ(ours.pixels, native.pixels);
    EXPECT_EQ(ours.colors, native.colors);
    EXPECT_NE(stored, testpng::FileBytes(dir / "native.png"));
    // Stored: the size is the rows, each with its filter byte, plus the
    // chunks, the block headers and the checksums.
    EXPECT_EQ(stored.size(), 8 + 25 + (12 + 768) + (12 + 2 + 64200 + 5 * 1 + 4) + 12u);
}

}  // namespace
