// The window's translation tables: SDL keys and typed text to BIOS keys,
// terminal bytes to BIOS keys, and where the picture sits in the window.
#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <sstream>

#include "platform/host/backends/backend.h"
#include "platform/host/display/display.h"
#include "platform/host/input/keys.h"
#include "platform/host/picture/picture.h"
#include "platform/pc/internal.h"

namespace {

using display::BiosKey;
using display::ModAlt;
using display::ModCtrl;
using display::ModNum;
using display::ModShift;

std::string Keys(const std::vector<BiosKey>& keys) {
    std::ostringstream o;
    for (const BiosKey& k : keys) o << (o.tellp() > 0 ? " " : "") << int(k.ch) << ',' << int(k.scan);
    return o.str();
}

TEST(DisplayKeys, WindowKeysBecomeBiosKeys) {
    struct Case {
        int32_t sym;
        uint16_t mods;
        bool gives;
        uint8_t ch, scan;
        bool swallow;
    } cases[] = {
        {SDLK_RETURN, 0, true, 13, 0x1C, false},
        {SDLK_KP_ENTER, ModNum, true, 13, 0x1C, false},
        {SDLK_ESCAPE, 0, true, 27, 0x01, false},
        {SDLK_BACKSPACE, 0, true, 8, 0x0E, false},
        {SDLK_TAB, 0, true, 9, 0x0F, false},
        {SDLK_TAB, ModShift, true, 0, 15, false},
        {SDLK_HOME, 0, true, 0, 71, false},
        {SDLK_UP, 0, true, 0, 72, false},
        {SDLK_LEFT, ModShift, true, 0, 75, false},
        {SDLK_RIGHT, 0, true, 0, 77, false},
        {SDLK_END, 0, true, 0, 79, false},
        {SDLK_DOWN, ModCtrl, true, 0, 80, false},
        {SDLK_INSERT, 0, true, 0, 82, false},
        {SDLK_DELETE, 0, true, 0, 83, false},
        {SDLK_PAGEUP, 0, true, 0, 73, false},
        {SDLK_PAGEDOWN, ModShift, true, 0, 81, false},
        {SDLK_HOME, ModCtrl, true, 0, 0x77, false},  // Ctrl+Home and Ctrl+End have codes of their own
        {SDLK_END, ModCtrl | ModShift, true, 0, 0x75, false},
        {SDLK_PAGEDOWN, ModCtrl, true, 0, 81, false},
        {SDLK_KP_9, 0, true, 0, 73, true},
        {SDLK_KP_3, 0, true, 0, 81, true},
        {SDLK_KP_8, 0, true, 0, 72, true},  // keypad without Num Lock: cursor keys
        {SDLK_KP_PERIOD, 0, true, 0, 83, true},
        {SDLK_KP_8, ModNum, false, 0, 0, false},  // with Num Lock the digit comes as text
        {'q', ModAlt, true, 0, 16, true},
        {'p', ModAlt, true, 0, 25, true},
        {'a', ModAlt | ModShift, true, 0, 30, true},
        {'l', ModAlt, true, 0, 38, true},
        {'z', ModAlt, true, 0, 44, true},
        {'m', ModAlt, true, 0, 50, true},
        {'1', ModAlt, true, 0, 120, true},
        {'0', ModAlt, true, 0, 129, true},
        {SDLK_MINUS, ModAlt, false, 0, 0, true},  // Alt with anything else types nothing
        {'a', 0, false, 0, 0, false},             // characters come as text
        {SDLK_SPACE, 0, false, 0, 0, false},
        {SDLK_F1, 0, false, 0, 0, false},
        {SDLK_LSHIFT, ModShift, false, 0, 0, false},
    };
    for (const Case& c : cases) {
        BiosKey k{99, 99};
        bool swallow = !c.swallow;
        bool gives = display::KeyFromSdl(c.sym, c.mods, k, swallow);
        EXPECT_EQ(gives, c.gives) << "sym " << c.sym << " mods " << c.mods;
        EXPECT_EQ(swallow, c.swallow) << "sym " << c.sym << " mods " << c.mods;
        if (gives && c.gives) {
            EXPECT_EQ(k.ch, c.ch) << "sym " << c.sym << " mods " << c.mods;
            EXPECT_EQ(k.scan, c.scan) << "sym " << c.sym << " mods " << c.mods;
        }
    }
}

TEST(DisplayKeys, TypedTextBecomesCodePage437Characters) {
    struct Case {
        const char* utf8;
        const char* keys;
    } cases[] = {
        {"a", "97,0"},
        {"A ~", "65,0 32,0 126,0"},
        {"\xC3\xA9\xC3\x9F", "130,0 225,0"},  // é ß
        {"\xE2\x96\x91", "176,0"},            // ░
        {"\xE2\x82\xAC", ""},                 // € has no code: skipped
        {"x\xFFy", "120,0 121,0"},            // a stray byte: skipped
        {"\t\x7F", ""},                       // control characters never come as text
        {"\xE2\x99\xAA", ""},                 // the glyph of 13 is not Enter
        {"\xE2\x86\x90\xE2\x97\x98", ""},     // nor are those of 27 (Esc) and 8 (Backspace)
        {"a\xE2\x98\xBA"
         "b",
         "97,0 98,0"},                            // the glyph of 1 goes, the text around it stays
        {"\xE2\x8C\x82\xC2\xA0", "127,0 255,0"},  // the glyphs of 127 and 255 are text
    };
    for (const Case& c : cases) EXPECT_EQ(Keys(display::KeysFromText(c.utf8)), c.keys) << "text: " << c.utf8;
}

// Every code page 437 glyph, typed as text in the window or at the terminal,
// gives its own code when that is 32 or more, and nothing below: codes 1 to
// 31 (Enter, Esc, Backspace, Tab and the rest) come only from key presses.
TEST(DisplayKeys, EveryGlyphTypesItsCodeAndNoneTypesAControlKey) {
    for (int c = 1; c < 256; ++c) {
        std::string utf8;
        cp437::AppendUtf8(utf8, static_cast<uint8_t>(c));
        std::string want = c >= 32 ? std::to_string(c) + ",0" : "";
        EXPECT_EQ(Keys(display::KeysFromText(utf8)), want) << "window text, code " << c;
        if (static_cast<uint8_t>(utf8[0]) >= 0x80) {  // plain ASCII bytes are the terminal's own keys
            EXPECT_EQ(Keys(display::KeysFromTerminal(utf8)), want) << "terminal text, code " << c;
        }
    }
}

TEST(DisplayKeys, TerminalBytesBecomeBiosKeys) {
    struct Case {
        const char* bytes;
        const char* keys;
    } cases[] = {
        {"\r", "13,28"},
        {"\n", "13,28"},
        {"\r\n", "13,28"},
        {"ab", "97,0 98,0"},
        {"\x7F\x08", "8,14 8,14"},
        {"\t", "9,15"},
        {"\x1B", "27,1"},
        {"\x1B\x1B", "27,1 27,1"},
        {"\x1B[A\x1B[B\x1B[C\x1B[D", "0,72 0,80 0,77 0,75"},
        {"\x1BOH\x1BOF", "0,71 0,79"},
        {"\x1B[1~\x1B[4~\x1B[2~\x1B[3~", "0,71 0,79 0,82 0,83"},
        {"\x1B[Z", "0,15"},
        {"\x1B[1;5C", "0,77"},   // Ctrl+Right: the cursor key
        {"\x1B[99~x", "120,0"},  // unknown sequence: dropped
        {"\x1B[12", ""},         // cut short: dropped
        {"\x1Br", "0,19"},       // ESC letter: Alt+letter
        {"\x1B!", "27,1 33,0"},
        {"\xC3\xA9", "130,0"},
        {"\x01\x03z", "122,0"},                  // other control bytes: dropped
        {"\xE2\x99\xAA\xE2\x86\x90x", "120,0"},  // the glyphs of 13 and 27 are no keys
        {"\r\xE2\x97\x98", "13,28"},             // Enter is the key; the glyph of 8 is nothing
    };
    for (const Case& c : cases)
        EXPECT_EQ(Keys(display::KeysFromTerminal(c.bytes)), c.keys)
            << "bytes: " << testing::PrintToString(c.bytes);
}

TEST(DisplayGeometry, PictureKeepsTheMonitorShapeCentred) {
    struct Case {
        int w, h;
        display::Rect r;
    } cases[] = {
        {960, 720, {0, 0, 960, 720}},  // the default window: scale 3
        {320, 240, {0, 0, 320, 240}},
        {1920, 1080, {240, 0, 1440, 1080}},  // wide: bars left and right
        {800, 1000, {0, 200, 800, 600}},     // tall: bars above and below
        {1001, 750, {0, 0, 1001, 750}},      // within a pixel of 4:3 fills the window
        {1, 1, {0, 0, 1, 0}},
        {0, 500, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        display::Rect r = display::LetterboxRect(c.w, c.h);
        EXPECT_TRUE(r.x == c.r.x && r.y == c.r.y && r.w == c.r.w && r.h == c.r.h)
            << c.w << "x" << c.h << " gave " << r.x << "," << r.y << " " << r.w << "x" << r.h;
    }
}

TEST(DisplayGeometry, WindowPointsMapToDriverUnits) {
    const display::Rect pic{240, 0, 1440, 1080};  // 1920 x 1080, full screen
    struct Case {
        int ax, ay, x640, y200;
    } cases[] = {
        {240, 0, 0, 0},       {244, 5, 0, 0},          // still inside the first pixel (4.5 x 5.4 each)
        {245, 6, 2, 1},       {1679, 1079, 638, 199},  // the last pixel
        {0, 500, 0, 92},                               // left of the picture: its left edge
        {1919, -5, 638, 0},                            // right and above: clamped
        {960, 540, 320, 100},                          // the centre
    };
    for (const Case& c : cases) {
        int x = -1, y = -1;
        display::AreaToDriver(pic, c.ax, c.ay, x, y);
        EXPECT_EQ(x, c.x640) << "at " << c.ax << "," << c.ay;
        EXPECT_EQ(y, c.y200) << "at " << c.ax << "," << c.ay;
    }
}

TEST(DisplayGeometry, EveryScreenPixelIsReachableAtTheDefaultScale) {
    const display::Rect pic = display::LetterboxRect(960, 720);
    std::vector<int> hitX(320), hitY(200);
    for (int ax = 0; ax < 960; ++ax) {
        int x = 0, y = 0;
        display::AreaToDriver(pic, ax, 0, x, y);
        ++hitX[x / 2];
    }
    for (int ay = 0; ay < 720; ++ay) {
        int x = 0, y = 0;
        display::AreaToDriver(pic, 0, ay, x, y);
        ++hitY[y];
    }
    for (int i = 0; i < 320; ++i) EXPECT_EQ(hitX[i], 3) << "column " << i;
    for (int i = 0; i < 200; ++i) EXPECT_TRUE(hitY[i] == 3 || hitY[i] == 4) << "row " << i << ": " << hitY[i];
}

TEST(DisplayColours, SixBitComponentsScaleRounded) {
    struct Case {
        uint8_t in, out;
    } cases[] = {{0, 0}, {1, 4}, {2, 8}, {31, 125}, {32, 130}, {42, 170}, {62, 251}, {63, 255}};
    for (const Case& c : cases) EXPECT_EQ(display::Dac6To8(c.in), c.out) << "component " << int(c.in);
}

}  // namespace
