// The message box: a one-line message in a small modal window centred on
// the screen, titled "System Message", with a single " Okay " button. Built
// from a window with a saved background, a button and the polling loop, so
// the screen, the text state and EventId come back as they were.

#include "gfx/gfx.h"
#include "gui/gui.h"
#include "gui/internal.h"
#include "mouse/mouse.h"

namespace gui {

namespace {

struct BoxRect {
    int16_t X1, Y1, X2, Y2;
};

// W x H pixels centred on (159.5, 99.5); an odd pixel goes left and up.
BoxRect MessageBoxRect(const PString& msg, const gfx::FontRec& font) {
    int cols = msg.Length() < 20 ? 20 : msg.Length();
    cols += 2;
    int w = cols * font.Width + 4, h = 3 * (font.Height + 2) + 6;
    return {static_cast<int16_t>(160 - (w + 1) / 2), static_cast<int16_t>(100 - (h + 1) / 2),
            static_cast<int16_t>(w / 2 + 159), static_cast<int16_t>(h / 2 + 99)};
}

}  // namespace

uint32_t MessageHeapBytes(const PString& Msg, const gfx::FontRec& Font) {
    BoxRect r = MessageBoxRect(Msg, Font);
    return WindowHeapBytes(r.X1, r.Y1, r.X2, r.Y2, true) + ButtonHeapBytes();
}

void SystemMessage(const PString& Msg, const gfx::FontRec& Font) {
    // Copies of the arguments, and the text state to put back.
    PString msg = Msg;
    gfx::FontRec font = Font;
    int cw = font.Width, ch = font.Height;
    int lineH = ch + 2;
    TextState saved = SaveTextState();
    // The window, centred; nothing more without it.
    BoxRect r = MessageBoxRect(msg, font);
    CreateWindow(r.X1, r.Y1, r.X2, r.Y2, true);
    if (TakeGuiError() != 0) {
        RestoreTextState(saved);
        return;
    }
    // Frame, title, message and separator, in the window's own coordinates.
    const WindowRec& win = *TopWindow;
    mouse::MouseHide();
    gfx::FrameRect(win.X1, win.Y1, win.X2, win.Y2, gfx::DarkGray);
    FillArea(win.X1 + 1, win.Y1 + 1, win.X2 - 1, win.Y2 - 1, gfx::Black);
    gfx::SetTextColors(gfx::White, gfx::Black);
    gfx::SetTextJustify(0, 255);
    gfx::DrawText(159, win.Y1 + 2, PString("System Message"), font);
    gfx::SetTextColors(gfx::Yellow, gfx::Black);
    gfx::DrawText(159, win.Y1 + 2 + lineH, msg, font);
    gfx::HLine(win.X1, win.X2, win.Y1 + lineH, gfx::DarkGray);
    // " Okay ", fired by Alt+O.
    CreateButton(PString(), static_cast<int16_t>(159 - 3 * cw), static_cast<int16_t>(win.Y1 + 2 + 2 * lineH),
                 0, 0, PString(" Okay "), 2, font, gfx::Black, gfx::Red, false, 0, 0);
    // Wait for the button, Enter or Esc, unless the button is missing.
    mouse::MouseShow();
    if (TakeGuiError() == 0) {
        do {
            gfx::WaitRetrace();
            PollKey();
            DispatchEvents();
        } while (EventId.Empty() && KeyChar != 13 && KeyChar != 27);
    }
    // The screen and the text state as they were.
    DeleteWindow();
    RestoreTextState(saved);
}

}  // namespace gui
