// The toolkit's state: the window stack, the creation-failure flag, the
// colour scheme, the last key, the event result, the mouse-button machines,
// focus and capture, and the editing state of the focused prompt.
// Relies on the BIOS tick counter for the start values of the click timing.

#include <cstdio>

#include "gui/gui.h"
#include "gui/internal.h"
#include "platform/pc/bios.h"
#include "platform/pc/system.h"

namespace gui {

// [SECTION] State

WindowRec* BottomWindow = nullptr;  // nil exactly when TopWindow is nil
WindowRec* TopWindow = nullptr;     // the window that receives input
uint8_t GuiError = 0;               // 0 or 255; cleared only by TakeGuiError

uint8_t ArrowTextColor = 0;
uint8_t ArrowHotKeyColor = 1;
uint8_t ButtonFaceColor = 7;
uint8_t ButtonLightColor = 15;
uint8_t ButtonShadowColor = 8;
uint8_t PromptTextColor = 15;
uint8_t PromptBackColor = 0;
uint8_t CaretColor = 3;
uint8_t PromptShadowColor = 8;
uint8_t PromptLightColor = 7;
uint8_t TrackEdgeColor = 1;
uint8_t TrackColor = 1;
uint8_t TrackFarEdgeColor = 1;
uint8_t ThumbFaceColor = 3;
uint8_t ThumbLightColor = 11;
uint8_t ThumbShadowColor = 8;
uint8_t TrackIdleColor = 1;

uint8_t KeyChar = 0;   // 0: no key, or an extended one
uint8_t ScanCode = 0;  // extended scan code, else 0

IdStr EventId;    // emptied by every dispatch
IdStr PendingId;  // non-empty for exactly one dispatch
bool PromptEntered = false;

uint8_t MouseBtnState[3] = {};  // 0..3, one transition per dispatch
bool MouseBtnDown[3] = {};
uint8_t ClickCount[3] = {};     // wraps at 256
int32_t LastPressTime[3] = {};  // ticks, 0..TicksPerDay-1
uint8_t DoubleClickTicks = 5;   // ticks
int32_t NextRepeatTime = 0;     // ticks; may reach TicksPerDay until the next test

const void* LastPressTarget = nullptr;  // a control of TopWindow, or nil
bool WindowsChangedSincePress = false;  // set by CreateWindow and DeleteWindow, cleared by a left press

ButtonRec* PressedButton = nullptr;  // a button of TopWindow, or nil
PromptRec* ActivePrompt = nullptr;   // a prompt of TopWindow, or nil
ScrollBarRec* ActiveScrollBar = nullptr;

int16_t CaretPos = 0;  // 1..MaxLen while a prompt is focused
int16_t PrevCaretPos = 0;
uint8_t FirstVisible = 1;  // 1 whenever no prompt is focused
bool CaretShown = false;
bool InsertMode = false;
PString PromptUndoText;

// [SECTION] Start-up and the failure flag

void GuiInit() {
    // 1. No window.
    BottomWindow = nullptr;
    TopWindow = nullptr;
    // 2. The colour scheme.
    ArrowTextColor = 0;
    ArrowHotKeyColor = 1;
    ButtonFaceColor = 7;
    ButtonLightColor = 15;
    ButtonShadowColor = 8;
    PromptTextColor = 15;
    PromptBackColor = 0;
    CaretColor = 3;
    PromptShadowColor = 8;
    PromptLightColor = 7;
    TrackEdgeColor = 1;
    TrackColor = 1;
    TrackFarEdgeColor = 1;
    ThumbFaceColor = 3;
    ThumbLightColor = 11;
    ThumbShadowColor = 8;
    TrackIdleColor = 1;
    // 3, 4. No capture, no focus, every button up.
    PressedButton = nullptr;
    ActivePrompt = nullptr;
    ActiveScrollBar = nullptr;
    for (int b = 0; b < 3; ++b) {
        MouseBtnDown[b] = false;
        MouseBtnState[b] = 0;
    }
    // 5, 6.
    PendingId.Clear();
    DoubleClickTicks = 5;
    // 7. The last press lies 256 ticks back, so the first press is never a repeat.
    int32_t back = static_cast<int32_t>(bios::Ticks()) - 256;
    if (back < 0) back += TicksPerDay;
    for (int b = 0; b < 3; ++b) {
        ClickCount[b] = 0;
        LastPressTime[b] = back;
    }
    LastPressTarget = nullptr;
    WindowsChangedSincePress = false;
    // 8.
    GuiError = 0;
    // The rest starts zero, empty or false.
    EventId.Clear();
    KeyChar = 0;
    ScanCode = 0;
    PromptEntered = false;
    NextRepeatTime = 0;
    CaretPos = 0;
    PrevCaretPos = 0;
    FirstVisible = 1;
    CaretShown = false;
    InsertMode = false;
    PromptUndoText.Clear();
}

uint8_t TakeGuiError() {
    uint8_t e = GuiError;
    GuiError = 0;
    return e;
}

// Ends through the run-time, so the termination hooks put the screen and
// the host terminal back; exit code 1, as for every fatal end.
void CheckFailed(const char* file, int line, const char* expr) {
    std::fflush(stdout);
    std::fprintf(stderr, "fdialog: toolkit check failed at %s:%d: %s\n", file, line, expr);
    std::fflush(stderr);
    sys::Halt(1);
}

}  // namespace gui
