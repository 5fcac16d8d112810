// PNG reading for tests with libpng's classic interface, which keeps the
// palette indices as stored instead of expanding them.
#include "tests/support/png_read.h"

#include <png.h>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace testpng {

// Decodes a PNG into an Image that keeps the stored values: one index byte per palette pixel,
// three bytes per RGB pixel. ReadPng owns the file handle and words the error, while ReadFrom owns
// the libpng structures. A libpng error jumps back into ReadFrom, which frees them and returns
// false, so the file is still closed in one place.
std::array<uint8_t, 3> Image::Rgb(int x, int y) const {
    // With width 320, the pixel at (5, 2) is number 645; in an RGB image its bytes are 1935 to
    // 1937.
    size_t i = static_cast<size_t>(y) * width + x;
    // A palette may hold fewer than 256 colours; at() throws for an index beyond it.
    if (palette) return colors.at(pixels[i]);
    return {pixels[i * 3], pixels[i * 3 + 1], pixels[i * 3 + 2]};
}

namespace {
void OnError(png_structp p, png_const_charp) {
    // libpng requires that an error handler does not return.
    png_longjmp(p, 1);
}
void OnWarning(png_structp, png_const_charp) {}

// Fills out from an open file; false on a read error or an unsupported kind.
bool ReadFrom(FILE* f, Image& out) {
    png_structp p = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (!p) return false;
    png_infop info = png_create_info_struct(p);
    // Errors raised by later libpng calls land here with a nonzero result. p and info are set
    // before this point, so both are still valid to free.
    if (!info || setjmp(png_jmpbuf(p))) {
        png_destroy_read_struct(&p, &info, nullptr);
        return false;
    }
    png_init_io(p, f);
    png_read_png(p, info, PNG_TRANSFORM_IDENTITY, nullptr);
    int type = png_get_color_type(p, info), depth = png_get_bit_depth(p, info);
    // Smaller depths pack several pixels into a byte, which the one-byte-per-index copy below
    // could not take.
    bool ok = depth == 8 && (type == PNG_COLOR_TYPE_PALETTE || type == PNG_COLOR_TYPE_RGB);
    if (ok) {
        out.width = static_cast<int>(png_get_image_width(p, info));
        out.height = static_cast<int>(png_get_image_height(p, info));
        out.palette = type == PNG_COLOR_TYPE_PALETTE;
        out.channels = out.palette ? 1 : 3;
        // The rows and the palette belong to info, so they are copied before the structures are
        // destroyed.
        png_bytepp rows = png_get_rows(p, info);
        size_t rowBytes = static_cast<size_t>(out.width) * out.channels;
        out.pixels.resize(rowBytes * out.height);
        for (int y = 0; y < out.height; ++y)
            std::copy(rows[y], rows[y] + rowBytes, out.pixels.begin() + static_cast<long>(rowBytes * y));
        png_colorp pal = nullptr;
        int n = 0;
        if (out.palette && png_get_PLTE(p, info, &pal, &n))
            for (int i = 0; i < n; ++i) out.colors.push_back({pal[i].red, pal[i].green, pal[i].blue});
    }
    png_destroy_read_struct(&p, &info, nullptr);
    return ok;
}
}  // namespace

bool ReadPng(const std::string& path, Image& out, std::string& err) {
    // Clears an earlier result; palette colours are appended, so old ones would otherwise remain
    // in front.
    out = Image{};
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        err = "cannot open " + path;
        return false;
    }
    bool ok = ReadFrom(f, out);
    std::fclose(f);
    if (!ok) err = path + " is not an 8-bit palette or RGB PNG";
    return ok;
}

std::vector<uint8_t> FileBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

}  // namespace testpng
