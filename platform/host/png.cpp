// PNG writing with libpng. libpng reports errors by longjmp, so the code
// between setjmp and the end of a write holds no object with a destructor.
#include "platform/host/png.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace png {

namespace {

// One write's inputs and its error text. The pointers are borrowed from the caller, so a job must
// not outlive the call that built it.
struct WriteJob {
    const char* path;
    const uint8_t* data;  // rows of rowBytes each
    int width, height;
    int colorType;  // PNG_COLOR_TYPE_PALETTE or PNG_COLOR_TYPE_RGB
    // 256 red, green, blue triples; null for an RGB image, where it is not read.
    const uint8_t (*palette)[3];
    char message[160];  // libpng's error text
};

// Keeps libpng's text, cut to 159 characters, and jumps back to the setjmp in WriteTo. It must not
// return: libpng does not expect to go on after an error.
void OnError(png_structp p, png_const_charp msg) {
    auto* job = static_cast<WriteJob*>(png_get_error_ptr(p));
    std::snprintf(job->message, sizeof job->message, "%s", msg);
    png_longjmp(p, 1);
}
void OnWarning(png_structp, png_const_charp) {}

// Writes the image into an open file; false with job.message set.
bool WriteTo(FILE* f, WriteJob& job) {
    png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, &job, OnError, OnWarning);
    if (!p) return false;
    png_infop info = png_create_info_struct(p);
    // A libpng error in any call below comes back here with a nonzero setjmp, so one branch frees
    // both structs for either failure. p and info are set before the setjmp and not changed until
    // the end, so they still hold after the jump.
    if (!info || setjmp(png_jmpbuf(p))) {
        png_destroy_write_struct(&p, &info);
        return false;
    }
    png_init_io(p, f);
    png_set_IHDR(p, info, static_cast<png_uint_32>(job.width), static_cast<png_uint_32>(job.height), 8,
                 job.colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color pal[256];
    if (job.colorType == PNG_COLOR_TYPE_PALETTE) {
        for (int i = 0; i < 256; ++i)
            pal[i] = png_color{job.palette[i][0], job.palette[i][1], job.palette[i][2]};
        png_set_PLTE(p, info, pal, 256);
    }
    png_write_info(p, info);
    // Rows lie back to back without padding: 320 pixels take 960 bytes as RGB, 320 as palette
    // indices.
    size_t rowBytes = static_cast<size_t>(job.width) * (job.colorType == PNG_COLOR_TYPE_RGB ? 3 : 1);
    for (int y = 0; y < job.height; ++y) png_write_row(p, job.data + rowBytes * static_cast<size_t>(y));
    png_write_end(p, info);
    png_destroy_write_struct(&p, &info);
    return true;
}

bool Write(WriteJob& job, std::string& err) {
    // Stays empty when libpng fails without a text, which selects the general message below.
    job.message[0] = '\0';
    FILE* f = std::fopen(job.path, "wb");
    if (!f) {
        err = std::string("cannot write ") + job.path + ": " + std::strerror(errno);
        return false;
    }
    bool ok = WriteTo(f, job);
    // Closing flushes what stdio still buffers, so a full disk may show only here. An earlier
    // libpng error keeps its own text.
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        std::snprintf(job.message, sizeof job.message, "%s", std::strerror(errno));
    }
    if (!ok) {
        err =
            std::string("cannot write ") + job.path + ": " + (job.message[0] ? job.message : "libpng failed");
        std::remove(job.path);  // no half-written picture stays behind
    }
    return ok;
}

}  // namespace

// All 256 palette entries are read, even if the pixels use fewer.
bool WritePalettePng(const std::string& path, const uint8_t* pixels, int width, int height,
                     const uint8_t (*palette)[3], std::string& err) {
    WriteJob job{path.c_str(), pixels, width, height, PNG_COLOR_TYPE_PALETTE, palette, {}};
    return Write(job, err);
}

bool WriteRgbPng(const std::string& path, const uint8_t* rgb, int width, int height, std::string& err) {
    WriteJob job{path.c_str(), rgb, width, height, PNG_COLOR_TYPE_RGB, nullptr, {}};
    return Write(job, err);
}

}  // namespace png
