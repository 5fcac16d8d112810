// Buttons: bevelled rectangles with a one-line caption whose hot-key letter
// has its own colour, raised or pressed; and the two rectangle fills the
// whole toolkit uses. Relies on gfx lines and text. None of these routines
// hides the mouse pointer; their callers do.

#include "gfx/gfx.h"
#include "gui/gui.h"
#include "gui/internal.h"
#include "platform/pc/heap.h"
#include "platform/pc/scancodes.h"

namespace gui {

namespace {

uint8_t UpCase(uint8_t c) {
    return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 32) : c;
}

}  // namespace

uint8_t HotKeyScanCode(uint8_t Ch) {
    if ((Ch >= 'A' && Ch <= 'Z') || (Ch >= '0' && Ch <= '9')) return bios::AltScanCode(static_cast<char>(Ch));
    return 0;
}

void FillArea(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, uint8_t Colour) {
    if (X1 > X2 || Y1 > Y2) return;
    for (int y = Y1; y <= Y2; ++y) gfx::HLine(X1, X2, static_cast<int16_t>(y), Colour);
}

void XorArea(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, uint8_t Colour) {
    if (X1 > X2 || Y1 > Y2) return;
    for (int y = Y1; y <= Y2; ++y) gfx::HLineXor(X1, X2, static_cast<int16_t>(y), Colour);
}

uint32_t ButtonHeapBytes() {
    return heap::BlockBytes(sizeof(ButtonRec));
}

void CreateButton(const PString& Id, int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, const PString& Caption,
                  uint8_t HotKeyPos, const gfx::FontRec& Font, uint8_t TextColor, uint8_t HotKeyColor,
                  bool AutoRepeat, uint8_t RepeatDelay, uint8_t RepeatRate) {
    // Copies of the arguments first; nothing while a creation has failed.
    IdStr id = Id;
    CaptionStr caption = Caption;
    gfx::FontRec font = Font;
    if (GuiError != 0) return;
    GUI_CHECK(TopWindow != nullptr);
    // The record, at the head of the top window's list.
    ButtonRec* b = heap::NewRec<ButtonRec>();
    if (!b) {
        GuiError = CreationFailed;
        return;
    }
    LinkAtHead(TopWindow->Buttons, b);
    // The smallest size that holds the caption plus a 1-pixel frame.
    int n = caption.Length();
    int16_t mx = static_cast<int16_t>(X1 + n * font.Width + 1);
    int16_t my = static_cast<int16_t>(Y1 + font.Height + 1);
    b->X1 = X1;
    b->Y1 = Y1;
    b->X2 = (X2 == 0) ? mx : X2;
    if (b->X2 < mx) b->X2 = mx;
    b->Y2 = (Y2 == 0) ? my : Y2;
    if (b->Y2 < my) b->Y2 = my;
    b->FitsText = (b->X2 == mx && b->Y2 == my);
    // Caption, font and hot key.
    b->Caption = caption;
    if (caption.Empty()) b->Caption = " ";
    b->Font = font;
    b->HotKeyPos = HotKeyPos;
    b->HotKeyCode = (HotKeyPos >= 1 && HotKeyPos <= n) ? HotKeyScanCode(UpCase(caption[HotKeyPos])) : 0;
    // Colours, auto-repeat and the raised look.
    b->TextColor = TextColor;
    b->HotKeyColor = HotKeyColor;
    b->AutoRepeat = AutoRepeat;
    b->RepeatDelay = RepeatDelay;
    b->RepeatRate = RepeatRate;
    b->Pressed = false;
    // Without an id the button is named by its caption.
    b->Id = id.Empty() ? IdStr(caption) : id;
    // Drawn raised.
    DrawButton(b);
}

void DrawButton(ButtonRec* Button) {
    PaintButton(Button, Button->Pressed);
}

void PaintButton(ButtonRec* Button, bool Pressed) {
    const ButtonRec& b = *Button;
    TextState saved = SaveTextState();
    gfx::SetTextJustify(255, 255);
    // Margin bounds: last column/row of the left/top margin, first of the right/bottom.
    int w = b.X2 - b.X1, h = b.Y2 - b.Y1;
    int tw = b.Caption.Length() * b.Font.Width, th = b.Font.Height;
    int16_t l = static_cast<int16_t>(b.X1 + (w - tw - 1) / 2);
    int16_t r = static_cast<int16_t>(b.X2 - (w - tw) / 2);
    int16_t t = static_cast<int16_t>(b.Y1 + (h - th - 1) / 2);
    int16_t bm = static_cast<int16_t>(b.Y2 - (h - th) / 2);
    int16_t x1 = b.X1, y1 = b.Y1, x2 = b.X2, y2 = b.Y2;
    uint8_t face = ButtonFaceColor;
    if (!Pressed) {
        gfx::HLine(x1, x2 - 1, y1, ButtonLightColor);
        gfx::VLine(y1 + 1, y2 - 1, x1, ButtonLightColor);
        gfx::HLine(x1, x2, y2, ButtonShadowColor);
        gfx::VLine(y1, y2, x2, ButtonShadowColor);
        if (b.FitsText) {
            DrawButtonCaption(Button, x1 + 1, y1 + 1);
        } else {
            FillArea(x1 + 1, y1 + 1, l, y2 - 1, face);
            FillArea(r, y1 + 1, x2 - 1, y2 - 1, face);
            FillArea(l + 1, y1 + 1, r - 1, t, face);
            FillArea(l + 1, bm, r - 1, y2 - 1, face);
            DrawButtonCaption(Button, l + 1, t + 1);
        }
    } else {
        // The face moves one pixel right and down.
        gfx::HLine(x1, x2, y1, ButtonShadowColor);
        gfx::VLine(y1 + 1, y2, x1, ButtonShadowColor);
        gfx::HLine(x1 + 1, x2, y1 + 1, face);
        gfx::VLine(y1 + 2, y2, x1 + 1, face);
        if (b.FitsText) {
            DrawButtonCaption(Button, x1 + 2, y1 + 2);
        } else {
            FillArea(x1 + 2, y1 + 2, l + 1, y2, face);
            FillArea(r + 1, y1 + 2, x2, y2, face);
            FillArea(l + 2, y1 + 2, r, t + 1, face);
            FillArea(l + 2, bm + 1, r, y2, face);
            DrawButtonCaption(Button, l + 2, t + 2);
        }
    }
    RestoreTextState(saved);
}

void DrawButtonCaption(ButtonRec* Button, int16_t X, int16_t Y) {
    const ButtonRec& b = *Button;
    for (int i = 1; i <= b.Caption.Length(); ++i) {
        gfx::SetTextColors(i == b.HotKeyPos ? b.HotKeyColor : b.TextColor, ButtonFaceColor);
        PString one;
        one.Append(b.Caption[i]);
        gfx::DrawText(static_cast<int16_t>(X + (i - 1) * b.Font.Width), Y, one, b.Font);
    }
}

}  // namespace gui
