// Reads text back from a 320 x 200 picture of palette indices, cell by cell,
// by matching each cell against the glyphs of a font. Works on the live
// frame buffer or on the pixels of a screenshot.
#pragma once

#include <cstdint>
#include <string>

#include "gfx/gfx.h"

namespace screentext {

// The live picture: the first 64,000 bytes of the VGA segment.
const uint8_t* Screen();

// The code whose glyph matches the cell with its top-left pixel at (x, y):
// a pixel is set where it has colour fg. Printable ASCII is preferred among
// glyphs that look the same (a blank cell reads as a space); -1 when no
// glyph matches or the cell leaves the screen.
int ReadCell(const uint8_t* screen, int x, int y, const gfx::FontRec& font, uint8_t fg);
// The same, a pixel being set wherever it is not the colour bg (for text in
// several colours on one background, such as a caption with its hot key).
int ReadCellOnBg(const uint8_t* screen, int x, int y, const gfx::FontRec& font, uint8_t bg);

// n cells from (x, y) to the right, cells font.Width apart; an unreadable
// cell reads as '?'.
std::string ReadText(const uint8_t* screen, int x, int y, int n, const gfx::FontRec& font, uint8_t fg);
std::string ReadTextOnBg(const uint8_t* screen, int x, int y, int n, const gfx::FontRec& font, uint8_t bg);

// Searches the screen for text drawn in colour fg on colour bg, cells at any
// pixel position; returns true and its top-left corner when found.
bool FindText(const uint8_t* screen, const std::string& text, const gfx::FontRec& font, uint8_t fg,
              uint8_t bg, int& x, int& y);

}  // namespace screentext
