// Screen mode, colour registers, retrace, the byte-block helpers and the
// line and box primitives of mode 13h, and the pseudo-random generator of
// the background texture. Every screen access is a 16-bit offset into the
// VGA segment (vga::VideoByte), so no argument can reach past it: the
// unclipped forms wrap inside the segment when called outside their range.
#include <cstdio>
#include <utility>

#include "gfx/gfx.h"
#include "gfx/local.h"
#include "platform/dos/dos.h"
#include "platform/pc/mousedrv.h"
#include "platform/pc/system.h"
#include "platform/pc/vga.h"

namespace gfx {

// [SECTION] State (described in gfx/gfx.h and gfx/local.h)

uint32_t RandSeed = 0;

namespace {
constexpr uint16_t PortDacWriteIndex = 0x3C8;
constexpr uint16_t PortDacData = 0x3C9;

uint16_t Offset(int x, int y) {
    return static_cast<uint16_t>(y * BytesPerRow + x);
}

// One pixel pair as a 2-byte store would write it.
void StorePair(uint16_t ofs, uint8_t colour) {
    vga::VideoByte(ofs) = colour;
    vga::VideoByte(static_cast<uint16_t>(ofs + 1)) = colour;
}

// n pixels from ofs: one byte first when n is odd, then pairs.
void StoreRun(uint16_t ofs, int n, uint8_t colour) {
    if (n <= 0) return;
    if (n & 1) vga::VideoByte(ofs++) = colour;
    for (int i = 0; i < n / 2; ++i, ofs += 2) StorePair(ofs, colour);
}
}  // namespace

// [SECTION] Checks

void CheckPointerHidden(const char* routine) {
    if (mousedrv::PointerVisible()) {
        std::fprintf(stderr,
                     "fdialog: internal check failed: %s drew while the mouse pointer was visible (MouseHide "
                     "missing)\n",
                     routine);
        std::fflush(stderr);
        sys::Halt(1);
    }
}

// [SECTION] Mode, registers, retrace

void SetGraphicsMode() {
    vga::SetVideoMode(vga::ModeGraphics);
}
void SetTextMode() {
    vga::SetVideoMode(vga::ModeText);
}
uint8_t GetVideoMode() {
    return vga::BiosVideoMode();
}
void WaitRetrace() {
    vga::WaitRetrace();
}

void SetDacColor(uint8_t index, RgbColor colour) {
    vga::PortOut(PortDacWriteIndex, index);
    vga::PortOut(PortDacData, colour.Red >> 2);
    vga::PortOut(PortDacData, colour.Green >> 2);
    vga::PortOut(PortDacData, colour.Blue >> 2);
}

// [SECTION] Byte blocks

void MoveBytes(const void* src, void* dst, uint16_t count) {
    const uint8_t* s = static_cast<const uint8_t*>(src);
    uint8_t* d = static_cast<uint8_t*>(dst);
    for (uint16_t i = 0; i < count; ++i) d[i] = s[i];  // ascending, 4-2-1 on the real machine
}

void FillBytes(void* dst, uint16_t count, uint8_t value) {
    uint8_t* d = static_cast<uint8_t*>(dst);
    for (uint16_t i = 0; i < count; ++i) d[i] = value;
}

void MoveToScreen(const void* src, uint16_t dstOfs, uint16_t count) {
    CheckPointerHidden("MoveToScreen");
    const uint8_t* s = static_cast<const uint8_t*>(src);
    for (uint16_t i = 0; i < count; ++i) vga::VideoByte(static_cast<uint16_t>(dstOfs + i)) = s[i];
}

void MoveFromScreen(uint16_t srcOfs, void* dst, uint16_t count) {
    CheckPointerHidden("MoveFromScreen");
    uint8_t* d = static_cast<uint8_t*>(dst);
    for (uint16_t i = 0; i < count; ++i) d[i] = vga::VideoMem[static_cast<uint16_t>(srcOfs + i)];
}

void FillScreen(uint16_t dstOfs, uint16_t count, uint8_t value) {
    CheckPointerHidden("FillScreen");
    for (uint16_t i = 0; i < count; ++i) vga::VideoByte(static_cast<uint16_t>(dstOfs + i)) = value;
}

// [SECTION] Lines and boxes

// Reversed ends beyond the empty run (x2 < x1 - 1, y2 < y1) draw nothing in
// the unclipped forms; other off-screen values wrap inside the segment.

void HLine(int16_t x1, int16_t x2, int16_t y, uint8_t colour) {
    CheckPointerHidden("HLine");
    StoreRun(Offset(x1, y), x2 - x1 + 1, colour);
}

void HLineXor(int16_t x1, int16_t x2, int16_t y, uint8_t colour) {
    CheckPointerHidden("HLineXor");
    int n = x2 - x1 + 1;
    if (n <= 0) return;
    uint16_t ofs = Offset(x1, y);
    if (n & 1) vga::VideoByte(ofs++) ^= colour;
    for (int i = 0; i < n / 2; ++i, ofs += 2) {
        vga::VideoByte(ofs) ^= colour;
        vga::VideoByte(static_cast<uint16_t>(ofs + 1)) ^= colour;
    }
}

void HLineClip(int16_t x1, int16_t x2, int16_t y, uint8_t colour) {
    CheckPointerHidden("HLineClip");
    if (y < 0 || y > MaxY) return;
    int a = x1, b = x2;
    if (a > b) std::swap(a, b);
    if (a < 0) a = 0;
    if (b > MaxX) b = MaxX;
    if (b - a + 1 <= 0) return;
    // An odd start pixel alone, pairs from even x, an even end pixel alone.
    uint16_t ofs = Offset(a, y);
    int n = b - a + 1;
    if (a & 1) {
        vga::VideoByte(ofs++) = colour;
        --n;
    }
    for (; n >= 2; n -= 2, ofs += 2) StorePair(ofs, colour);
    if (n) vga::VideoByte(ofs) = colour;
}

void VLine(int16_t y1, int16_t y2, int16_t x, uint8_t colour) {
    CheckPointerHidden("VLine");
    uint16_t ofs = Offset(x, y1);
    for (int i = y1; i <= y2; ++i, ofs += BytesPerRow) vga::VideoByte(ofs) = colour;
}

void VLineClip(int16_t y1, int16_t y2, int16_t x, uint8_t colour) {
    CheckPointerHidden("VLineClip");
    int a = y1, b = y2;
    if (a > b) std::swap(a, b);
    if (a < 0) a = 0;
    if (b > MaxY) b = MaxY;
    if (a > b) return;
    if (x < 0 || x > MaxX) return;
    uint16_t ofs = Offset(x, a);
    for (int i = a; i <= b; ++i, ofs += BytesPerRow) vga::VideoByte(ofs) = colour;
}

void FrameRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour) {
    HLine(x1, x2, y1, colour);
    HLine(x1, x2, y2, colour);
    VLine(y1, y2, x1, colour);
    VLine(y1, y2, x2, colour);
}

