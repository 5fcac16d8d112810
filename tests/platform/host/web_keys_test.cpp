// The browser's keys: KeyboardEvent names to BIOS keys, the same keys as the
// window gives for the same presses, and which presses the page keeps from
// the browser.
#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/host/backends/backend.h"
#include "platform/host/backends/web.h"
#include "platform/pc/internal.h"

namespace {

using display::BiosKey;
using display::ModAlt;
using display::ModCtrl;
using display::ModShift;

struct Press {
    const char* key;   // KeyboardEvent.key
    const char* code;  // KeyboardEvent.code
    uint16_t mods;
};

TEST(WebKeys, BrowserKeysBecomeBiosKeys) {
    struct Case {
        Press press;
        bool gives;
        uint8_t ch, scan;
    } cases[] = {
        {{"Enter", "Enter", 0}, true, 13, 0x1C},
        {{"Enter", "NumpadEnter", 0}, true, 13, 0x1C},
        {{"Escape", "Escape", 0}, true, 27, 0x01},
        {{"Backspace", "Backspace", 0}, true, 8, 0x0E},
        {{"Tab", "Tab", 0}, true, 9, 0x0F},
        {{"Tab", "Tab", ModShift}, true, 0, 15},
        {{"Home", "Numpad7", 0}, true, 0, 71},  // the keypad without Num Lock
        {{"ArrowUp", "ArrowUp", ModCtrl}, true, 0, 72},
        {{"PageUp", "PageUp", 0}, true, 0, 73},
        {{"ArrowLeft", "ArrowLeft", ModShift}, true, 0, 75},
        {{"ArrowRight", "ArrowRight", 0}, true, 0, 77},
        {{"End", "End", 0}, true, 0, 79},
        {{"ArrowDown", "ArrowDown", 0}, true, 0, 80},
        {{"PageDown", "PageDown", 0}, true, 0, 81},
        {{"Insert", "Insert", 0}, true, 0, 82},
        {{"Delete", "NumpadDecimal", 0}, true, 0, 83},
        {{"a", "KeyA", 0}, true, 'a', 0},
        {{"A", "KeyA", ModShift}, true, 'A', 0},
        {{" ", "Space", 0}, true, ' ', 0},
        {{"7", "Numpad7", 0}, true, '7', 0},  // with Num Lock the digit is typed
        {{"é", "KeyE", 0}, true, 0x82, 0},    // typed through code page 437
        {{"½", "Digit5", 0}, true, 0xAB, 0},
        {{"€", "KeyE", 0}, false, 0, 0},   // no code page 437 character
        {{"♪", "KeyX", 0}, false, 0, 0},   // code 13 of the code page: typing it never presses Enter
        {{"ab", "KeyA", 0}, false, 0, 0},  // not one character
        {{"m", "KeyM", ModAlt}, true, 0, 50},
        {{"M", "KeyM", ModAlt | ModShift}, true, 0, 50},
        {{"q", "KeyQ", ModAlt}, true, 0, 16},
        {{"1", "Digit1", ModAlt}, true, 0, 120},
        {{"0", "Digit0", ModAlt}, true, 0, 129},
        {{"µ", "KeyM", ModAlt}, true, 0, 50},   // a layout where Alt changes the character: the key's place
        {{"-", "Minus", ModAlt}, false, 0, 0},  // Alt with anything else gives nothing
        {{"c", "KeyC", ModCtrl}, false, 0, 0},  // Ctrl combinations give nothing
        {{"F1", "F1", 0}, false, 0, 0},
        {{"Shift", "ShiftLeft", ModShift}, false, 0, 0},
        {{"Dead", "BracketLeft", 0}, false, 0, 0},
        {{"", "", 0}, false, 0, 0},
    };
    for (const Case& c : cases) {
        BiosKey k{99, 99};
        bool gives = display::web::KeyFromBrowser(c.press.key, c.press.code, c.press.mods, k);
        EXPECT_EQ(gives, c.gives) << c.press.key << " " << c.press.code << " mods " << c.press.mods;
        if (gives && c.gives) {
            EXPECT_EQ(k.ch, c.ch) << c.press.key << " " << c.press.code;
            EXPECT_EQ(k.scan, c.scan) << c.press.key << " " << c.press.code;
        }
    }
}

// The same press in the window (an SDL key, or its text) and in the page
// gives the same BIOS key.
TEST(WebKeys, TheSameKeysAsTheWindow) {
    struct Case {
        Press press;
        int32_t sym;  // the window's key; 0: the press comes to the window as text
        uint16_t mods;
    } cases[] = {
        {{"Enter", "Enter", 0}, SDLK_RETURN, 0},
        {{"Escape", "Escape", 0}, SDLK_ESCAPE, 0},
        {{"Backspace", "Backspace", 0}, SDLK_BACKSPACE, 0},
        {{"Tab", "Tab", 0}, SDLK_TAB, 0},
        {{"Tab", "Tab", ModShift}, SDLK_TAB, ModShift},
        {{"Home", "Home", 0}, SDLK_HOME, 0},
        {{"ArrowUp", "ArrowUp", 0}, SDLK_UP, 0},
        {{"PageUp", "PageUp", 0}, SDLK_PAGEUP, 0},
        {{"ArrowLeft", "ArrowLeft", 0}, SDLK_LEFT, 0},
        {{"ArrowRight", "ArrowRight", 0}, SDLK_RIGHT, 0},
        {{"End", "End", 0}, SDLK_END, 0},
        {{"ArrowDown", "ArrowDown", 0}, SDLK_DOWN, 0},
        {{"PageDown", "PageDown", 0}, SDLK_PAGEDOWN, 0},
        {{"Insert", "Insert", 0}, SDLK_INSERT, 0},
        {{"Delete", "Delete", 0}, SDLK_DELETE, 0},
        {{"o", "KeyO", ModAlt}, 'o', ModAlt},
        {{"z", "KeyZ", ModAlt}, 'z', ModAlt},
        {{"5", "Digit5", ModAlt}, '5', ModAlt},
        {{"x", "KeyX", 0}, 0, 0},
        {{"Ü", "KeyU", ModShift}, 0, 0},
    };
    for (const Case& c : cases) {
        BiosKey web{}, win{};
        ASSERT_TRUE(display::web::KeyFromBrowser(c.press.key, c.press.code, c.press.mods, web))
            << c.press.key;
        if (c.sym != 0) {
            bool swallow = false;
            ASSERT_TRUE(display::KeyFromSdl(c.sym, c.mods, win, swallow)) << c.press.key;
        } else {
            std::vector<BiosKey> typed = display::KeysFromText(c.press.key);
            ASSERT_EQ(typed.size(), 1u) << c.press.key;
            win = typed[0];
        }
        EXPECT_EQ(web.ch, win.ch) << c.press.key << " " << c.press.code;
        EXPECT_EQ(web.scan, win.scan) << c.press.key << " " << c.press.code;
    }
}

// Kept from the browser: what gives a BIOS key (Tab would move the focus,
// the arrows and Space scroll, Backspace went back a page) and every Alt
// press (menus); the browser keeps F5, F12 and Ctrl combinations.
TEST(WebKeys, WhichPressesThePageKeepsFromTheBrowser) {
    struct Case {
        Press press;
        bool kept;
    } cases[] = {
        {{"Tab", "Tab", 0}, true},
        {{" ", "Space", 0}, true},
        {{"ArrowDown", "ArrowDown", 0}, true},
        {{"Backspace", "Backspace", 0}, true},
        {{"f", "KeyF", ModAlt}, true},
        {{"-", "Minus", ModAlt}, true},
        {{"Alt", "AltLeft", ModAlt}, true},
        {{"F5", "F5", 0}, false},
        {{"F12", "F12", 0}, false},
        {{"r", "KeyR", ModCtrl}, false},
        {{"€", "KeyE", 0}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(display::web::KeepFromBrowser(c.press.key, c.press.code, c.press.mods), c.kept)
            << c.press.key << " " << c.press.code << " mods " << c.press.mods;
}

// The page's main thread keeps a press when Alt is held or its key is on
// KeptKeys' list for Ctrl held or not: the same answer as KeepFromBrowser
// for every one-character key there is, with or without Shift or Ctrl,
// whatever the code, and for the named keys and longer names.
TEST(WebKeys, TheKeptListsGiveTheSameAnswers) {
    const std::vector<std::string> lists[2] = {display::web::KeptKeys(false), display::web::KeptKeys(true)};
    const std::set<std::string> kept[2] = {{lists[0].begin(), lists[0].end()},
                                           {lists[1].begin(), lists[1].end()}};
    for (int ctrl : {0, 1})
        EXPECT_EQ(kept[ctrl].size(), lists[ctrl].size()) << "a key listed twice, ctrl " << ctrl;
    auto check = [&](const std::string& key, const char* code) {
        for (uint16_t mods : {0, +ModShift, +ModCtrl, ModCtrl | ModShift, +ModAlt, ModAlt | ModCtrl}) {
            bool page = (mods & ModAlt) || kept[(mods & ModCtrl) ? 1 : 0].count(key) > 0;
            ASSERT_EQ(page, display::web::KeepFromBrowser(key, code, mods))
                << "\"" << key << "\" " << code << " mods " << mods;
        }
    };
    for (char32_t u = 1; u <= 0x10FFFF; ++u) {
        if (u >= 0xD800 && u <= 0xDFFF) continue;
        std::string key;
        cp437::AppendCodePoint(key, u);
        check(key, "KeyA");
    }
    for (const char* key :
         {"Enter",     "Escape",       "Backspace", "Tab",       "Home",     "ArrowUp", "PageUp",
          "ArrowLeft", "ArrowRight",   "End",       "ArrowDown", "PageDown", "Insert",  "Delete",
          "F1",        "F5",           "F12",       "Shift",     "Control",  "Alt",     "Meta",
          "Dead",      "Unidentified", "ab",        "",          "\xff"})
        for (const char* code : {"", "KeyM", "Digit1", "Numpad7", "Minus"}) check(key, code);
    EXPECT_TRUE(kept[0].count("Enter") && kept[1].count("Enter") && kept[0].count("\u00e9") &&
                kept[0].count(" "));
    EXPECT_FALSE(kept[1].count("c") || kept[0].count("\u20ac") || kept[0].count("F5"));
}

}  // namespace
