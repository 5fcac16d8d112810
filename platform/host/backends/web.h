// The browser build's display: the page (web.cpp), its build's back end with
// a picture (a table of entries of backend.h, as the window's), which hands
// the page the script's screenshots (png_web.cpp) and the dialog's answer;
// and its key translation (web_keys.cpp: pure, in every build, so that the
// native tests check it against the window's). Only the back ends (and
// their tests) include this header.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/backends/backend.h"

namespace display::web {

// A key press of the page as a BIOS key: key and code are the
// KeyboardEvent's key and code, mods the modifier bits of backend.h (Meta
// counts as Ctrl). The same keys as the window: Enter, Esc, Backspace, Tab,
// Shift-Tab, the cursor keys (the keypad's too, which the browser names so
// while Num Lock is off), Alt with a letter or digit, and typed characters
// (code page 437, 32 to 255). False when the press gives no BIOS key.
bool KeyFromBrowser(std::string_view key, std::string_view code, uint16_t mods, BiosKey& out);

// The page keeps a key press from the browser (which would scroll, move the
// focus or open a menu): every press that gives a BIOS key, and every press
// with Alt held, while the canvas has the focus.
bool KeepFromBrowser(std::string_view key, std::string_view code, uint16_t mods);

// The keys (KeyboardEvent.key) KeepFromBrowser keeps without Alt, with Ctrl
// held (ctrl) or not: the page's main thread decides from this list, as the
// press must be kept before the program, in its worker, sees it. With Alt
// every press is kept; the code and Shift change nothing else.
std::vector<std::string> KeptKeys(bool ctrl);

// The dialog's answer for the page: its DOS name and, when it names an
// existing file, that file's host path ("" otherwise). The page's entry
// for the answer (web.cpp, the browser build alone).
void ShowAnswer(const std::string& dosName, const std::string& hostPath);

}  // namespace display::web
