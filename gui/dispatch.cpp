// Key polling and the event dispatcher. One dispatch handles the left mouse
// button and the keyboard in one of four branches (pressed now, held,
// released now, idle), moves the focus and the capture among the controls
// of the top window, and names at most one fired control in EventId; then
// it steps the right and middle buttons. While the left button is up the
// wheel steps the scroll bar under the pointer. Relies on the mouse layer,
// the BIOS keyboard and tick counter, and the control code.

#include <algorithm>

#include "gui/gui.h"
#include "gui/internal.h"
#include "mouse/mouse.h"
#include "platform/pc/bios.h"
#include "platform/pc/scancodes.h"

namespace gui {

namespace {

constexpr uint8_t KeyTab = 9, KeyEnter = 13, KeyEsc = 27;
using bios::ScanDown, bios::ScanShiftTab, bios::ScanUp;

int32_t Now() {
    return static_cast<int32_t>(bios::Ticks());
}

// Press to press within DoubleClickTicks counts as a repeat click when
// samePlace says the press hit what the one before hit; the interval is
// corrected for the wrap at midnight.
void CountClick(int b, bool samePlace) {
    int32_t now = Now();
    int32_t elapsed = now - LastPressTime[b];
    if (elapsed < 0) elapsed += TicksPerDay;
    if (samePlace && elapsed <= DoubleClickTicks)
        ClickCount[b] = static_cast<uint8_t>(ClickCount[b] + 1);
    else
        ClickCount[b] = 1;
    LastPressTime[b] = now;
}

void SetFirstRepeat(const ButtonRec* b) {
    NextRepeatTime = Now() + b->RepeatDelay;
    if (NextRepeatTime >= TicksPerDay) NextRepeatTime -= TicksPerDay;
}

// True when the held button's next repeat is due; then the next one is set.
bool RepeatDue(const ButtonRec* b) {
    int32_t elapsed = Now() - NextRepeatTime;
    if (NextRepeatTime >= TicksPerDay) NextRepeatTime -= TicksPerDay;
    if (elapsed < 0) elapsed += TicksPerDay;
    if (elapsed >= HalfDayTicks) return false;
    NextRepeatTime += b->RepeatRate;
    return true;
}

void DrawButtonHidden(ButtonRec* b) {
    mouse::MouseHide();
    DrawButton(b);
    mouse::MouseShow();
}

void DrawPromptHidden(PromptRec* p) {
    mouse::MouseHide();
    DrawPrompt(p);
    mouse::MouseShow();
}

template <class Rec>
Rec* HitTest(Rec* head, uint16_t x, uint16_t y) {
    for (Rec* r = head; r; r = r->Next)
        if (Inside(r, x, y)) return r;
    return nullptr;
}

// The control a left press at (x, y) takes, searched as the press searches:
// a scroll bar's arrow, else the bar itself, else a button, else a prompt;
// nil for none.
const void* PressTarget(WindowRec* w, uint16_t x, uint16_t y) {
    if (ScrollBarRec* s = HitTest(w->ScrollBars, x, y)) {
        if (Inside(s->IncButton, x, y)) return s->IncButton;
        if (Inside(s->DecButton, x, y)) return s->DecButton;
        return s;
    }
    if (ButtonRec* b = HitTest(w->Buttons, x, y)) return b;
    return HitTest(w->Prompts, x, y);
}

// A left press repeats the one before only on the same control, or on no
// control both times, and only in the same windows: a window that opened
// or closed between them changed what lies under the pointer.
void CountLeftClick(const void* target) {
    CountClick(0, !WindowsChangedSincePress && target == LastPressTarget);
    LastPressTarget = target;
    WindowsChangedSincePress = false;
}

// Shows whether the pointer is on the held button; true when it is.
bool TrackPressedLook(ButtonRec* b) {
    bool inside = Inside(b, mouse::MouseX, mouse::MouseY);
    if (inside != b->Pressed) {
        b->Pressed = inside;
        DrawButtonHidden(b);
    }
    return inside;
}

// [SECTION] The four branches of the left button

void LeftPress(WindowRec* w) {
    // The press position is the one the driver recorded; the click
    // counts against what it hits.
    MouseBtnState[0] = 1;
    KeyChar = 0;
    ScanCode = 0;
    MouseBtnDown[0] = true;
    mouse::MouseGetPresses(0);
    mouse::MouseX = mouse::MousePressX;
    mouse::MouseY = mouse::MousePressY;
    uint16_t x = mouse::MouseX, y = mouse::MouseY;
    CountLeftClick(PressTarget(w, x, y));
    // The focus and any capture end before the press takes its control.
    ReleaseFocus();
    // A scroll bar: an arrow steps it, the track drags it.
    if (ScrollBarRec* s = HitTest(w->ScrollBars, x, y)) {
        ActiveScrollBar = s;
        if (Inside(s->DecButton, x, y)) {
            PressedButton = s->DecButton;
            StepScrollBar(s, true);
        }
        if (Inside(s->IncButton, x, y)) {
            PressedButton = s->IncButton;
            StepScrollBar(s, false);
        }
        if (PressedButton) {
            PressedButton->Pressed = true;
            DrawButtonHidden(PressedButton);
            SetFirstRepeat(PressedButton);
        } else {
            TrackScrollBar(s);
        }
        return;
    }
    // A button: pressed look; an auto-repeat button fires at once.
    if (ButtonRec* b = HitTest(w->Buttons, x, y)) {
        PressedButton = b;
        b->Pressed = true;
        DrawButtonHidden(b);
        if (b->AutoRepeat) {
            SetFirstRepeat(b);
            EventId = b->Id;
        }
        return;
    }
    // A prompt takes the focus with the caret at the press.
    if (PromptRec* p = HitTest(w->Prompts, x, y)) {
        ActivePrompt = p;
        PrevCaretPos = 0;
        PlaceCaretAtMouse(p);
    }
    // A press on nothing is left to the caller.
}

void LeftHeld() {
    MouseBtnState[0] = 2;
    KeyChar = 0;
    ScanCode = 0;
    ScrollBarRec* s = ActiveScrollBar;
    ButtonRec* b = PressedButton;
    if (s && !b) {
        TrackScrollBar(s);
    } else if (s && b) {
        bool inside = TrackPressedLook(b);
        if (b->AutoRepeat && RepeatDue(b) && inside) StepScrollBar(s, b == s->DecButton);
    } else if (b) {
        bool inside = TrackPressedLook(b);
        if (b->AutoRepeat && RepeatDue(b) && inside) EventId = b->Id;
    } else if (ActivePrompt) {
        PlaceCaretAtMouse(ActivePrompt);
    }
}

void LeftRelease() {
    MouseBtnState[0] = 3;
    KeyChar = 0;
    ScanCode = 0;
    MouseBtnDown[0] = false;
    mouse::MouseGetReleases(0);
    mouse::MouseX = mouse::MouseReleaseX;
    mouse::MouseY = mouse::MouseReleaseY;
    if (ScrollBarRec* s = ActiveScrollBar) {
        // A press on a bar reports the bar once, wherever the pointer is now.
        if (ButtonRec* b = PressedButton) {
            if (b->Pressed) {
                b->Pressed = false;
                DrawButtonHidden(b);
            }
            PressedButton = nullptr;
        } else {
            TrackScrollBar(s);
        }
        ActiveScrollBar = nullptr;
        EventId = s->Id;
    } else if (ButtonRec* b = PressedButton) {
        // An ordinary button fires when released over it.
        if (Inside(b, mouse::MouseX, mouse::MouseY) && !b->AutoRepeat) EventId = b->Id;
        if (b->Pressed) {
            b->Pressed = false;
            DrawButtonHidden(b);
        }
        PressedButton = nullptr;
    } else if (PromptRec* p = ActivePrompt) {
        // The click that focused the prompt ends: insert caret, new undo text.
        CaretShown = true;
        InsertMode = true;
        PromptUndoText = p->Text;
        DrawPromptHidden(p);
    }
}

// The wheel's notches step the bar under the pointer (or the bar of the
// area tied there) as presses on its arrow would, WheelSteps a notch, and
// the bar reports its id. Notches wait for a dispatch of their own when a
// key already gave this one an event.
void TakeWheel() {
    WheelNotches = static_cast<int16_t>(std::clamp(WheelNotches + mouse::MouseWheel, -32767, 32767));
    if (WheelNotches == 0 || !EventId.Empty()) return;
    const int notches = WheelNotches;
    WheelNotches = 0;
    ScrollBarRec* s = WheelTarget(mouse::MouseX, mouse::MouseY);
    if (!s) return;
    const bool dec = notches < 0;
    const int steps = (dec ? -notches : notches) * WheelSteps;
    for (int i = 0; i < steps && StepScrollBar(s, dec); ++i) {
    }
    EventId = s->Id;
}

// Tab, Shift-Tab, Up and Down: P reports itself and Q takes the focus.
void MoveFocus(PromptRec* p, PromptRec* q) {
    EventId = p->Id;
    PromptEntered = false;
    ActivePrompt = nullptr;
    DrawPromptHidden(p);
    CaretPos = 1;
    FirstVisible = 1;
    CaretShown = false;
    InsertMode = true;
    ActivePrompt = q;
    PromptUndoText = q->Text;
    DrawPromptHidden(q);
}

void Idle(WindowRec* w) {
    MouseBtnState[0] = 0;
    if (PromptRec* p = ActivePrompt) {
        if (KeyChar == KeyEnter) {
            EventId = p->Id;
            PromptEntered = true;
            ActivePrompt = nullptr;
            DrawPromptHidden(p);
            KeyChar = 0;
        } else if (KeyChar == KeyEsc) {
            p->Text = PromptUndoText;
            ActivePrompt = nullptr;
            DrawPromptHidden(p);
            KeyChar = 0;
        } else if (ScanCode == ScanShiftTab || ScanCode == ScanUp) {
            MoveFocus(p, p->Next ? p->Next : w->Prompts);
            ScanCode = 0;
        } else if (KeyChar == KeyTab || ScanCode == ScanDown) {
            PromptRec* q = p->Prev;
            if (!q)
                for (q = w->Prompts; q->Next; q = q->Next) {
                }
            MoveFocus(p, q);
            KeyChar = 0;
            ScanCode = 0;
        } else {
            EditPromptKey();
        }
    }
    // A hot key fires its button at the next dispatch.
    if (ScanCode != 0) {
        if (ButtonRec* b = FindHotKeyButton(ScanCode)) {
            ReleaseFocus();
            PendingId = b->Id;
        }
    }
    TakeWheel();
}

// Right and middle buttons: the state machine and the click count only,
// by time alone (no control acts on them).
void StepOtherButton(int b) {
    bool down = (mouse::MouseButtons >> b) & 1;
    if (down && !MouseBtnDown[b]) {
        MouseBtnState[b] = 1;
        CountClick(b, true);
        MouseBtnDown[b] = true;
    } else if (down) {
        MouseBtnState[b] = 2;
    } else if (MouseBtnDown[b]) {
        MouseBtnState[b] = 3;
        MouseBtnDown[b] = false;
    } else {
        MouseBtnState[b] = 0;
    }
}

}  // namespace

// [SECTION] Polling and dispatch

void PollKey() {
    KeyChar = 0;
    ScanCode = 0;
    if (!bios::KeyPressed()) return;
    KeyChar = bios::ReadKey();
    if (KeyChar == 0) ScanCode = bios::ReadKey();
}

void DispatchEvents() {
    // A queued hot key is this dispatch's only business.
    if (!PendingId.Empty()) {
        EventId = PendingId;
        PendingId.Clear();
        return;
    }
    // A fresh event, and the mouse as it is now.
    EventId.Clear();
    WindowRec* w = TopWindow;
    GUI_CHECK(w != nullptr);
    mouse::MouseGetState();
    bool left = mouse::MouseButtons & 1;
    // The left button pressed now, held or released now; while it is up, the
    // keys and the wheel. Notches that come while it is down are dropped.
    if (left || MouseBtnDown[0]) WheelNotches = 0;
    if (left && !MouseBtnDown[0])
        LeftPress(w);
    else if (left)
        LeftHeld();
    else if (MouseBtnDown[0])
        LeftRelease();
    else
        Idle(w);
    // The right and middle buttons.
    StepOtherButton(1);
    StepOtherButton(2);
}

}  // namespace gui