void FrameRectClip(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour) {
    HLineClip(x1, x2, y1, colour);
    HLineClip(x1, x2, y2, colour);
    VLineClip(y1, y2, x1, colour);
    VLineClip(y1, y2, x2, colour);
}

void FillBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour) {
    CheckPointerHidden("FillBox");
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    for (int y = y1; y <= y2; ++y) HLine(x1, x2, static_cast<int16_t>(y), colour);
}

// [SECTION] Random texture

void PaintTexture(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t base, uint8_t range) {
    CheckPointerHidden("PaintTexture");
    // Corners ordered.
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    // The tile: 256 draws, row 0 first, before any pixel.
    uint8_t tile[16][16];
    for (auto& row : tile)
        for (uint8_t& px : row) px = static_cast<uint8_t>(base + Random(range));
    // Whole tiles and the rest of a row.
    int w = x2 - x1 + 1;
    int full = w / 16, rest = w % 16;
    // Tile rows follow the screen's rows, not y1.
    for (int y = y1; y <= y2; ++y) {
        const uint8_t* t = tile[y & 15];
        for (int k = 0; k < full; ++k) MoveToScreen(t, Offset(x1 + 16 * k, y), 16);
        if (rest > 0) MoveToScreen(t, Offset(x1 + 16 * full, y), static_cast<uint16_t>(rest));
    }
}

// A 32-bit linear congruential generator; its high 16 bits are the draw.
namespace {
uint16_t NextRandom() {
    RandSeed = RandSeed * 1664525u + 1013904223u;
    return static_cast<uint16_t>(RandSeed >> 16);
}
}  // namespace

void Randomize() {
    uint8_t h, m, s, hs;
    dos::GetTime(h, m, s, hs);
    RandSeed = ((h * 60u + m) * 60u + s) * 100u + hs;
}

uint16_t Random(uint16_t range) {
    if (range == 0) return 0;
    // Draws beyond the last whole multiple of range are redrawn, so every
    // value is equally likely.
    const uint32_t limit = 65536u - 65536u % range;
    uint32_t v;
    do v = NextRandom();
    while (v >= limit);
    return static_cast<uint16_t>(v % range);
}

}  // namespace gfx
