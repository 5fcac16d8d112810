// The message box: a one-line message in a small modal window centred on
// the screen, titled "System Message", with a single " Okay " button; and
// its asking form, with "  Ok  " and "Cancel". Built from a window with a
// saved background, buttons and the polling loop, so the screen, the text
// state and EventId come back as they were.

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

namespace {

// The box's window with its frame, title, message and separator; false,
// with nothing shown, when the window cannot be made.
bool OpenBox(const PString& msg, const gfx::FontRec& font) {
    int lineH = font.Height + 2;
    BoxRect r = MessageBoxRect(msg, font);
    CreateWindow(r.X1, r.Y1, r.X2, r.Y2, true);
    if (TakeGuiError() != 0) return false;
    // In the window's own coordinates.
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
    return true;
}

int16_t ButtonRowY(const gfx::FontRec& font) {
    return static_cast<int16_t>(TopWindow->Y1 + 2 + 2 * (font.Height + 2));
}

// The text state saved and the window opened for msg; false, with the
// state put back, when the window cannot be made.
bool BeginBox(const PString& msg, const gfx::FontRec& font, TextState& saved) {
    saved = SaveTextState();
    if (OpenBox(msg, font)) return true;
    RestoreTextState(saved);
    return false;
}

// The screen and the text state as they were.
void EndBox(const TextState& saved) {
    DeleteWindow();
    RestoreTextState(saved);
}

}  // namespace

uint32_t AskHeapBytes(const PString& Msg, const gfx::FontRec& Font) {
    return MessageHeapBytes(Msg, Font) + ButtonHeapBytes();
}

void SystemMessage(const PString& Msg, const gfx::FontRec& Font) {
    // Copies of the arguments, and the text state to put back.
    PString msg = Msg;
    gfx::FontRec font = Font;
    int cw = font.Width;
    // The window, centred; nothing more without it.
    TextState saved;
    if (!BeginBox(msg, font, saved)) return;
    // " Okay ", fired by Alt+O.
    CreateButton(PString(), static_cast<int16_t>(159 - 3 * cw), ButtonRowY(font), 0, 0, PString(" Okay "), 2,
                 font, gfx::Black, gfx::Red, false, 0, 0);
    // Wait for the button, Enter or Esc, unless the button is missing.
    mouse::MouseShow();
    if (TakeGuiError() == 0) {
        do {
            gfx::WaitRetrace();
            PollKey();
            DispatchEvents();
        } while (EventId.Empty() && KeyChar != 13 && KeyChar != 27);
    }
    EndBox(saved);
}

bool AskMessage(const PString& Msg, const gfx::FontRec& Font) {
    PString msg = Msg;
    gfx::FontRec font = Font;
    int cw = font.Width;
    TextState saved;
    if (!BeginBox(msg, font, saved)) return false;
    // "  Ok  " (Alt+O) and "Cancel" (Alt+C) side by side under the message.
    CreateButton(PString(), static_cast<int16_t>(159 - 6 * cw - 2), ButtonRowY(font), 0, 0, PString("  Ok  "),
                 3, font, gfx::Black, gfx::Red, false, 0, 0);
    CreateButton(PString(), 162, ButtonRowY(font), 0, 0, PString("Cancel"), 1, font, gfx::Black, gfx::Red,
                 false, 0, 0);
    mouse::MouseShow();
    bool yes = false;
    if (TakeGuiError() == 0) {
        for (;;) {
            gfx::WaitRetrace();
            PollKey();
            DispatchEvents();
            if (EventId == "  Ok  " || (EventId.Empty() && KeyChar == 13)) {
                yes = true;
                break;
            }
            if (EventId == "Cancel" || (EventId.Empty() && KeyChar == 27)) break;
        }
    }
    EndBox(saved);
    return yes;
}

}  // namespace gui
