// Text read back from a picture by exact glyph matching.
#include "tests/support/screentext.h"

#include "platform/pc/vga.h"

namespace screentext {

namespace {

// Recognises text by comparing screen cells bit by bit with font glyphs. ReadCell and ReadCellOnBg
// differ only in the rule that calls a pixel set; both hand it to Match, which tries the codes in
// the order of CodeAt. The ReadText pair repeats that over a row of cells through ReadRun.
// FindText works the other way round: it knows the glyphs and looks for their position.
bool GlyphBit(const gfx::FontRec& font, int code, int row, int col) {
    // Glyphs are packed without padding between rows or characters. In a 5 x 7 font, code 65, row
    // 2, column 3 is bit 65 * 35 + 13 = 2288, the top bit of byte 286.
    uint32_t bit = static_cast<uint32_t>(code) * font.Width * font.Height + row * font.Width + col;
    return (font.Bitmap[bit / 8] >> (7 - bit % 8)) & 1;
}

// Match order: printable ASCII, then the upper half, then the control codes.
int CodeAt(int i) {
    // Indices 0 to 94 give codes 32 to 126, 95 to 223 give 127 to 255, and 224 to 255 give 0 to
    // 31.
    if (i < 95) return 32 + i;
    if (i < 95 + 129) return 127 + (i - 95);
    return i - (95 + 129);
}

template <class IsSet>
int Match(const uint8_t* screen, int x, int y, const gfx::FontRec& font, IsSet isSet) {
    if (!font.Bitmap || font.Width == 0 || font.Height == 0) return -1;
    // The cell must fit completely: at width 5, x = 315 is the last column allowed.
    if (x < 0 || y < 0 || x + font.Width > 320 || y + font.Height > 200) return -1;
    for (int i = 0; i < 256; ++i) {
        int code = CodeAt(i);
        bool same = true;
        for (int r = 0; r < font.Height && same; ++r)
            for (int c = 0; c < font.Width && same; ++c)
                same = GlyphBit(font, code, r, c) == isSet(screen[(y + r) * 320 + x + c]);
        // The first match wins, so the code order decides between identical glyphs.
        if (same) return code;
    }
    return -1;
}

template <class Reader>
std::string ReadRun(int x, int n, const gfx::FontRec& font, Reader read) {
    std::string s;
    for (int i = 0; i < n; ++i) {
        int c = read(x + i * font.Width);
        // A '?' in the result can be an unreadable cell or a real question mark.
        s += c < 0 ? '?' : static_cast<char>(c);
    }
    return s;
}

}  // namespace

const uint8_t* Screen() {
    return vga::VideoMem;
}

int ReadCell(const uint8_t* screen, int x, int y, const gfx::FontRec& font, uint8_t fg) {
    // Any colour other than fg counts as clear, so the background may be mixed.
    return Match(screen, x, y, font, [fg](uint8_t p) { return p == fg; });
}

int ReadCellOnBg(const uint8_t* screen, int x, int y, const gfx::FontRec& font, uint8_t bg) {
    return Match(screen, x, y, font, [bg](uint8_t p) { return p != bg; });
}

std::string ReadText(const uint8_t* screen, int x, int y, int n, const gfx::FontRec& font, uint8_t fg) {
    return ReadRun(x, n, font, [&](int cx) { return ReadCell(screen, cx, y, font, fg); });
}

std::string ReadTextOnBg(const uint8_t* screen, int x, int y, int n, const gfx::FontRec& font, uint8_t bg) {
    return ReadRun(x, n, font, [&](int cx) { return ReadCellOnBg(screen, cx, y, font, bg); });
}

bool FindText(const uint8_t* screen, const std::string& text, const gfx::FontRec& font, uint8_t fg,
              uint8_t bg, int& x, int& y) {
    int w = static_cast<int>(text.size()) * font.Width;
    // Scans rows from the top and each from the left, so the topmost match is returned first. Text
    // wider than 320 pixels is not found, and x and y stay unchanged without a match.
    for (int ty = 0; ty + font.Height <= 200; ++ty) {
        for (int tx = 0; tx + w <= 320; ++tx) {
            bool ok = true;
            for (size_t i = 0; i < text.size() && ok; ++i) {
                int cx = tx + static_cast<int>(i) * font.Width;
                // Every pixel of the cell is fg or bg, and the glyph is the one asked for.
                for (int r = 0; r < font.Height && ok; ++r)
                    for (int c = 0; c < font.Width && ok; ++c) {
                        uint8_t p = screen[(ty + r) * 320 + cx + c];
                        // The cast keeps codes above 127 positive where char is signed; a negative
                        // code would index outside the font.
                        bool set = GlyphBit(font, static_cast<uint8_t>(text[i]), r, c);
                        ok = p == (set ? fg : bg);
                    }
            }
            if (ok) {
                x = tx;
                y = ty;
                return true;
            }
        }
    }
    return false;
}

}  // namespace screentext
