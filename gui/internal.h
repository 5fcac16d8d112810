// What the toolkit's own pieces share and the public header does not offer:
// the check macro, the state of the dispatcher, the capture and the focused
// prompt's editing, the list links, the saved text state, the inside test,
// the routines that only the toolkit calls and the pieces of the fatal
// report. Only gui/*.cpp and the toolkit's tests include it.
#pragma once

#include <cstdint>

#include "gfx/gfx.h"
#include "gui/gui.h"

namespace gui {

// "Cannot happen": names file, line and expression, then ends the program
// with exit code 1. On in every build.
[[noreturn]] void CheckFailed(const char* file, int line, const char* expr);
#define GUI_CHECK(expr) ((expr) ? (void)0 : ::gui::CheckFailed(__FILE__, __LINE__, #expr))

// [SECTION] State the toolkit's pieces share (defined in state.cpp)

extern WindowRec* BottomWindow;  // first open window; nil exactly when TopWindow is nil
extern IdStr PendingId;          // hot-key id that the next dispatch delivers, and nothing else; empty: none

// The mouse-button machines beside MouseBtnState and ClickCount, index 0
// left, 1 right, 2 middle.
extern bool MouseBtnDown[3];           // down at the previous dispatch
extern int32_t LastPressTime[3];       // tick of the last press, 0..TicksPerDay-1
extern uint8_t DoubleClickTicks;       // longest gap of a repeat click, ticks
extern int32_t NextRepeatTime;         // tick at which the held repeat button fires next; may reach
                                       // TicksPerDay until the next test
extern const void* LastPressTarget;    // button, arrow, prompt or bar of the last left press; nil: none
extern bool WindowsChangedSincePress;  // a window was created or deleted after the last left press

// Capture by the left button.
extern ButtonRec* PressedButton;       // button (or arrow) of TopWindow held down; nil: none
extern ScrollBarRec* ActiveScrollBar;  // scroll bar of TopWindow held down; nil: none

// The mouse wheel.
struct ScrollTie {
    const WindowRec* Window;  // the window whose area it is; nil: a free entry
    ScrollBarRec* Bar;        // the bar the wheel steps over the area
    int16_t X1, Y1, X2, Y2;   // the area, corners included
};
extern ScrollTie ScrollTies[MaxScrollTies];  // areas tied to scroll bars, kept apart from the heap
extern int16_t WheelNotches;  // read from the mouse and not yet acted on; positive towards the user

// Editing state of the focused prompt.
extern int16_t CaretPos;        // 1-based text position of the caret; 1..MaxLen while a prompt is focused
extern int16_t PrevCaretPos;    // caret at the last redraw; 0 forces a redraw
extern uint8_t FirstVisible;    // 1-based text position in the first cell; 1 whenever no prompt is focused
extern bool CaretShown;         // caret in its visible blink phase
extern bool InsertMode;         // true insert (bar), false overwrite (block)
extern PString PromptUndoText;  // text when the prompt got the focus; Esc restores it

// [SECTION] Control lists: doubly linked through Next and Prev, newest at the head.

template <class Rec>
void LinkAtHead(Rec*& head, Rec* rec) {
    GUI_CHECK(head == nullptr || head->Prev == nullptr);
    rec->Prev = nullptr;
    rec->Next = head;
    if (head) head->Prev = rec;
    head = rec;
}

// Unlinks the head and returns it; the list must not be empty.
template <class Rec>
Rec* UnlinkHead(Rec*& head) {
    GUI_CHECK(head != nullptr);
    Rec* rec = head;
    head = rec->Next;
    if (head) {
        GUI_CHECK(head->Prev == rec);
        head->Prev = nullptr;
    }
    rec->Next = nullptr;
    return rec;
}

// Text state that drawing routines save on entry and restore on exit.
using gfx::RestoreTextState;
using gfx::SaveTextState;
using gfx::TextState;

// The inside test of the dispatcher: corners signed, the point unsigned,
// all four bounds included.
template <class Rec>
bool Inside(const Rec* r, uint16_t x, uint16_t y) {
    return r && r->X1 <= x && x <= r->X2 && r->Y1 <= y && y <= r->Y2;
}

// [SECTION] Routines that only the toolkit calls

ButtonRec* FindHotKeyButton(uint8_t Scan);  // of TopWindow; nil when no button has it

void DrawButtonCaption(ButtonRec* Button, int16_t X, int16_t Y);
uint8_t HotKeyScanCode(uint8_t Ch);

void ReleaseFocus();
void EditPromptKey();
void PlaceCaretAtMouse(PromptRec* Prompt);
void XorCaret(int16_t Index, bool Bar);
bool AcceptsChar(const PromptRec* Prompt, uint8_t Ch);  // the typing filter, after upper-casing
// Draws the prompt's Width cells from FirstVisible, padded with spaces, in
// the prompt colours; the caller has set justification left and top.
void DrawPromptCells(PromptRec* p);

void TrackScrollBar(ScrollBarRec* Bar);
// One arrow step, as a press on the arrow (Dec: towards MinPos) makes it;
// false when the position did not move.
bool StepScrollBar(ScrollBarRec* Bar, bool Dec);
// The bar of the top window under (x, y), or of the area tied there; nil: none.
ScrollBarRec* WheelTarget(uint16_t x, uint16_t y);
// The ties of a window that goes.
void UntieScrollAreas(const WindowRec* Window);
void DrawScrollBar(ScrollBarRec* Bar);
void DrawThumb(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2);

// [SECTION] The fatal report and its pieces, separate so that tests can
// look at each one without ending the program.

[[noreturn]] void GuiFatal(const PString& Reason);  // "GUI Unit Error:" and the reason
[[noreturn]] void GuiErrorBox(const PString& Msg);
void ShadeScreen();

struct ErrorBoxShape {
    PString Msg;     // the message, ending in a carriage return
    uint8_t Lines;   // carriage returns in Msg
    uint8_t MaxLen;  // longest line
};
ErrorBoxShape ShapeErrorMessage(const PString& msg);
void DrawGraphicsErrorBox(const ErrorBoxShape& box);  // shade, frame and lines; no wait
void WriteTextErrorBox(const ErrorBoxShape& box);     // text mode and the framed lines; no wait
void WaitForEnter();                                  // pause, discard, read until Enter

}  // namespace gui
