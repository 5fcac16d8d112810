// The window stack: a window owns its controls and, optionally, the pixels
// it covers, which come back when it is deleted. Only the top window gets
// input and new controls. Relies on gfx image capture and the mouse layer.

#include "gfx/gfx.h"
#include "gui/gui.h"
#include "gui/internal.h"
#include "mouse/mouse.h"
#include "platform/pc/heap.h"

namespace gui {

namespace {

int16_t ClampTo(int16_t v, int16_t hi) {
    return v < 0 ? 0 : (v > hi ? hi : v);
}

template <class Rec>
void FreeList(Rec*& head) {
    while (head) {
        Rec* rec = UnlinkHead(head);
        heap::DisposeRec(rec);
    }
}

}  // namespace

void CreateWindow(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, bool SaveBackground) {
    // A new window starts without focus or capture, even if it fails.
    if (GuiError != 0) return;
    ReleaseFocus();
    // The record.
    WindowRec* w = heap::NewRec<WindowRec>();
    if (!w) {
        GuiError = CreationFailed;
        return;
    }
    // The background, with the pointer kept out of the saved pixels.
    gfx::ImageBlock* background = nullptr;
    if (SaveBackground) {
        X1 = ClampTo(X1, gfx::MaxX);
        X2 = ClampTo(X2, gfx::MaxX);
        Y1 = ClampTo(Y1, gfx::MaxY);
        Y2 = ClampTo(Y2, gfx::MaxY);
        mouse::MouseHide();
        gfx::GetImage(X1, Y1, X2, Y2, background);
        mouse::MouseShow();
        if (!background) {
            heap::DisposeRec(w);
            GuiError = CreationFailed;
            return;
        }
    }
    // On top of the stack.
    if (!BottomWindow) {
        w->Above = nullptr;
        w->Below = nullptr;
        BottomWindow = w;
    } else {
        TopWindow->Above = w;
        w->Below = TopWindow;
        w->Above = nullptr;
    }
    TopWindow = w;
    // Its rectangle, no controls yet, and the EventId to give back.
    w->Background = background;
    w->X1 = X1;
    w->Y1 = Y1;
    w->X2 = X2;
    w->Y2 = Y2;
    w->Buttons = nullptr;
    w->Prompts = nullptr;
    w->ScrollBars = nullptr;
    w->SavedEventId = EventId;
    // What lies under the pointer changed: the next press is a first click,
    // and wheel notches still waiting are dropped.
    GuiError = 0;
    LastPressTarget = nullptr;
    WindowsChangedSincePress = true;
    WheelNotches = 0;
}

void DeleteWindow() {
    // Only an open window can go.
    if (!TopWindow) GuiFatal(PString("DeleteWindow\rNo more windows to delete."));
    WindowRec* w = TopWindow;
    // The focus dies with the controls, silently, and so does the last
    // press's control.
    PressedButton = nullptr;
    ActivePrompt = nullptr;
    ActiveScrollBar = nullptr;
    LastPressTarget = nullptr;
    WindowsChangedSincePress = true;
    // Its controls, and the areas tied to its bars; notches still waiting
    // were meant for it.
    UntieScrollAreas(w);
    WheelNotches = 0;
    FreeList(w->Buttons);
    FreeList(w->Prompts);
    FreeList(w->ScrollBars);
    // The pixels it covered.
    if (w->Background) {
        mouse::MouseHide();
        gfx::PutImage(w->X1, w->Y1, w->Background);
        mouse::MouseShow();
        gfx::DisposeImage(w->Background);
    }
    // The EventId of its creation.
    EventId = w->SavedEventId;
    // Off the stack.
    if (BottomWindow == TopWindow) {
        BottomWindow = nullptr;
        TopWindow = nullptr;
    } else {
        GUI_CHECK(w->Below != nullptr && w->Below->Above == w);
        TopWindow = w->Below;
        TopWindow->Above = nullptr;
    }
    heap::DisposeRec(w);
}

uint32_t WindowHeapBytes(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, bool SaveBackground) {
    uint32_t bytes = heap::BlockBytes(sizeof(WindowRec));
    if (SaveBackground)
        bytes += heap::BlockBytes(gfx::ImageSize(ClampTo(X1, gfx::MaxX), ClampTo(Y1, gfx::MaxY),
                                                 ClampTo(X2, gfx::MaxX), ClampTo(Y2, gfx::MaxY)));
    return bytes;
}

ButtonRec* FindHotKeyButton(uint8_t Scan) {
    GUI_CHECK(TopWindow != nullptr);
    for (ButtonRec* b = TopWindow->Buttons; b; b = b->Next)
        if (b->HotKeyCode == Scan) return b;
    return nullptr;
}

}  // namespace gui
