// Bitmap fonts and text: loading a raw font file onto the heap, releasing
// it, the text colours and justification, DrawText over the unpadded glyph
// bit stream, and the BIOS character tables. Screen writes are 16-bit
// offsets into the VGA segment; a text run past x = 319 goes on one row lower.
#include "gfx/gfx.h"
#include "gfx/local.h"
#include "platform/dos/dos.h"
#include "platform/pc/heap.h"
#include "platform/pc/system.h"
#include "platform/pc/vga.h"

namespace gfx {

// [SECTION] State (described in gfx/gfx.h and gfx/local.h)

uint8_t TextForeground = White;
uint8_t TextBackground = Black;
int8_t HorizJustify = -1;
int8_t VertJustify = -1;
FontRec SysFont8x8;
FontRec SysFont8x14;
FontRec SysFont8x16;

namespace {
// Run-time errors of the font file once it is open.
constexpr uint8_t ErrDiskRead = 100;
constexpr uint8_t ErrFileClose = 103;

void ReportFileName(const PString& name) {
    PString s = "Filename: ";
    s += UpperCase(name);
    ReportLine(s);
}
}  // namespace

// [SECTION] Strings

PString UpperCase(const PString& S) {
    PString r = S;
    for (int i = 1; i <= r.Length(); ++i)
        if (r[i] >= 'a' && r[i] <= 'z') r[i] = static_cast<uint8_t>(r[i] - 'a' + 'A');
    return r;
}

// [SECTION] Loading and releasing

void LoadFont(const PString& FileName, uint8_t W, uint8_t H, FontRec& Font) {
    const dos::PathStr name = FileName;  // cut to 79 characters
    // Open for reading.
    uint16_t handle = 0;
    if (dos::OpenRead(name, handle) != dos::ErrNone) {
        BeginReport();
        ReportLine("Internal Error: Font file not found or Access denied.");
        ReportFileName(name);
        EndReport();
    }
    // The size must be exactly W x H x 32.
    const int32_t required = static_cast<int32_t>(W) * H * 32;
    int32_t size = 0;
    if (dos::GetFileSize(handle, size) != dos::ErrNone) sys::RunError(ErrDiskRead);
    if (size != required) {
        dos::CloseFile(handle);
        BeginReport();
        ReportLine("Internal Error: Illegal font file. Size mismatch.");
        ReportFileName(name);
        PString s = "File Size: ";
        s += BytesText(size);
        ReportLine(s);
        s = "Required file Size: ";
        s += BytesText(required);
        ReportLine(s);
        EndReport();
    }
    // One heap block; a font the program needs cannot do without it.
    void* block = required > 0 ? heap::GetMem(static_cast<uint32_t>(required)) : nullptr;
    if (!block) HeapOverflow(required);
    // The record: the block and the cell size.
    Font.Bitmap = static_cast<const uint8_t*>(block);
    Font.Width = W;
    Font.Height = H;
    // One read of the whole image.
    uint16_t done = 0;
    if (dos::ReadFile(handle, block, static_cast<uint16_t>(required), done) != dos::ErrNone ||
        done != required)
        sys::RunError(ErrDiskRead);
    if (dos::CloseFile(handle) != dos::ErrNone) sys::RunError(ErrFileClose);
}

void DisposeFont(FontRec& Font) {
    if (!Font.Bitmap) {
        BeginReport();
        ReportLine("Internal Error: No font to erase. Nil Pointer.");
        EndReport();
    }
    heap::FreeMem(const_cast<uint8_t*>(Font.Bitmap), static_cast<uint32_t>(Font.Width) * Font.Height * 32);
    Font.Bitmap = nullptr;
    Font.Width = 0;
    Font.Height = 0;
}

// [SECTION] Text state

void SetTextColors(uint8_t foreground, uint8_t background) {
    TextForeground = foreground;
    TextBackground = background;
}

void SetTextJustify(uint8_t horizontal, uint8_t vertical) {
    HorizJustify = static_cast<int8_t>(horizontal);
    VertJustify = static_cast<int8_t>(vertical);
}

// [SECTION] Drawing

void DrawText(int16_t x, int16_t y, const PString& S, FontRec Font) {
    CheckPointerHidden("DrawText");
    const int W = Font.Width, H = Font.Height, n = S.Length();
    // An empty text, or a font without cells (the system fonts after
    // /SYSFONTS), draws nothing.
    if (n == 0 || W == 0 || H == 0 || !Font.Bitmap) return;
    // Justification in signed 16-bit arithmetic, division truncating.
    const int16_t e = static_cast<int16_t>(-(HorizJustify + 1));
    const int16_t f = static_cast<int16_t>(-(VertJustify + 1));
    const int16_t x0 =
        static_cast<int16_t>(x + static_cast<int16_t>(e * static_cast<int16_t>(W * n - 1)) / 2);
    const int16_t y0 = static_cast<int16_t>(y + static_cast<int16_t>(f * (H - 1)) / 2);
    // Offset of the first cell's top-left pixel.
    uint16_t p = static_cast<uint16_t>(y0 * BytesPerRow + x0);
    // Cell by cell; every pixel of the cell is written. The glyph's byte is
    // read once, before the pixels it gives are written.
    const uint8_t foreground = TextForeground, background = TextBackground;
    for (int i = 1; i <= n; ++i) {
        const uint32_t b = static_cast<uint32_t>(S[i]) * W * H;
        const uint8_t* q = Font.Bitmap + b / 8;
        uint8_t m = static_cast<uint8_t>(0x80 >> (b % 8));
        uint8_t bits = *q;
        for (int row = 0; row < H; ++row) {
            for (int col = 0; col < W; ++col) {
                if (m == 0) {  // the next byte of the glyph, once it is needed
                    m = 0x80;
                    bits = *++q;
                }
                vga::VideoByte(p++) = (bits & m) ? foreground : background;
                m >>= 1;
            }
            p = static_cast<uint16_t>(p + BytesPerRow - W);
        }
        p = static_cast<uint16_t>(p - (H * BytesPerRow - W));
    }
}

void GetRomFont(uint8_t selector, const uint8_t*& P) {
    P = vga::GetRomFont(selector);
}

}  // namespace gfx
