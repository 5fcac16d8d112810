// The picture in the window, without a window: its size and place for both
// shapes, and the sharp scaling (a whole scale, then a linear finish): whole
// multiples give exact blocks, other sizes give every screen row and
// column the same weight to within a fraction of a window pixel, and a
// blend only ever mixes two neighbours.
#include "platform/host/picture/picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/backends/backend.h"
#include "platform/host/input/input.h"

namespace {

using display::Aspect;
using display::Tap;

std::string Axis(int screen, int window) {
    return std::to_string(screen) + " to " + std::to_string(window);
}

TEST(Picture, WindowSizesAndPlacesForBothShapes) {
    struct Size {
        int scale;
        Aspect aspect;
        int w, h;
    };
    for (const Size& c : {Size{3, Aspect::Monitor, 960, 720}, Size{3, Aspect::Square, 960, 600},
                          Size{5, Aspect::Monitor, 1600, 1200}, Size{1, Aspect::Square, 320, 200}}) {
        int w = 0, h = 0;
        display::WindowSize(c.scale, c.aspect, w, h);
        EXPECT_EQ(w, c.w) << c.scale;
        EXPECT_EQ(h, c.h) << c.scale;
    }
    struct Place {
        int outW, outH;
        display::Rect want;
    };
    const Place square[] = {
        {960, 600, {0, 0, 960, 600}},
        {1000, 700, {20, 50, 960, 600}},      // three times, centred
        {1920, 1080, {160, 40, 1600, 1000}},  // five times
        {639, 2000, {159, 900, 320, 200}},    // once
        {160, 400, {0, 150, 160, 100}},       // not even once: the largest 16:10 rectangle
        {0, 100, {0, 0, 0, 0}},
    };
    for (const Place& c : square) {
        display::Rect r = display::PictureRect(c.outW, c.outH, Aspect::Square);
        EXPECT_EQ((std::vector<int>{r.x, r.y, r.w, r.h}),
                  (std::vector<int>{c.want.x, c.want.y, c.want.w, c.want.h}))
            << c.outW << "x" << c.outH;
    }
    for (auto [w, h] : {std::pair{960, 720}, std::pair{1000, 600}, std::pair{700, 700}}) {
        display::Rect a = display::PictureRect(w, h, Aspect::Monitor), b = display::LetterboxRect(w, h);
        EXPECT_EQ((std::vector<int>{a.x, a.y, a.w, a.h}), (std::vector<int>{b.x, b.y, b.w, b.h}));
    }
}

// A whole multiple (square pixels at any scale; 4:3 at scale 5, blocks of
// 5 x 6) is exact: window pixel o shows screen pixel o / k, unmixed.
TEST(Picture, WholeMultiplesAreExactBlocks) {
    for (auto [screen, window] : {std::pair{320, 960}, std::pair{200, 600}, std::pair{320, 1600},
                                  std::pair{200, 1200}, std::pair{320, 320}, std::pair{200, 2000}}) {
        std::vector<Tap> taps = display::ScaleTaps(screen, window);
        ASSERT_EQ(taps.size(), static_cast<size_t>(window));
        const int k = window / screen;
        int wrong = 0;
        for (int o = 0; o < window; ++o) {
            const Tap t = taps[static_cast<size_t>(o)];
            if ((t.first != o / k || t.share != 0) && ++wrong <= 3)
                ADD_FAILURE() << Axis(screen, window) << ": window pixel " << o << " shows " << t.first
                              << " with " << t.share << "/256 of " << t.second;
        }
        EXPECT_EQ(wrong, 0) << Axis(screen, window);
    }
}

// Elsewhere every screen pixel weighs the same to within a fraction of a
// window pixel (nearest neighbour makes some a whole pixel taller: at
// 720 rows, 3 or 4 for each 3.6), keeps at least k - 1 whole window pixels
// of its own (it stays sharp), and a blend mixes only a pixel and the next.
TEST(Picture, OtherSizesGiveEveryScreenPixelTheSameWeight) {
    for (auto [screen, window] : {std::pair{200, 720}, std::pair{200, 480}, std::pair{200, 525},
                                  std::pair{320, 700}, std::pair{320, 1000}, std::pair{200, 240},
                                  std::pair{200, 1000 * 3 / 4}, std::pair{320, 1366}, std::pair{200, 1080}}) {
        std::vector<Tap> taps = display::ScaleTaps(screen, window);
        ASSERT_EQ(taps.size(), static_cast<size_t>(window));
        std::vector<double> weight(static_cast<size_t>(screen));
        std::vector<int> whole(static_cast<size_t>(screen));
        int previous = 0;
        for (const Tap& t : taps) {
            ASSERT_LT(t.first, screen) << Axis(screen, window);
            ASSERT_TRUE(t.second == t.first || (t.second == t.first + 1 && t.share > 0 && t.share < 256))
                << Axis(screen, window) << ": " << t.first << ", " << t.second << ", " << t.share;
            ASSERT_GE(t.first, previous) << Axis(screen, window) << ": the taps go back";
            previous = t.first;
            weight[t.first] += (256 - t.share) / 256.0;
            weight[t.second] += t.share / 256.0;
            if (t.share == 0) ++whole[t.first];
        }
        EXPECT_EQ(taps.front().first, 0) << Axis(screen, window);
        EXPECT_EQ(taps.back().first + (taps.back().share ? 1 : 0), screen - 1) << Axis(screen, window);
        const double ideal = static_cast<double>(window) / screen;
        const auto [least, most] = std::minmax_element(weight.begin(), weight.end());
        EXPECT_LT(*most - *least, 0.5) << Axis(screen, window);
        EXPECT_LT(*most - ideal, 0.5) << Axis(screen, window);
        EXPECT_LT(ideal - *least, 0.5) << Axis(screen, window);
        const int k = std::max(1, window / screen);
        EXPECT_GE(*std::min_element(whole.begin(), whole.end()), k - 1) << Axis(screen, window);
        // From scale 3 on, the centre of every screen pixel shows it unmixed:
        // a picture sampled there gives back the screen exactly.
        if (k >= 3)
            for (int p = 0; p < screen; ++p) {
                const Tap t = taps[static_cast<size_t>((2 * p + 1) * window / (2 * screen))];
                EXPECT_TRUE(t.first == p && t.share == 0) << Axis(screen, window) << ": centre of " << p;
            }
    }
}

// A row through the taps: exact colours where a tap has no share, the
// rounded mix of neighbours where it has, across and down.
TEST(Picture, ARowMixesOnlyNeighbouringColours) {
    std::vector<uint8_t> picture(320 * 200, 0);
    for (int x = 0; x < 320; ++x) {
        picture[static_cast<size_t>(x)] = static_cast<uint8_t>(x & 1);  // row 0: 0 1 0 1 ...
        picture[static_cast<size_t>(320 + x)] = 2;                      // row 1: all 2
    }
    uint32_t colours[256] = {};
    colours[0] = 0x000000;
    colours[1] = 0xFFFFFF;
    colours[2] = 0x204060;
    std::vector<Tap> columns = {{0, 0, 0}, {1, 1, 0}, {0, 1, 128}, {0, 1, 64}};
    uint32_t out[4];
    display::ScaleRow(picture.data(), colours, columns.data(), 4, {0, 0, 0}, out);
    EXPECT_EQ(out[0], 0x000000u);
    EXPECT_EQ(out[1], 0xFFFFFFu);
    EXPECT_EQ(out[2], 0x808080u);  // half of 255, rounded
    EXPECT_EQ(out[3], 0x404040u);  // a quarter
    display::ScaleRow(picture.data(), colours, columns.data(), 4, {0, 1, 128}, out);
    EXPECT_EQ(out[0], 0x102030u);  // black and 20 40 60, half each
    EXPECT_EQ(out[1], 0x90A0B0u);  // white and 20 40 60
    display::ScaleRow(picture.data(), colours, columns.data(), 4, {1, 1, 0}, out);
    for (uint32_t c : out) EXPECT_EQ(c, 0x204060u);
}

// The comparison that the window and the page share: the rows and columns
// that differ, at the screen's corners and edges too, and none for the same
// picture.
TEST(Picture, ComparisonFindsTheChangedRectangle) {
    struct Case {
        std::vector<std::pair<int, int>> changed;  // x, y of each changed pixel
        display::Changed want;
    };
    const Case cases[] = {
        {{}, {200, -1, 320, -1}},
        {{{0, 0}}, {0, 0, 0, 0}},
        {{{319, 199}}, {199, 199, 319, 319}},
        {{{5, 7}, {300, 7}}, {7, 7, 5, 300}},
        {{{10, 3}, {2, 150}, {40, 90}}, {3, 150, 2, 40}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> was(320 * 200, 9), now = was;
        for (auto [x, y] : c.changed) now[static_cast<size_t>(y * 320 + x)] = 10;
        display::Changed got = display::ComparePictures(now.data(), was.data());
        EXPECT_EQ(got.first, c.want.first);
        EXPECT_EQ(got.last, c.want.last);
        EXPECT_EQ(got.left, c.want.left);
        EXPECT_EQ(got.right, c.want.right);
    }
}

// The colours of a picture, by the one 6-to-8-bit rule, and the button and
// modifier maps that the window and the page share.
TEST(Picture, ColoursAndHostMapsAreTheOneRule) {
    uint8_t dac[256][3] = {};
    dac[1][0] = 63;
    dac[2][1] = 32;
    dac[3][2] = 1;
    dac[4][0] = 0x7F;  // bits above the 6 of a register are ignored
    uint32_t colour[256];
    display::ColoursOf(dac, colour);
    EXPECT_EQ(colour[0], 0x000000u);
    EXPECT_EQ(colour[1], 0xFF0000u);
    EXPECT_EQ(colour[2], uint32_t{display::Dac6To8(32)} << 8);
    EXPECT_EQ(colour[3], uint32_t{display::Dac6To8(1)});
    EXPECT_EQ(colour[4], 0xFF0000u);
    const int places[][2] = {{0, 0}, {1, 2}, {2, 1}, {3, -1}, {-1, -1}};
    for (const auto& p : places) EXPECT_EQ(display::ButtonAtPlace(p[0]), p[1]) << p[0];
    EXPECT_EQ(display::ModsOf(false, false, false, false), 0);
    EXPECT_EQ(display::ModsOf(true, true, true, true),
              display::ModShift | display::ModCtrl | display::ModAlt | display::ModNum);
    EXPECT_EQ(display::ModsOf(false, true, false, false), display::ModCtrl);
}

}  // namespace
