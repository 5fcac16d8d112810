// Scroll bars: an arrow button at each end, a track between them and a
// raised thumb whose place and length stand for the first visible item and
// the page. The arrows are ordinary buttons of the window. Areas of a
// window tied to a bar take the wheel for it. Relies on gfx lines, the
// mouse layer and the button code.

#include <cmath>

#include "gfx/gfx.h"
#include "gui/gui.h"
#include "gui/internal.h"
#include "mouse/mouse.h"
#include "platform/pc/heap.h"

namespace gui {

namespace {

// Rounds to the nearest integer, halves away from zero.
int32_t RoundHalfAway(double v) {
    return static_cast<int32_t>(std::lround(v));
}

int32_t LastPage(const ScrollBarRec* s) {
    return int32_t{s->MaxPos} - s->PageSize + 1;
}

// A vertical run that may be empty.
void VRun(int y1, int y2, int x, uint8_t colour) {
    if (y1 <= y2)
        gfx::VLine(static_cast<int16_t>(y1), static_cast<int16_t>(y2), static_cast<int16_t>(x), colour);
}

void RedrawHidden(ScrollBarRec* s) {
    mouse::MouseHide();
    DrawScrollBar(s);
    mouse::MouseShow();
}

// The arrow id: the bar's id padded to 8, its 8th character replaced.
IdStr ArrowId(const IdStr& id, uint8_t last) {
    IdStr a = id;
    a.SetLength(8, ' ');
    a[8] = last;
    return a;
}

// Fills one side of the thumb, from..to along the long axis (may be empty).
void FillTrackPart(const ScrollBarRec* s, int from, int to) {
    if (s->Horizontal) {
        FillArea(from, s->Y1, to, s->Y1, TrackEdgeColor);
        FillArea(from, s->Y1 + 1, to, s->Y2 - 1, TrackColor);
        FillArea(from, s->Y2, to, s->Y2, TrackFarEdgeColor);
    } else {
        FillArea(s->X1, from, s->X1, to, TrackEdgeColor);
        FillArea(s->X1 + 1, from, s->X2 - 1, to, TrackColor);
        FillArea(s->X2, from, s->X2, to, TrackFarEdgeColor);
    }
}

// Code page 437 triangles, the arrows' captions.
constexpr uint8_t GlyphRight = 16, GlyphLeft = 17, GlyphUp = 30, GlyphDown = 31;

// Orientation and the track between the two square arrows; returns the
// arrows' side.
int PlaceTrack(ScrollBarRec* s) {
    int w = s->X2 - s->X1 + 1, h = s->Y2 - s->Y1 + 1;
    s->Horizontal = w > h;
    int size = s->Horizontal ? h : w;
    if (s->Horizontal) {
        s->TrackLen = static_cast<int16_t>(w - 2 * size);
        s->TrackStart = static_cast<int16_t>(s->X1 + size);
        s->TrackEnd = static_cast<int16_t>(s->X2 - size);
    } else {
        s->TrackLen = static_cast<int16_t>(h - 2 * size);
        s->TrackStart = static_cast<int16_t>(s->Y1 + size);
        s->TrackEnd = static_cast<int16_t>(s->Y2 - size);
    }
    return size;
}

// The range, a page of at least one item, and a position inside the range
// (1 when the items do not fill a page).
void SetStartRange(ScrollBarRec* s, int16_t MinPos, int16_t MaxPos, int16_t Position, uint16_t PageSize) {
    s->MinPos = MinPos;
    s->MaxPos = MaxPos;
    s->PageSize = PageSize == 0 ? 1 : PageSize;
    s->ItemCount = static_cast<uint16_t>(MaxPos - MinPos + 1);
    if (s->ItemCount < s->PageSize)
        s->Position = 1;
    else if (Position < MinPos)
        s->Position = MinPos;
    else if (Position > LastPage(s))
        s->Position = static_cast<int16_t>(LastPage(s));
    else
        s->Position = Position;
    s->PrevPosition = s->Position;
}

}  // namespace

// [SECTION] Creation and lookup

void CreateScrollBar(const PString& Id, int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, int16_t MinPos,
                     int16_t MaxPos, int16_t Position, uint16_t PageSize, int16_t Step,
                     const gfx::FontRec& Font, bool AutoRepeat, uint8_t RepeatDelay, uint8_t RepeatRate) {
    // Copies of the arguments first; nothing while a creation has failed.
    IdStr id = Id;
    gfx::FontRec font = Font;
    if (GuiError != 0) return;
    GUI_CHECK(TopWindow != nullptr);
    // The record, at the head of the top window's list.
    ScrollBarRec* s = heap::NewRec<ScrollBarRec>();
    if (!s) {
        GuiError = CreationFailed;
        return;
    }
    LinkAtHead(TopWindow->ScrollBars, s);
    // Its rectangle, orientation and track.
    s->X1 = X1;
    s->Y1 = Y1;
    s->X2 = X2;
    s->Y2 = Y2;
    const int size = PlaceTrack(s);
    // The arrows; a failed arrow leaves its pointer nil rather than
    // naming some other button of the window.
    PString dec, inc;
    dec.Append(s->Horizontal ? GlyphLeft : GlyphUp);
    inc.Append(s->Horizontal ? GlyphRight : GlyphDown);
    CreateButton(ArrowId(id, '1'), X1, Y1, X1 + size - 1, Y1 + size - 1, dec, 0, font, ArrowTextColor,
                 ArrowHotKeyColor, AutoRepeat, RepeatDelay, RepeatRate);
    s->DecButton = GuiError == 0 ? TopWindow->Buttons : nullptr;
    CreateButton(ArrowId(id, '2'), X2 - size + 1, Y2 - size + 1, X2, Y2, inc, 0, font, ArrowTextColor,
                 ArrowHotKeyColor, AutoRepeat, RepeatDelay, RepeatRate);
    s->IncButton = GuiError == 0 ? TopWindow->Buttons : nullptr;
    // Range and a position inside it.
    SetStartRange(s, MinPos, MaxPos, Position, PageSize);
    // Step and id; the track and the thumb drawn.
    s->Step = Step;
    s->Changed = false;
    s->Id = id;
    DrawScrollBar(s);
}

ScrollBarRec* GetScrollPtr(const PString& Id) {
    IdStr id = Id;
    GUI_CHECK(TopWindow != nullptr);
    if (!TopWindow->ScrollBars) GuiFatal(PString("GetScrollPtr\rNo scroll bars setup."));
    for (ScrollBarRec* s = TopWindow->ScrollBars; s; s = s->Next)
        if (s->Id == id) return s;
    PString reason("GetScrollPtr\rId String not found.\r\"");
    reason.Append(id);
    reason.Append('"');
    GuiFatal(reason);
}

// [SECTION] Moving the position

void SetScrollBar(ScrollBarRec* Bar, int16_t MinPos, int16_t MaxPos, int16_t Position, uint16_t PageSize) {
    Bar->MinPos = MinPos;
    Bar->MaxPos = MaxPos;
    Bar->Position = Position;
    Bar->PrevPosition = Position;
    Bar->PageSize = PageSize;
    Bar->ItemCount = static_cast<uint16_t>(MaxPos - MinPos + 1);
    Bar->Changed = true;
    DrawScrollBar(Bar);
}

void ScrollBy(ScrollBarRec* Bar, int16_t Delta) {
    ScrollBarRec* s = Bar;
    // Nothing to scroll while every item shows.
    if (s->ItemCount < s->PageSize) return;
    // The new position, clamped to the range.
    int16_t old = s->Position;
    int32_t pos = int32_t{s->Position} + Delta;
    if (pos < s->MinPos)
        pos = s->MinPos;
    else if (pos > LastPage(s))
        pos = LastPage(s);
    s->Position = static_cast<int16_t>(pos);
    // Redrawn only when it moved.
    if (s->Position != old) {
        s->Changed = true;
        RedrawHidden(s);
    }
}

void TrackScrollBar(ScrollBarRec* Bar) {
    ScrollBarRec* s = Bar;
    // A track of fewer than 2 pixels has no scale to drag along.
    if (s->ItemCount <= s->PageSize) return;
    if (s->TrackLen < 2) return;
    // The item under the pointer goes to the middle of the page.
    int32_t m = s->Horizontal ? mouse::MouseX : mouse::MouseY;
    double span = static_cast<uint16_t>(s->TrackLen - 1);
    double v = static_cast<double>(m - s->TrackStart) / span;
    v = v * s->ItemCount;
    v = v + s->MinPos;
    v = v - s->PageSize / 2.0;
    int32_t pos = RoundHalfAway(v);
    // Clamped to the range.
    if (pos < s->MinPos)
        pos = s->MinPos;
    else if (pos > LastPage(s))
        pos = LastPage(s);
    // Redrawn only when it moved.
    if (pos != s->Position) {
        s->Position = static_cast<int16_t>(pos);
        s->Changed = true;
        RedrawHidden(s);
    }
}

void AckScrollBar(ScrollBarRec* Bar) {
    Bar->PrevPosition = Bar->Position;
    Bar->Changed = false;
}

bool StepScrollBar(ScrollBarRec* Bar, bool Dec) {
    int16_t old = Bar->Position;
    ScrollBy(Bar, Dec ? static_cast<int16_t>(-Bar->Step) : Bar->Step);
    return Bar->Position != old;
}

// [SECTION] Areas tied to a bar, for the wheel

void TieScrollArea(ScrollBarRec* Bar, int16_t X1, int16_t Y1, int16_t X2, int16_t Y2) {
    if (GuiError != 0) return;
    GUI_CHECK(TopWindow != nullptr && Bar != nullptr);
    for (ScrollTie& t : ScrollTies)
        if (!t.Window) {
            t = ScrollTie{TopWindow, Bar, X1, Y1, X2, Y2};
            return;
        }
    GuiError = CreationFailed;  // every entry is taken
}

ScrollBarRec* WheelTarget(uint16_t x, uint16_t y) {
    GUI_CHECK(TopWindow != nullptr);
    for (ScrollBarRec* s = TopWindow->ScrollBars; s; s = s->Next)
        if (Inside(s, x, y)) return s;
    for (const ScrollTie& t : ScrollTies)
        if (t.Window == TopWindow && Inside(&t, x, y)) return t.Bar;
    return nullptr;
}

void UntieScrollAreas(const WindowRec* Window) {
    for (ScrollTie& t : ScrollTies)
        if (t.Window == Window) t = ScrollTie{};
}

// [SECTION] Drawing

void DrawScrollBar(ScrollBarRec* Bar) {
    const ScrollBarRec* s = Bar;
    // Nothing to scroll: the whole track idle.
    if (s->PageSize > s->ItemCount) {
        if (s->Horizontal)
            FillArea(s->TrackStart, s->Y1, s->TrackEnd, s->Y2, TrackIdleColor);
        else
            FillArea(s->X1, s->TrackStart, s->X2, s->TrackEnd, TrackIdleColor);
        return;
    }
    if (s->TrackLen < 1) return;
    // The thumb's extent, at least 3 pixels long.
    int a, b;
    if (s->PageSize == s->ItemCount) {
        a = s->TrackStart;
        b = s->TrackEnd;
    } else {
        double span = static_cast<uint16_t>(s->TrackLen - 1);
        int16_t first = static_cast<int16_t>(s->Position - s->MinPos);
        a = s->TrackStart + RoundHalfAway(static_cast<double>(first) / s->ItemCount * span);
        b = s->TrackStart + RoundHalfAway(static_cast<double>(first + s->PageSize) / s->ItemCount * span);
        if (b - a + 1 == 1) {
            if (b == s->TrackEnd)
                --a;
            else
                ++b;
            if (a == s->TrackStart)
                ++b;
            else
                --a;
        } else if (b - a + 1 == 2) {
            if (b == s->TrackEnd)
                --a;
            else
                ++b;
        }
    }
    // Never past the track: a position outside the range or a track of
    // fewer than 3 pixels would otherwise paint over the arrows.
    if (a < s->TrackStart) a = s->TrackStart;
    if (b > s->TrackEnd) b = s->TrackEnd;
    if (a > s->TrackEnd) a = s->TrackEnd;
    if (b < a) b = a;
    // Track before the thumb, the thumb, track after it.
    FillTrackPart(s, s->TrackStart, a - 1);
    if (s->Horizontal)
        DrawThumb(a, s->Y1, b, s->Y2);
    else
        DrawThumb(s->X1, a, s->X2, b);
    FillTrackPart(s, b + 1, s->TrackEnd);
}

void DrawThumb(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2) {
    FillArea(X1 + 1, Y1 + 1, X2 - 1, Y2 - 1, ThumbFaceColor);
    if (X1 <= X2) gfx::HLine(X1, X2 - 1, Y1, ThumbLightColor);
    VRun(Y1 + 1, Y2 - 1, X1, ThumbLightColor);
    if (X1 <= X2) gfx::HLine(X1, X2, Y2, ThumbShadowColor);
    VRun(Y1, Y2, X2, ThumbShadowColor);
}

}  // namespace gui
