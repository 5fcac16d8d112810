// The fatal "GUI Unit Error:" report: a framed box over the shaded picture
// in the 320 x 200 mode (8 x 16 system font), or a box of line-drawing
// characters on the text screen in any other mode. It waits a second,
// discards waiting keys, waits for Enter and ends the program with code 1.
// Relies on gfx, the mouse layer, the BIOS keyboard and pause, the console.

#include "gfx/gfx.h"
#include "gui/gui.h"
#include "gui/internal.h"
#include "mouse/mouse.h"
#include "platform/pc/bios.h"
#include "platform/pc/console.h"
#include "platform/pc/system.h"
#include "platform/pc/vga.h"

namespace gui {

namespace {

// Colour registers 0..15 as the report loads them.
constexpr gfx::RgbColor StandardColors[16] = {
    {0, 0, 0},     {0, 0, 168},     {0, 168, 0},    {0, 168, 168},   {168, 0, 0},   {168, 0, 168},
    {168, 84, 0},  {168, 168, 168}, {84, 84, 84},   {84, 84, 252},   {84, 252, 84}, {84, 252, 252},
    {252, 84, 84}, {252, 84, 252},  {252, 252, 84}, {252, 252, 252},
};

constexpr uint8_t CR = 13;
constexpr uint8_t ReportAttr = gfx::MakeTextAttr(gfx::Yellow, gfx::Red);  // the text screen's box
constexpr uint8_t NormalAttr = gfx::MakeTextAttr(gfx::LightGray, gfx::Black);
constexpr int GraphicsMaxLines = 12;
constexpr int GraphicsMaxCols = 39;

// Code page 437 frame characters.
constexpr uint8_t BoxTopLeft = 201, BoxTopRight = 187, BoxBottomLeft = 200, BoxBottomRight = 188;
constexpr uint8_t BoxHoriz = 205, BoxVert = 179;

void WriteByte(uint8_t c) {
    PStr<1> s;
    s.Append(c);
    con::Write(s);
}

void WriteEdge(uint8_t left, uint8_t right, int len) {
    WriteByte(' ');
    WriteByte(left);
    for (int i = 0; i < len; ++i) WriteByte(BoxHoriz);
    WriteByte(right);
    WriteByte(' ');
    con::WriteLn();
}

}  // namespace

// [SECTION] Shading and the message's shape

void ShadeScreen() {
    for (int y = 0; y < 200; y += 2) {
        for (int x = 0; x < 320; x += 2) vga::VideoByte(static_cast<uint16_t>(y * 320 + x)) = 0;
        for (int x = 1; x < 320; x += 2) vga::VideoByte(static_cast<uint16_t>((y + 1) * 320 + x)) = 0;
    }
}

ErrorBoxShape ShapeErrorMessage(const PString& msg) {
    // Every line ends in a carriage return.
    ErrorBoxShape box{msg, 0, 0};
    PString& m = box.Msg;
    if (m.Empty() || m[m.Length()] != CR) {
        if (m.Length() < 255)
            m.Append(CR);
        else
            m[255] = CR;
    }
    // Count the lines and find the longest.
    int len = 0;
    for (int i = 1; i <= m.Length(); ++i) {
        if (m[i] == CR) {
            ++box.Lines;
            if (len > box.MaxLen) box.MaxLen = static_cast<uint8_t>(len);
            len = 0;
        } else {
            ++len;
        }
    }
    return box;
}

// [SECTION] The two boxes

void DrawGraphicsErrorBox(const ErrorBoxShape& box) {
    // Standard colours over a shaded picture.
    mouse::MouseHide();
    gfx::WaitRetrace();
    for (int i = 0; i < 16; ++i) gfx::SetDacColor(static_cast<uint8_t>(i), StandardColors[i]);
    ShadeScreen();
    // Four outlines and an inside of MaxLen x 8 by Lines x 16 pixels.
    int lines = box.Lines < GraphicsMaxLines ? box.Lines : GraphicsMaxLines;
    int maxLen = box.MaxLen < GraphicsMaxCols ? box.MaxLen : GraphicsMaxCols;
    int hw = maxLen * 4, hh = lines * 8;
    constexpr uint8_t frame[4] = {gfx::DarkGray, gfx::White, gfx::LightGray, gfx::DarkGray};
    for (int i = 0; i < 4; ++i)
        gfx::FrameRectClip(156 + i - hw, 96 + i - hh, 163 - i + hw, 103 - i + hh, frame[i]);
    FillArea(160 - hw, 100 - hh, 159 + hw, 99 + hh, gfx::DarkGray);
    // Each line centred on x 159, cut to 39 characters.
    gfx::SetTextColors(gfx::Yellow, gfx::DarkGray);
    gfx::SetTextJustify(0, 255);
    int y = 100 - hh, k = 0;
    PString line;
    for (int i = 1; i <= box.Msg.Length(); ++i) {
        uint8_t c = box.Msg[i];
        if (c == CR) {
            ++k;
            if (k <= lines) gfx::DrawText(159, static_cast<int16_t>(y), line, gfx::SysFont8x16);
            y += 16;
            line.Clear();
        } else if (line.Length() < GraphicsMaxCols) {
            line.Append(c);
        }
    }
}

void WriteTextErrorBox(const ErrorBoxShape& box) {
    // Yellow on red, on the text screen.
    gfx::SetTextMode();
    con::SetTextAttr(ReportAttr);
    gfx::WaitRetrace();
    // Each line centred: spaces alternate between the end and the front.
    WriteEdge(BoxTopLeft, BoxTopRight, box.MaxLen);
    PString line;
    for (int i = 1; i <= box.Msg.Length(); ++i) {
        uint8_t c = box.Msg[i];
        if (c != CR) {
            line.Append(c);
            continue;
        }
        PString padded = line;
        while (padded.Length() < box.MaxLen) {
            if (padded.Length() % 2 == 1)
                padded.Append(' ');
            else
                padded.InsertChar(1, ' ');
        }
        WriteByte(' ');
        WriteByte(BoxVert);
        con::Write(padded);
        WriteByte(BoxVert);
        WriteByte(' ');
        con::WriteLn();
        line.Clear();
    }
    WriteEdge(BoxBottomLeft, BoxBottomRight, box.MaxLen);
    // The normal attribute again.
    con::SetTextAttr(NormalAttr);
    con::WriteLn();
}

void WaitForEnter() {
    bios::Delay(1000);
    bios::FlushKeys();
    for (;;) {
        uint8_t c = bios::ReadKey();
        if (c == 0) {
            bios::ReadKey();  // the scan code of an extended key
            continue;
        }
        if (c == CR) return;
    }
}

// [SECTION] The report

void GuiFatal(const PString& Reason) {
    PString msg("GUI Unit Error:\r");
    msg.Append(Reason);
    GuiErrorBox(msg);
}

void GuiErrorBox(const PString& Msg) {
    ErrorBoxShape box = ShapeErrorMessage(Msg);
    if (gfx::GetVideoMode() == vga::ModeGraphics) {
        DrawGraphicsErrorBox(box);
        WaitForEnter();
        gfx::SetTextMode();
    } else {
        WriteTextErrorBox(box);
        WaitForEnter();
    }
    con::Flush();
    sys::Halt(1);
}

}  // namespace gui
