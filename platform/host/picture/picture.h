// The picture of the 320 x 200 screen on the host: its shape in a window,
// its place in a drawable area, its scaling, and the one rule from the
// colour registers' 6 bits to 8, and what of the picture shown must be drawn
// anew. Pure functions, but for that last one. Only the host's rooms
// (and their tests) include this header.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/pc/host_side.h"
#include "platform/pc/vga.h"

namespace display {

// The picture's shape in the window: a VGA monitor's 4:3 (each screen pixel
// 1 wide and 1.2 high), or square pixels, each an exact N x N block.
enum class Aspect : uint8_t { Monitor, Square };

// One colour register component, 6 bits to 8: v * 255 / 63, rounded. The
// window, the page and both kinds of screenshot use this one rule.
constexpr uint8_t Dac6To8(uint8_t v) {
    return static_cast<uint8_t>((v * 255 + 31) / 63);
}

// The rows first..last and the columns left..right of the screen where two
// pictures of palette indices (320 x 200) differ; first > last when none do.
struct Changed {
    int first, last, left, right;
};
Changed ComparePictures(const uint8_t* now, const uint8_t* was);

// The picture a back end shows (the window's, the page's): the frame buffer
// with the pointer composed over it, in palette indices, and the colour
// registers and the pointer's look it was made of.
struct ShownPicture {
    bool have = false;  // picture, dac and look hold what is shown
    uint8_t picture[vga::ScreenBytes];
    uint8_t dac[256][3];
    mousedrv::PointerLook look{};
    uint8_t composed[vga::ScreenBytes];  // the screen now, while it is compared
};
// What of the screen a back end must draw anew: the rows first..last and
// columns left..right that differ from the picture shown, or all of it
// (when all, after a change of the colour registers, and while nothing is
// shown yet); shown then holds the screen as it is. first > last when
// nothing differs. While nothing the picture is made of changed since the
// last call (the segment untouched, the same registers and pointer),
// nothing is composed or compared, and composed is false.
Changed TakeChange(ShownPicture& shown, bool all, bool& composed);
// The colour registers as 0x00RRGGBB by index, by the one rule (Dac6To8):
// the colours that the window and the page convert a picture through.
void ColoursOf(const uint8_t (&dac)[256][3], uint32_t* colour);

struct Rect {
    int x, y, w, h;
};
// The picture's place in a drawable area of outW x outH pixels: the largest
// rectangle of the VGA monitor's 4:3 shape, centred (letterboxed).
Rect LetterboxRect(int outW, int outH);
// A point of the drawable area to driver units: x 0..638 (screen pixel x 2),
// y 0..199; points outside the picture go to its nearest edge.
void AreaToDriver(const Rect& picture, int ax, int ay, int& x640, int& y200);

// The window's size at --scale N: N times 320 x 240 (4:3) or 320 x 200.
void WindowSize(int scale, Aspect aspect, int& w, int& h);
// The picture's place in a drawable area of outW x outH pixels, centred:
// 4:3, the largest rectangle of that shape (LetterboxRect); square, the
// largest whole multiple of 320 x 200 that fits (where not even one does,
// the largest 16:10 rectangle).
Rect PictureRect(int outW, int outH, Aspect aspect);

// One window column (or row) of the scaled picture: the screen column (row)
// it shows, and where it falls between two, the next one and its share in
// 256ths (0: the first alone).
struct Tap {
    uint16_t first, second;
    uint16_t share;  // 0..255
};
// The taps of one axis, screen pixels to window pixels as sharp scalers do:
// first a whole scale k (the largest that fits, at least 1), each screen
// pixel k window pixels, then a linear finish from those k * screen pixels
// to the window's own. Where window is a whole multiple of screen, every
// pixel is an exact block and no tap has a share; otherwise each screen
// pixel keeps k - 1 or k whole window pixels, with one or two blended
// between it and the next.
std::vector<Tap> ScaleTaps(int screen, int window);
// Window pixels of one row of the picture as 0x00RRGGBB, one for each of
// count column taps: the palette indices of the 320 x 200 picture through
// colours (0x00RRGGBB by index), for the screen rows of row.
void ScaleRow(const uint8_t* picture, const uint32_t* colours, const Tap* columns, int count, Tap row,
              uint32_t* out);

}  // namespace display
