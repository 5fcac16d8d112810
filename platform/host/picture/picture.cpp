// The picture in the window: the window's size, the picture's place in it
// for either shape (and a point of that place in the mouse driver's units), and the scaling of the 320 x 200
// picture to that place, as sharp scalers do it: a whole scale first, then a linear finish to the window's
// size, so that no screen row or column is a whole window pixel wider than its neighbours and whole multiples
// stay exact. Pure functions; the window back end draws what they give. Last, what of the picture shown must
// be drawn anew, for the window and the page alike.
#include "platform/host/picture/picture.h"

#include <algorithm>
#include <cstring>

#include "platform/pc/vga.h"

namespace display {

namespace {

constexpr int ScreenW = vga::ScreenWidth, ScreenH = vga::ScreenHeight;

// a and b (0x00RRGGBB) mixed, share 256ths of b, each channel rounded.
uint32_t Mix(uint32_t a, uint32_t b, uint32_t share) {
    const uint32_t keep = 256 - share;
    uint32_t redBlue = ((a & 0xFF00FFu) * keep + (b & 0xFF00FFu) * share + 0x800080u) >> 8;
    uint32_t green = ((a & 0x00FF00u) * keep + (b & 0x00FF00u) * share + 0x008000u) >> 8;
    return (redBlue & 0xFF00FFu) | (green & 0x00FF00u);
}

}  // namespace

Changed ComparePictures(const uint8_t* now, const uint8_t* was) {
    Changed c{ScreenH, -1, ScreenW, -1};
    for (int row = 0; row < ScreenH; ++row) {
        const uint8_t* n = now + row * ScreenW;
        const uint8_t* w = was + row * ScreenW;
        if (std::memcmp(n, w, ScreenW) == 0) continue;
        c.first = std::min(c.first, row);
        c.last = row;
        int l = 0, r = ScreenW - 1;
        while (n[l] == w[l]) ++l;
        while (n[r] == w[r]) --r;
        c.left = std::min(c.left, l);
        c.right = std::max(c.right, r);
    }
    return c;
}

Changed TakeChange(ShownPicture& shown, bool all, bool& composed) {
    const bool segment = vga::TakeSegmentTouched();
    const mousedrv::PointerLook look = mousedrv::GetPointerLook();
    all = all || !shown.have || std::memcmp(vga::Dac, shown.dac, sizeof shown.dac) != 0;
    composed = all || segment || !(look == shown.look);
    if (!composed) return Changed{ScreenH, -1, ScreenW, -1};
    mousedrv::ComposePointer(vga::VideoMem, shown.composed);
    shown.look = look;
    const Changed c =
        all ? Changed{0, ScreenH - 1, 0, ScreenW - 1} : ComparePictures(shown.composed, shown.picture);
    if (c.first > c.last) return c;  // touched, but the same picture
    std::memcpy(shown.picture + c.first * ScreenW, shown.composed + c.first * ScreenW,
                static_cast<size_t>(c.last - c.first + 1) * ScreenW);
    std::memcpy(shown.dac, vga::Dac, sizeof shown.dac);
    shown.have = true;
    return c;
}

void ColoursOf(const uint8_t (&dac)[256][3], uint32_t* colour) {
    for (int i = 0; i < 256; ++i)
        colour[i] = uint32_t{Dac6To8(dac[i][0] & 63)} << 16 | uint32_t{Dac6To8(dac[i][1] & 63)} << 8 |
                    Dac6To8(dac[i][2] & 63);
}

void WindowSize(int scale, Aspect aspect, int& w, int& h) {
    w = ScreenW * scale;
    h = (aspect == Aspect::Square ? ScreenH : ScreenH * 6 / 5) * scale;
}

Rect PictureRect(int outW, int outH, Aspect aspect) {
    if (aspect == Aspect::Monitor) return LetterboxRect(outW, outH);
    if (outW <= 0 || outH <= 0) return {0, 0, 0, 0};
    int n = std::min(outW / ScreenW, outH / ScreenH);
    int w = n * ScreenW, h = n * ScreenH;
    if (n == 0) {  // smaller than the screen itself: the largest 16:10 rectangle
        w = outW;
        h = static_cast<int>(static_cast<int64_t>(outW) * ScreenH / ScreenW);
        if (h > outH) {
            h = outH;
            w = static_cast<int>(static_cast<int64_t>(outH) * ScreenW / ScreenH);
        }
    }
    return {(outW - w) / 2, (outH - h) / 2, w, h};
}

std::vector<Tap> ScaleTaps(int screen, int window) {
    std::vector<Tap> taps;
    if (screen <= 0 || window <= 0) return taps;
    taps.resize(static_cast<size_t>(window));
    const int64_t k = std::max(1, window / screen);  // the whole scale
    const int64_t scaled = k * screen;               // pixels after it
    for (int o = 0; o < window; ++o) {
        // Window pixel o's centre in the whole-scaled picture, in 256ths of
        // its pixels, less half a pixel: where linear sampling reads it.
        int64_t at = (2 * o + 1) * scaled * 128 / window - 128;
        at = std::clamp<int64_t>(at, 0, (scaled - 1) * 256);
        const int64_t whole = at >> 8;
        Tap& t = taps[static_cast<size_t>(o)];
        t.first = static_cast<uint16_t>(whole / k);
        t.second = static_cast<uint16_t>(std::min(whole + 1, scaled - 1) / k);
        t.share = t.second == t.first ? 0 : static_cast<uint16_t>(at & 255);
        if (t.share == 0) t.second = t.first;
    }
    return taps;
}

void ScaleRow(const uint8_t* picture, const uint32_t* colours, const Tap* columns, int count, Tap row,
              uint32_t* out) {
    const uint8_t* a = picture + row.first * ScreenW;
    const uint8_t* b = picture + row.second * ScreenW;
    for (int x = 0; x < count; ++x) {
        const Tap c = columns[x];
        uint32_t p = colours[a[c.first]];
        if (c.share) p = Mix(p, colours[a[c.second]], c.share);
        if (row.share) {
            uint32_t q = colours[b[c.first]];
            if (c.share) q = Mix(q, colours[b[c.second]], c.share);
            p = Mix(p, q, row.share);
        }
        out[x] = p;
    }
}

// [SECTION] Geometry

Rect LetterboxRect(int outW, int outH) {
    if (outW <= 0 || outH <= 0) return {0, 0, 0, 0};
    int w = outW, h = static_cast<int>(static_cast<int64_t>(outW) * 3 / 4);
    if (h > outH) {
        h = outH;
        w = static_cast<int>(static_cast<int64_t>(outH) * 4 / 3);
    }
    return {(outW - w) / 2, (outH - h) / 2, w, h};
}

void AreaToDriver(const Rect& picture, int ax, int ay, int& x640, int& y200) {
    if (picture.w <= 0 || picture.h <= 0) {
        x640 = 0;
        y200 = 0;
        return;
    }
    int64_t px = static_cast<int64_t>(ax - picture.x) * ScreenW / picture.w;
    int64_t py = static_cast<int64_t>(ay - picture.y) * ScreenH / picture.h;
    if (ax < picture.x) px = 0;
    if (ay < picture.y) py = 0;
    if (px > ScreenW - 1) px = ScreenW - 1;
    if (py > ScreenH - 1) py = ScreenH - 1;
    x640 = static_cast<int>(px) * 2;
    y200 = static_cast<int>(py);
}

}  // namespace display
