// The graphics layer: mode switching and the frame buffer's primitives, the
// bitmap fonts and text, capture and restore of screen rectangles, the heap
// policy with the fatal reports, and the layer's start-up with its options
// and machine checks. Every screen access goes through a 16-bit offset into
// the VGA segment (platform/pc/vga.h), so nothing drawn can leave it. This
// header is what the layers above use; gfx/local.h holds what the layer's
// own files share.
#pragma once

#include <cstdint>

#include "platform/pc/pstring.h"

namespace gfx {

// [SECTION] Types

// A colour register value, full 8-bit scale per component.
struct RgbColor {
    uint8_t Red = 0;
    uint8_t Green = 0;
    uint8_t Blue = 0;
};

// A bitmap font: 256 glyphs of Width x Height pixels as one bit stream,
// most significant bit first, rows and glyphs unpadded (Width*Height*32
// bytes). Bitmap is null when no font is held; it is a heap block when
// LoadFont filled the record, and BIOS memory for the system fonts.
struct FontRec {
    uint8_t Width = 0;                // cell width in pixels
    uint8_t Height = 0;               // cell height in pixels
    const uint8_t* Bitmap = nullptr;  // Width*Height*32 bytes, or null
};

// A captured screen rectangle: one heap block of Width*Height + 4 bytes,
// the two 16-bit sizes (low byte first) followed by the rows, top first.
struct ImageBlock {
    uint16_t Width;   // pixels a row
    uint16_t Height;  // rows
    uint8_t* Pixels() { return reinterpret_cast<uint8_t*>(this) + 4; }
    const uint8_t* Pixels() const { return reinterpret_cast<const uint8_t*>(this) + 4; }
};
static_assert(sizeof(ImageBlock) == 4, "the pixels follow the two sizes");

// The standard colours: palette indices 0..15 as mode 13h sets them up,
// the sixteen colours of the text screen.
constexpr uint8_t Black = 0;
constexpr uint8_t Blue = 1;
constexpr uint8_t Green = 2;
constexpr uint8_t Cyan = 3;
constexpr uint8_t Red = 4;
constexpr uint8_t Magenta = 5;
constexpr uint8_t Brown = 6;
constexpr uint8_t LightGray = 7;
constexpr uint8_t DarkGray = 8;
constexpr uint8_t LightBlue = 9;
constexpr uint8_t LightGreen = 10;
constexpr uint8_t LightCyan = 11;
constexpr uint8_t LightRed = 12;
constexpr uint8_t LightMagenta = 13;
constexpr uint8_t Yellow = 14;
constexpr uint8_t White = 15;

// A text-screen attribute of two standard colours: the foreground in the low
// four bits, the background in the high four.
constexpr uint8_t MakeTextAttr(uint8_t foreground, uint8_t background) {
    return static_cast<uint8_t>(background << 4 | foreground);
}

constexpr int16_t MaxX = 319;  // last visible column
constexpr int16_t MaxY = 199;  // last visible row
constexpr uint16_t BytesPerRow = 320;

// [SECTION] State
//
// Each variable of the layer is declared once, here or in gfx/local.h, with
// its meaning; the file that owns it defines it.

extern uint8_t TextForeground;  // colour of set glyph pixels (default White)
extern uint8_t TextBackground;  // colour of clear glyph pixels (default Black)
extern int8_t HorizJustify;     // -1 left, 0 centre, 1 right (default -1)
extern int8_t VertJustify;      // -1 top, 0 centre, 1 bottom (default -1)
extern FontRec SysFont8x8;      // BIOS 8x8 table (3), or empty with /SYSFONTS
extern FontRec SysFont8x14;     // BIOS 8x14 table (2), or empty
extern FontRec SysFont8x16;     // BIOS 8x16 table (6), or empty

// [SECTION] Screen mode and drawing primitives (screen.cpp)

void SetGraphicsMode();  // mode 13h, screen cleared to Black
void SetTextMode();      // mode 3, 80 x 25 colour text
uint8_t GetVideoMode();  // the BIOS video-mode byte
void WaitRetrace();      // returns at the start of the next retrace
void SetDacColor(uint8_t index, RgbColor colour);

// Lines take the two ends of the run first, the fixed coordinate third.
// The unclipped forms trust the caller (off-screen values wrap inside the
// segment); the Clip forms order and clip.
void HLine(int16_t x1, int16_t x2, int16_t y, uint8_t colour);
void HLineXor(int16_t x1, int16_t x2, int16_t y, uint8_t colour);
void HLineClip(int16_t x1, int16_t x2, int16_t y, uint8_t colour);
void VLine(int16_t y1, int16_t y2, int16_t x, uint8_t colour);
void VLineClip(int16_t y1, int16_t y2, int16_t x, uint8_t colour);
void FrameRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour);
void FrameRectClip(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour);
void FillBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour);
// A random 16 x 16 tile of colours base .. base+range-1, repeated over the
// rectangle (corners in any order, no clipping).
void PaintTexture(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t base, uint8_t range);

// The program's pseudo-random generator.
void Randomize();                 // seeds RandSeed from the DOS time of day
uint16_t Random(uint16_t range);  // uniform in 0..range-1; 0 for range 0

// [SECTION] Bitmap font (font.cpp)

// Loads a raw font file of exactly W*H*32 bytes; every failure ends the
// program with its report. Font must hold no bitmap.
void LoadFont(const PString& FileName, uint8_t W, uint8_t H, FontRec& Font);
// Releases the bitmap and empties the record; an empty record is fatal.
void DisposeFont(FontRec& Font);
void SetTextColors(uint8_t foreground, uint8_t background);
// The bytes are taken as signed: 255 is -1.
void SetTextJustify(uint8_t horizontal, uint8_t vertical);

// The text colours and justification as a value, for routines that draw text:
// they save it on entry and put it back on exit.
struct TextState {
    uint8_t Foreground, Background;
    int8_t Horiz, Vert;
};
inline TextState SaveTextState() {
    return {TextForeground, TextBackground, HorizJustify, VertJustify};
}
inline void RestoreTextState(const TextState& s) {
    SetTextColors(s.Foreground, s.Background);
    SetTextJustify(static_cast<uint8_t>(s.Horiz), static_cast<uint8_t>(s.Vert));
}
// Draws S in fixed cells with the current colours and justification.
void DrawText(int16_t x, int16_t y, const PString& S, FontRec Font);
// Video BIOS character table: 6 = 8x16, 2 = 8x14, 3 = 8x8.
void GetRomFont(uint8_t selector, const uint8_t*& P);

// [SECTION] Image capture and restore (image.cpp)

// Bytes of the block that GetImage makes for the rectangle (corners in any order).
uint32_t ImageSize(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// Image must be null on entry; stays null when the heap cannot give the block.
void GetImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, ImageBlock*& Image);
void PutImage(int16_t x, int16_t y, const ImageBlock* Image);
// Releases the block and sets Image to null; a null Image is fatal.
void DisposeImage(ImageBlock*& Image);

// [SECTION] Start-up options and hardware checks (startup.cpp)

// The termination hook and heap policy, the system fonts, the text
// defaults, and the machine checks that the command line does not switch off.
void GraphicsInit();

}  // namespace gfx
