// One-line text prompts: a sunken frame around Width character cells of a
// text of up to MaxLen characters, a blinking XOR caret (a bar in insert
// mode, a block in overwrite mode), horizontal scrolling, and a typing
// filter per prompt. At most one prompt holds the keyboard focus.
// Relies on gfx lines and text, the mouse layer and the BIOS tick counter.

#include "gfx/gfx.h"
#include "gui/gui.h"
#include "gui/internal.h"
#include "mouse/mouse.h"
#include "platform/pc/bios.h"
#include "platform/pc/heap.h"
#include "platform/pc/scancodes.h"

namespace gui {

namespace {

constexpr uint8_t KeyBackspace = 8;
using bios::ScanDelete, bios::ScanEnd, bios::ScanHome, bios::ScanInsert, bios::ScanLeft, bios::ScanRight;

// The DOS file-name characters: 33, 35..41, 45, 46, 48..57, 64..90, 94..123, 125, 126.
constexpr bool IsFileNameChar(uint8_t c) {
    return c == 33 || (c >= 35 && c <= 41) || c == 45 || c == 46 || (c >= 48 && c <= 57) ||
           (c >= 64 && c <= 90) || (c >= 94 && c <= 123) || c == 125 || c == 126;
}

bool IsLower(uint8_t c) {
    return c >= 'a' && c <= 'z';
}
bool IsDigit(uint8_t c) {
    return c >= '0' && c <= '9';
}

// The largest caret position: after the text, but never past MaxLen (and at
// least 1, so that a prompt of MaxLen 0 keeps a valid caret).
int16_t CapCaret(int pos, const PromptRec* p) {
    if (pos > p->Text.Length() + 1) pos = p->Text.Length() + 1;
    if (pos > p->MaxLen) pos = p->MaxLen;
    if (pos < 1) pos = 1;
    return static_cast<int16_t>(pos);
}

void DrawPromptHidden(PromptRec* p) {
    mouse::MouseHide();
    DrawPrompt(p);
    mouse::MouseShow();
}

}  // namespace

bool AcceptsChar(const PromptRec* Prompt, uint8_t c) {
    uint8_t a = Prompt->Accept;
    if ((a & AcceptDigits) && IsDigit(c)) return true;
    if ((a & AcceptLetters) && ((c >= 'A' && c <= 'Z') || IsLower(c))) return true;
    if ((a & AcceptNumber) && (IsDigit(c) || c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e'))
        return true;
    if ((a & AcceptWild) && (c == '*' || c == '?')) return true;
    if ((a & (AcceptFileName | AcceptPath)) && IsFileNameChar(c)) return true;
    if ((a & AcceptPath) && (c == ':' || c == '\\')) return true;
    if ((a & AcceptAny) && c >= 32) return true;
    return Prompt->ExtraChars.Has(c);
}

// [SECTION] Creation and lookup

uint32_t PromptHeapBytes() {
    return heap::BlockBytes(sizeof(PromptRec));
}

void CreatePrompt(const PString& Id, int16_t X, int16_t Y, uint8_t Width, uint8_t MaxLen, uint8_t Accept,
                  const CharSet& ExtraChars, const PString& Text, const gfx::FontRec& Font) {
    // Copies of the arguments first; nothing while a creation has failed.
    IdStr id = Id;
    CharSet extra = ExtraChars;
    PString text = Text;
    gfx::FontRec font = Font;
    if (GuiError != 0) return;
    GUI_CHECK(TopWindow != nullptr);
    // The record, at the head of the top window's list.
    PromptRec* p = heap::NewRec<PromptRec>();
    if (!p) {
        GuiError = CreationFailed;
        return;
    }
    LinkAtHead(TopWindow->Prompts, p);
    // The frame encloses exactly Width cells with a 1-pixel border.
    p->Width = Width < 3 ? 3 : Width;
    p->X1 = X;
    p->Y1 = Y;
    p->X2 = static_cast<int16_t>(X + p->Width * font.Width + 1);
    p->Y2 = static_cast<int16_t>(Y + font.Height + 1);
    // The editing rules, the text cut to MaxLen, the font and the id.
    p->MaxLen = MaxLen;
    p->Accept = Accept;
    p->ExtraChars = extra;
    p->Text = text.Copy(1, MaxLen);
    p->Font = font;
    p->Id = id;
    // The sunken frame.
    gfx::HLine(p->X1, p->X2, p->Y1, PromptShadowColor);
    gfx::VLine(p->Y1 + 1, p->Y2, p->X1, PromptShadowColor);
    gfx::HLine(p->X1 + 1, p->X2, p->Y2, PromptLightColor);
    gfx::VLine(p->Y1 + 1, p->Y2, p->X2, PromptLightColor);
    // The text inside the frame.
    DrawPrompt(p);
}

PromptRec* GetPromptPtr(const PString& Id) {
    IdStr id = Id;
    GUI_CHECK(TopWindow != nullptr);
    if (!TopWindow->Prompts) GuiFatal(PString("GetPromptPtr\rNo prompts setup."));
    for (PromptRec* p = TopWindow->Prompts; p; p = p->Next)
        if (p->Id == id) return p;
    PString reason("GetPromptPtr\rId String not found.\r\"");
    reason.Append(id);
    reason.Append('"');
    GuiFatal(reason);
}

// [SECTION] Drawing and the caret

void DrawPromptCells(PromptRec* p) {
    PString s = p->Text.Copy(FirstVisible, p->Width);
    s.SetLength(p->Width, ' ');
    gfx::SetTextColors(PromptTextColor, PromptBackColor);
    gfx::DrawText(p->X1 + 1, p->Y1 + 1, s, p->Font);
}

void DrawPrompt(PromptRec* Prompt) {
    PromptRec* p = Prompt;
    TextState saved = SaveTextState();
    // Left and top; without a focused prompt the view starts at the text's start.
    gfx::SetTextJustify(255, 255);
    if (!ActivePrompt) {
        CaretPos = 0;
        FirstVisible = 1;
    }
    // An owner may have written a longer text.
    if (p->Text.Length() > p->MaxLen) p->Text.SetLength(p->MaxLen);
    // The whole row is painted, so old characters and carets vanish.
    DrawPromptCells(p);
    // The caret of the focused prompt, in its blink phase.
    if (p == ActivePrompt) {
        int index = CaretPos - FirstVisible;
        if (index >= 0 && index <= p->Width - 1 && CaretShown)
            XorCaret(static_cast<int16_t>(index), InsertMode);
    }
    RestoreTextState(saved);
}

void XorCaret(int16_t Index, bool Bar) {
    const PromptRec* p = ActivePrompt;
    GUI_CHECK(p != nullptr);
    // Never outside the field, whatever the caller's index.
    if (Index < 0 || Index > p->Width - 1) return;
    int a = p->X1 + Index * p->Font.Width;
    if (Bar)
        XorArea(a + 1, p->Y1 + 1, a + 1, p->Y2 - 1, CaretColor);
    else
        XorArea(a + 1, p->Y1 + 1, a + p->Font.Width, p->Y2 - 1, CaretColor);
}

// [SECTION] Focus

void FocusPrompt(PromptRec* Prompt) {
    ReleaseFocus();
    ActivePrompt = Prompt;
    CaretPos = 1;
    FirstVisible = 1;
    CaretShown = true;
    InsertMode = true;
    PromptUndoText = Prompt->Text;
    DrawPromptHidden(Prompt);
}

void ReleaseFocus() {
    // The held button comes up.
    if (PressedButton) {
        if (PressedButton->Pressed) {
            PressedButton->Pressed = false;
            mouse::MouseHide();
            DrawButton(PressedButton);
            mouse::MouseShow();
        }
        PressedButton = nullptr;
    }
    // The focused prompt reports itself and is drawn from its start, without caret.
    if (ActivePrompt) {
        PromptRec* p = ActivePrompt;
        EventId = p->Id;
        PromptEntered = false;
        ActivePrompt = nullptr;
        DrawPromptHidden(p);
    }
    // The scroll-bar capture ends.
    ActiveScrollBar = nullptr;
}

// [SECTION] Editing
//
// EditPromptKey applies one poll's key to the focused prompt in steps: the
// blink phase, the editing keys among the extended ones, Backspace, a typed
// character, the view kept around the caret, then one redraw. A step sets
// redraw when the text or the view changed (the whole field is drawn) and
// caretMoved when only the caret's place or look did.

namespace {

// On for 2 ticks, off for 2. True when the phase changed.
bool StepBlink() {
    bool oldShown = CaretShown;
    CaretShown = (bios::Ticks() & 3) <= 1;
    return CaretShown != oldShown;
}

// Caret moves, Delete and Insert; the other extended keys stay in ScanCode
// for the hot-key lookup.
void TakeExtendedKey(PromptRec* p, bool& redraw, bool& caretMoved) {
    int len = p->Text.Length();
    switch (ScanCode) {
        case ScanHome:
            CaretPos = 1;
            ScanCode = 0;
            break;
        case ScanEnd:
            CaretPos = CapCaret(len + 1, p);
            ScanCode = 0;
            break;
        case ScanLeft:
            CaretPos = static_cast<int16_t>(CaretPos > 1 ? CaretPos - 1 : 1);
            ScanCode = 0;
            break;
        case ScanRight:
            CaretPos = CapCaret(CaretPos + 1, p);
            ScanCode = 0;
            break;
        case ScanDelete:
            if (len >= CaretPos) {
                p->Text.Delete(CaretPos, 1);
                redraw = true;
            }
            ScanCode = 0;
            break;
        case ScanInsert:
            InsertMode = !InsertMode;
            caretMoved = true;
            ScanCode = 0;
            break;
        default:
            break;
    }
}

// The character before the caret goes.
void TakeBackspace(PromptRec* p, bool& redraw) {
    if (KeyChar == KeyBackspace) {
        if (CaretPos > 1) {
            p->Text.Delete(CaretPos - 1, 1);
            --CaretPos;
            if (FirstVisible > 1) --FirstVisible;
            redraw = true;
        }
        KeyChar = 0;
    }
}

// A typed character passes the filter, after upper-casing where the prompt
// asks for it, and is inserted or overwrites the one at the caret; a refused
// one stays in KeyChar for the caller.
void TakeTypedChar(PromptRec* p, bool& redraw) {
    if ((p->Accept & (AcceptUpper | AcceptFileName | AcceptPath)) && IsLower(KeyChar))
        KeyChar = static_cast<uint8_t>(KeyChar - 32);
    if (KeyChar != 0 && AcceptsChar(p, KeyChar)) {
        uint8_t c = KeyChar;
        KeyChar = 0;
        if (InsertMode) {
            if (p->Text.Length() < p->MaxLen) {
                p->Text.InsertChar(CaretPos, c);
                CaretPos = CapCaret(CaretPos + 1, p);
                redraw = true;
            }
        } else if (CaretPos >= 1 && CaretPos <= p->MaxLen) {
            if (p->Text.Length() < CaretPos) p->Text.Append(c);
            p->Text[CaretPos] = c;
            CaretPos = CapCaret(CaretPos + 1, p);
            redraw = true;
        }
    }
}

// The view scrolls by as little as keeps the caret inside the field. True
// when it scrolled.
bool ScrollToCaret(const PromptRec* p) {
    if (FirstVisible > CaretPos) {
        FirstVisible = static_cast<uint8_t>(CaretPos);
        return true;
    }
    if (FirstVisible + p->Width - 1 < CaretPos) {
        FirstVisible = static_cast<uint8_t>(CaretPos - p->Width + 1);
        return true;
    }
    return false;
}

}  // namespace

void EditPromptKey() {
    PromptRec* p = ActivePrompt;
    GUI_CHECK(p != nullptr);
    bool redraw = false, caretMoved = false;
    // The caret as drawn before this key, and its blink phase now.
    const bool oldShown = CaretShown;
    const int16_t oldPos = CaretPos;
    const bool oldInsert = InsertMode;
    if (StepBlink()) caretMoved = true;
    PrevCaretPos = CaretPos;
    // The key.
    TakeExtendedKey(p, redraw, caretMoved);
    TakeBackspace(p, redraw);
    TakeTypedChar(p, redraw);
    if (CaretPos != oldPos) caretMoved = true;
    if (ScrollToCaret(p)) redraw = true;
    // The whole field, or the caret erased where it was and drawn where it is.
    if (redraw) {
        DrawPromptHidden(p);
    } else if (caretMoved) {
        mouse::MouseHide();
        if (oldShown) XorCaret(static_cast<int16_t>(oldPos - FirstVisible), oldInsert);
        if (CaretShown) XorCaret(static_cast<int16_t>(CaretPos - FirstVisible), InsertMode);
        mouse::MouseShow();
    }
}

void PlaceCaretAtMouse(PromptRec* Prompt) {
    PromptRec* p = Prompt;
    // The cell under the pointer, counted from the start of the text.
    int32_t cell = (static_cast<int32_t>(mouse::MouseX) - (p->X1 + 1)) / p->Font.Width + 1;
    CaretPos = CapCaret(cell, p);
    // Nothing to redraw while the caret stays where it was drawn.
    if (CaretPos == PrevCaretPos) return;
    // The view keeps the caret's cell in the field.
    FirstVisible = p->Width > CaretPos ? 1 : static_cast<uint8_t>(CaretPos - p->Width + 1);
    int index = CaretPos - FirstVisible;
    // A bar, whatever the mode and the blink phase.
    TextState saved = SaveTextState();
    gfx::SetTextJustify(255, 255);
    mouse::MouseHide();
    DrawPromptCells(p);
    if (index >= 0 && index <= p->Width - 1) XorCaret(static_cast<int16_t>(index), true);
    mouse::MouseShow();
    RestoreTextState(saved);
    // The caret as drawn.
    PrevCaretPos = CaretPos;
}

}  // namespace gui
