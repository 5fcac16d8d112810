// What the toolkit's own pieces share and the public header does not offer:
// the check macro, the list links, the saved text state, the inside test and
// the pieces of the fatal report. Only gui/*.cpp and the toolkit's tests
// include it.
#pragma once

#include <cstdint>

#include "gfx/gfx.h"
#include "gui/gui.h"

namespace gui {

// "Cannot happen": names file, line and expression, then ends the program
// with exit code 1. On in every build.
[[noreturn]] void CheckFailed(const char* file, int line, const char* expr);
#define GUI_CHECK(expr) ((expr) ? (void)0 : ::gui::CheckFailed(__FILE__, __LINE__, #expr))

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

// Draws the prompt's Width cells from FirstVisible, padded with spaces, in
// the prompt colours; the caller has set justification left and top.
void DrawPromptCells(PromptRec* p);

// [SECTION] Pieces of the fatal report, separate so that tests can look at
// each one without ending the program.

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
