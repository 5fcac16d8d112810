// PNG writing without a library: the rows, each behind filter byte 0
// (none), go into a zlib stream of stored deflate blocks of at most 65,535
// bytes. The file holds IHDR, PLTE (palette images), one IDAT and IEND:
// no time or text chunks, so the same picture always gives the same bytes.
#include "platform/host/png/png_stored.h"

#include <array>

namespace png {

namespace {

constexpr size_t MaxStored = 65535;  // the most one stored block holds

constexpr std::array<uint32_t, 256> CrcTable() {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[n] = c;
    }
    return t;
}
constexpr std::array<uint32_t, 256> CrcOf = CrcTable();

void PutBe32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// One chunk: length, type, data, CRC of type and data.
void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    PutBe32(out, static_cast<uint32_t>(data.size()));
    size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBe32(out, Crc32(out.data() + typeAt, out.size() - typeAt));
}

// The zlib stream of raw in stored blocks.
std::vector<uint8_t> StoredZlib(const std::vector<uint8_t>& raw) {
    std::vector<uint8_t> z;
    z.reserve(raw.size() + raw.size() / MaxStored * 5 + 16);
    z.push_back(0x78);  // deflate, 32 KiB window
    z.push_back(0x01);  // no dictionary, fastest; 0x7801 is a multiple of 31
    size_t at = 0;
    do {
        size_t n = raw.size() - at < MaxStored ? raw.size() - at : MaxStored;
        bool last = at + n == raw.size();
        z.push_back(last ? 1 : 0);  // BFINAL, BTYPE 00: stored
        z.push_back(static_cast<uint8_t>(n));
        z.push_back(static_cast<uint8_t>(n >> 8));
        z.push_back(static_cast<uint8_t>(~n));
        z.push_back(static_cast<uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                 raw.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
    } while (at < raw.size());
    PutBe32(z, Adler32(raw.data(), raw.size()));
    return z;
}

std::vector<uint8_t> Encode(const uint8_t* data, int width, int height, int channels, uint8_t colorType,
                            const uint8_t (*palette)[3]) {
    static const uint8_t Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> out(Signature, Signature + 8);
    std::vector<uint8_t> ihdr;
    PutBe32(ihdr, static_cast<uint32_t>(width));
    PutBe32(ihdr, static_cast<uint32_t>(height));
    ihdr.insert(ihdr.end(), {8, colorType, 0, 0, 0});  // depth, colour type, deflate, filters, no interlace
    PutChunk(out, "IHDR", ihdr);
    if (palette) {
        std::vector<uint8_t> plte;
        for (int i = 0; i < 256; ++i) plte.insert(plte.end(), palette[i], palette[i] + 3);
        PutChunk(out, "PLTE", plte);
    }
    const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(channels);
    std::vector<uint8_t> raw;
    raw.reserve((rowBytes + 1) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);  // filter: none
        const uint8_t* row = data + rowBytes * static_cast<size_t>(y);
        raw.insert(raw.end(), row, row + rowBytes);
    }
    PutChunk(out, "IDAT", StoredZlib(raw));
    PutChunk(out, "IEND", {});
    return out;
}

}  // namespace

uint32_t Crc32(const uint8_t* data, size_t n, uint32_t crc) {
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) crc = CrcOf[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

uint32_t Adler32(const uint8_t* data, size_t n, uint32_t adler) {
    uint32_t a = adler & 0xFFFF, b = adler >> 16;
    for (size_t i = 0; i < n; ++i) {
        a = (a + data[i]) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

std::vector<uint8_t> StoredPalettePng(const uint8_t* pixels, int width, int height,
                                      const uint8_t (*palette)[3]) {
    return Encode(pixels, width, height, 1, 3, palette);
}

std::vector<uint8_t> StoredRgbPng(const uint8_t* rgb, int width, int height) {
    return Encode(rgb, width, height, 3, 2, nullptr);
}

}  // namespace png
