// The browser back end: the picture in the page's canvas, the page's mouse
// and keys, screenshots and the answer handed to the page (web.cpp,
// png_web.cpp: only in the browser build); and its key translation
// (web_keys.cpp: pure, in every build, so the native tests check it).
// Only the platform layer includes this header.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/host/display.h"

namespace display::web {

// A key press of the page as a BIOS key: key and code are the
// KeyboardEvent's key and code, mods the modifier bits of display.h (Meta
// counts as Ctrl). The same keys as the window: Enter, Esc, Backspace, Tab,
// Shift-Tab, the cursor keys (the keypad's too, which the browser names so
// while Num Lock is off), Alt with a letter or digit, and typed characters
// (code page 437, 32 to 255). False when the press gives no BIOS key.
bool KeyFromBrowser(std::string_view key, std::string_view code, uint16_t mods, BiosKey& out);

// The page keeps a key press from the browser (which would scroll, move the
// focus or open a menu): every press that gives a BIOS key, and every press
// with Alt held, while the canvas has the focus.
bool KeepFromBrowser(std::string_view key, std::string_view code, uint16_t mods);

#ifdef __EMSCRIPTEN__
// A headless frame has passed: now and then (every 20 ms of real time) the
// picture goes to the canvas and the browser runs, so that the page stays
// alive while a script plays on the virtual clock.
void ScriptFrame();
// The dialog's answer for the page: its DOS name and, when it names an
// existing file, that file's host path ("" otherwise).
void ShowAnswer(const std::string& dosName, const std::string& hostPath);
#endif

}  // namespace display::web
