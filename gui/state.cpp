// The toolkit's state: the window stack, the creation-failure flag, the
// colour scheme, the last key, the event result, the mouse-button machines,
// focus and capture, the areas tied to scroll bars for the wheel, and the
// editing state of the focused prompt.
// Relies on the BIOS tick counter for the start values of the click timing.

#include <cstdio>

#include "gui/gui.h"
#include "gui/internal.h"
#include "platform/pc/bios.h"
#include "platform/pc/system.h"

namespace gui {

// [SECTION] State (each variable described where gui.h or gui/internal.h declares it)

WindowRec* BottomWindow = nullptr;
WindowRec* TopWindow = nullptr;
uint8_t GuiError = 0;

uint8_t ArrowTextColor, ArrowHotKeyColor;
uint8_t ButtonFaceColor, ButtonLightColor, ButtonShadowColor;
uint8_t PromptTextColor, PromptBackColor, CaretColor, PromptShadowColor, PromptLightColor;
uint8_t TrackEdgeColor, TrackColor, TrackFarEdgeColor, TrackIdleColor;
uint8_t ThumbFaceColor, ThumbLightColor, ThumbShadowColor;

uint8_t KeyChar = 0;
uint8_t ScanCode = 0;
IdStr EventId;
IdStr PendingId;
bool PromptEntered = false;

uint8_t MouseBtnState[3] = {};
bool MouseBtnDown[3] = {};
uint8_t ClickCount[3] = {};
int32_t LastPressTime[3] = {};
uint8_t DoubleClickTicks = 5;
int32_t NextRepeatTime = 0;
const void* LastPressTarget = nullptr;
bool WindowsChangedSincePress = false;

ButtonRec* PressedButton = nullptr;
PromptRec* ActivePrompt = nullptr;
ScrollBarRec* ActiveScrollBar = nullptr;

ScrollTie ScrollTies[MaxScrollTies] = {};
int16_t WheelNotches = 0;

int16_t CaretPos = 0;
int16_t PrevCaretPos = 0;
uint8_t FirstVisible = 1;
bool CaretShown = false;
bool InsertMode = false;
PString PromptUndoText;

namespace {

// The standard colour scheme, which GuiInit puts into the variables above.
struct SchemeColor {
    uint8_t* Variable;
    uint8_t Value;
};
constexpr SchemeColor StandardScheme[] = {
    {&ArrowTextColor, gfx::Black},       {&ArrowHotKeyColor, gfx::Blue},
    {&ButtonFaceColor, gfx::LightGray},  {&ButtonLightColor, gfx::White},
    {&ButtonShadowColor, gfx::DarkGray}, {&PromptTextColor, gfx::White},
    {&PromptBackColor, gfx::Black},      {&CaretColor, gfx::Cyan},
    {&PromptShadowColor, gfx::DarkGray}, {&PromptLightColor, gfx::LightGray},
    {&TrackEdgeColor, gfx::Blue},        {&TrackColor, gfx::Blue},
    {&TrackFarEdgeColor, gfx::Blue},     {&ThumbFaceColor, gfx::Cyan},
    {&ThumbLightColor, gfx::LightCyan},  {&ThumbShadowColor, gfx::DarkGray},
    {&TrackIdleColor, gfx::Blue},
};

constexpr uint8_t StandardDoubleClickTicks = 5;  // about 0.27 s
constexpr int32_t FirstPressBack = 256;          // ticks the start-up puts the last press back

}  // namespace

// [SECTION] Start-up and the failure flag

void GuiInit() {
    // No window.
    BottomWindow = nullptr;
    TopWindow = nullptr;
    // The standard colour scheme.
    for (const SchemeColor& c : StandardScheme) *c.Variable = c.Value;
    // No capture, no focus, every button up.
    PressedButton = nullptr;
    ActivePrompt = nullptr;
    ActiveScrollBar = nullptr;
    // No area tied to a bar, no wheel notches waiting.
    for (ScrollTie& t : ScrollTies) t = ScrollTie{};
    WheelNotches = 0;
    for (int b = 0; b < 3; ++b) {
        MouseBtnDown[b] = false;
        MouseBtnState[b] = 0;
    }
    // No hot key queued; the double-click time.
    PendingId.Clear();
    DoubleClickTicks = StandardDoubleClickTicks;
    // The last press lies 256 ticks back, so the first press is never a repeat.
    int32_t back = static_cast<int32_t>(bios::Ticks()) - FirstPressBack;
    if (back < 0) back += TicksPerDay;
    for (int b = 0; b < 3; ++b) {
        ClickCount[b] = 0;
        LastPressTime[b] = back;
    }
    LastPressTarget = nullptr;
    WindowsChangedSincePress = false;
    // No failure.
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
