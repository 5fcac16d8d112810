// The GUI toolkit: a stack of windows with buttons, one-line text prompts and
// scroll bars, a polling event dispatcher, the message box and the fatal
// "GUI Unit Error:" report. Draws through gfx, reads the mouse through mouse
// and the keyboard and clock through the BIOS; every record comes from the
// bounded heap. It knows nothing of the dialogs built on it.
#pragma once

#include <cstdint>

#include "gfx/gfx.h"
#include "platform/pc/bios.h"
#include "platform/pc/pstring.h"

namespace gui {

struct ButtonRec;
struct PromptRec;
struct ScrollBarRec;

using IdStr = PStr<8>;        // control ids and EventId
using CaptionStr = PStr<32>;  // button captions

// [SECTION] Records

// A set of 256 character codes, one bit each (a prompt's ExtraChars).
struct CharSet {
    uint8_t Bits[32] = {};
    bool Has(uint8_t c) const { return (Bits[c >> 3] >> (c & 7)) & 1; }
    void Add(uint8_t c) { Bits[c >> 3] |= static_cast<uint8_t>(1u << (c & 7)); }
};

struct WindowRec {
    WindowRec* Above;             // window created after this one; nil for the top
    WindowRec* Below;             // window created before this one; nil for the bottom
    gfx::ImageBlock* Background;  // pixels under the window at creation; nil if not saved
    int16_t X1, Y1, X2, Y2;       // window rectangle, corners included
    ButtonRec* Buttons;           // head of the button list (newest first)
    PromptRec* Prompts;           // head of the prompt list
    ScrollBarRec* ScrollBars;     // head of the scroll-bar list
    IdStr SavedEventId;           // EventId when the window was created
};

struct ButtonRec {
    ButtonRec* Next;      // button created before this one; nil at the tail
    ButtonRec* Prev;      // button created after this one; nil at the head
    int16_t X1, Y1;       // top-left corner
    int16_t X2, Y2;       // bottom-right corner, inclusive
    CaptionStr Caption;   // never empty (an empty caption is stored as " ")
    gfx::FontRec Font;    // copied at creation
    uint8_t HotKeyPos;    // 1-based caption position of the hot key; 0 = none
    uint8_t HotKeyCode;   // scan code of Alt + hot key; 0 = none
    uint8_t TextColor;    // caption colour
    uint8_t HotKeyColor;  // colour of the character at HotKeyPos
    bool AutoRepeat;      // fires at the press and again while held
    uint8_t RepeatDelay;  // ticks from the press to the first repeat
    uint8_t RepeatRate;   // ticks between later repeats; 0 = every dispatch
    bool Pressed;         // drawn in the pressed look
    IdStr Id;             // reported in EventId when the button fires
    bool FitsText;        // exactly the caption plus a 1-pixel frame
};

struct PromptRec {
    PromptRec* Next;     // prompt created before this one; nil at the tail
    PromptRec* Prev;     // prompt created after this one; nil at the head
    int16_t X1, Y1;      // top-left corner of the frame
    int16_t X2, Y2;      // bottom-right corner of the frame, inclusive
    uint8_t Width;       // character cells shown, at least 3
    uint8_t MaxLen;      // largest text length editing produces
    uint8_t Accept;      // Accept* flags
    CharSet ExtraChars;  // further characters accepted by typing
    PString Text;        // the text; the owner reads and writes it
    gfx::FontRec Font;   // copied at creation
    IdStr Id;            // reported in EventId when the prompt loses the focus
};

struct ScrollBarRec {
    ScrollBarRec* Next;      // bar created before this one; nil at the tail
    ScrollBarRec* Prev;      // bar created after this one; nil at the head
    ButtonRec* DecButton;    // arrow at the top or left end (-Step)
    ButtonRec* IncButton;    // arrow at the bottom or right end (+Step)
    int16_t X1, Y1, X2, Y2;  // the whole bar with both arrows, inclusive
    int16_t TrackStart;      // first track pixel along the long axis
    int16_t TrackEnd;        // last track pixel along the long axis
    int16_t TrackLen;        // TrackEnd - TrackStart + 1
    int16_t MinPos;          // number of the first item
    int16_t MaxPos;          // number of the last item
    int16_t Position;        // number of the first visible item
    int16_t PrevPosition;    // Position when the owner last acknowledged
    uint16_t PageSize;       // items visible at once
    uint16_t ItemCount;      // MaxPos - MinPos + 1
    int16_t Step;            // one arrow press moves Position by this
    bool Horizontal;         // wider than high
    bool Changed;            // Position moved or range reset since the last ack
    IdStr Id;                // reported in EventId at the release of a press on the bar
};

// Prompt Accept flags.
constexpr uint8_t AcceptDigits = 0x01;    // 0..9
constexpr uint8_t AcceptUpper = 0x02;     // a..z become A..Z before the tests
constexpr uint8_t AcceptLetters = 0x04;   // A..Z, a..z
constexpr uint8_t AcceptNumber = 0x08;    // + - . 0..9 E e
constexpr uint8_t AcceptWild = 0x10;      // * ?
constexpr uint8_t AcceptFileName = 0x20;  // DOS file-name characters, upper-cased
constexpr uint8_t AcceptPath = 0x40;      // file-name characters plus : and backslash
constexpr uint8_t AcceptAny = 0x80;       // 32..255

// [SECTION] State

constexpr int32_t TicksPerDay = bios::TicksPerDay;  // BIOS ticks from midnight to midnight
constexpr int32_t HalfDayTicks = TicksPerDay / 2;   // repeat-due window

// Each variable of the toolkit is declared once, here or (what only the
// toolkit's own pieces use) in gui/internal.h, with its meaning; state.cpp
// defines them all, and GuiInit gives them their start values.

extern WindowRec* TopWindow;  // last open window, the one that gets input and new controls; nil when none
extern uint8_t GuiError;      // 0, or CreationFailed after a failed creation; cleared only by TakeGuiError

constexpr uint8_t CreationFailed = 255;  // GuiError after a creation that found no memory

// Colour scheme (palette indices), read at every redraw; GuiInit sets the
// standard scheme.
extern uint8_t ArrowTextColor;     // scroll-bar arrow captions (copied at creation)
extern uint8_t ArrowHotKeyColor;   // arrow hot-key colour (copied at creation)
extern uint8_t ButtonFaceColor;    // button face and caption background
extern uint8_t ButtonLightColor;   // top/left edge of a raised button
extern uint8_t ButtonShadowColor;  // bottom/right raised; top/left pressed
extern uint8_t PromptTextColor;    // prompt text
extern uint8_t PromptBackColor;    // prompt background
extern uint8_t CaretColor;         // XORed in for the caret
extern uint8_t PromptShadowColor;  // top/left of the prompt frame
extern uint8_t PromptLightColor;   // bottom/right of the prompt frame
extern uint8_t TrackEdgeColor;     // first edge line of a scroll track
extern uint8_t TrackColor;         // track body
extern uint8_t TrackFarEdgeColor;  // last edge line of a track
extern uint8_t ThumbFaceColor;     // thumb face
extern uint8_t ThumbLightColor;    // thumb top/left
extern uint8_t ThumbShadowColor;   // thumb bottom/right
extern uint8_t TrackIdleColor;     // whole track when nothing scrolls

// What the last dispatch left for the owner's loop. A key that a control
// used is gone from KeyChar and ScanCode.
extern uint8_t KeyChar;     // character of the last key; 0 = none or extended
extern uint8_t ScanCode;    // scan code of an extended key; else 0
extern IdStr EventId;       // id of the control that fired; empty = none
extern bool PromptEntered;  // the last prompt to lose the focus was left with Enter

// Mouse buttons, index 0 left, 1 right, 2 middle.
extern uint8_t MouseBtnState[3];  // 0 up, 1 went down, 2 held, 3 went up; one step per dispatch
// Presses in a row (2 = double click), wrapping at 256. The left button's
// presses count in a row only on the same control, or each on no control,
// with no window created or deleted between them. An owner that hit-tests
// an area of its own tells its places apart itself: when a press lands
// elsewhere in it than the press before, it sets ClickCount[0] back to 1.
extern uint8_t ClickCount[3];

extern PromptRec* ActivePrompt;  // prompt of TopWindow with the keyboard focus; nil: none

// [SECTION] State and windows

void GuiInit();
uint8_t TakeGuiError();

void CreateWindow(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, bool SaveBackground);
void DeleteWindow();

// [SECTION] Input polling and dispatcher

void PollKey();
void DispatchEvents();

// [SECTION] Heap needs, for owners that keep room for a window to come

// A window's record and, when it saves them, the pixels it covers (the
// rectangle clamped to the screen as CreateWindow clamps it).
uint32_t WindowHeapBytes(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, bool SaveBackground);
uint32_t ButtonHeapBytes();
uint32_t PromptHeapBytes();
// All that SystemMessage takes while its box is open.
uint32_t MessageHeapBytes(const PString& Msg, const gfx::FontRec& Font);

// [SECTION] Message box

void SystemMessage(const PString& Msg, const gfx::FontRec& Font);
// The same box asking a question, with "  Ok  " (Alt+O, Enter) and
// "Cancel" (Alt+C, Esc): true for Ok. False at once when the box cannot be
// made.
bool AskMessage(const PString& Msg, const gfx::FontRec& Font);
// All that AskMessage takes while its box is open.
uint32_t AskHeapBytes(const PString& Msg, const gfx::FontRec& Font);

// [SECTION] Buttons and fills

void CreateButton(const PString& Id, int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, const PString& Caption,
                  uint8_t HotKeyPos, const gfx::FontRec& Font, uint8_t TextColor, uint8_t HotKeyColor,
                  bool AutoRepeat, uint8_t RepeatDelay, uint8_t RepeatRate);
void DrawButton(ButtonRec* Button);
void PaintButton(ButtonRec* Button, bool Pressed);
void FillArea(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, uint8_t Colour);
void XorArea(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, uint8_t Colour);

// [SECTION] Prompts

void CreatePrompt(const PString& Id, int16_t X, int16_t Y, uint8_t Width, uint8_t MaxLen, uint8_t Accept,
                  const CharSet& ExtraChars, const PString& Text, const gfx::FontRec& Font);
PromptRec* GetPromptPtr(const PString& Id);
void FocusPrompt(PromptRec* Prompt);
void DrawPrompt(PromptRec* Prompt);

// [SECTION] Scroll bars

void CreateScrollBar(const PString& Id, int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, int16_t MinPos,
                     int16_t MaxPos, int16_t Position, uint16_t PageSize, int16_t Step,
                     const gfx::FontRec& Font, bool AutoRepeat, uint8_t RepeatDelay, uint8_t RepeatRate);
ScrollBarRec* GetScrollPtr(const PString& Id);
void SetScrollBar(ScrollBarRec* Bar, int16_t MinPos, int16_t MaxPos, int16_t Position, uint16_t PageSize);
void ScrollBy(ScrollBarRec* Bar, int16_t Delta);
void AckScrollBar(ScrollBarRec* Bar);

// The mouse wheel: a notch over a scroll bar of the top window, or over an
// area tied to one, steps the bar WheelSteps times as its arrow does (up or
// left for a notch away from the user) and reports the bar's id in
// EventId, while the left button is up. TieScrollArea ties the rectangle
// (corners included) of the top window to Bar, for example the list the
// bar scrolls; the tie ends with the window. At most MaxScrollTies areas
// are tied at once; one more sets GuiError as a failed creation does.
constexpr int16_t WheelSteps = 3;
constexpr int MaxScrollTies = 8;
void TieScrollArea(ScrollBarRec* Bar, int16_t X1, int16_t Y1, int16_t X2, int16_t Y2);

}  // namespace gui
