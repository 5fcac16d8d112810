// The host's input on its way to the mouse driver: the pointer and the
// wheel move at once; each button change is queued with the place where it
// happened and applied one per button per frame, so that a press and its
// release within one frame (a quick tap) are both seen. The window's close
// request waits here for the next frame.
#include "platform/host/input/input.h"

#include <cstdint>

#include "platform/pc/host_side.h"

namespace display {

namespace {

constexpr int QueueCap = 64;  // button changes waiting to be applied
constexpr int Buttons = 3;

struct ButtonChange {
    uint8_t button;  // 0 left, 1 right, 2 middle
    bool down;
    int16_t x, y;  // driver units where it happened
};

ButtonChange Queue[QueueCap];     // ring of button changes, oldest at QueueHead
int QueueHead = 0, QueueLen = 0;  // 0 <= QueueLen <= QueueCap
bool CloseAsked = false;          // the window was closed; acted on at the next frame

void ApplyChange(const ButtonChange& c) {
    mousedrv::SetHostButton(c.button, c.down, c.x, c.y);  // the driver notes the press or release there
}

void DropOldest() {
    QueueHead = (QueueHead + 1) % QueueCap;
    --QueueLen;
}

}  // namespace

void HostMove(int x640, int y200) {
    mousedrv::SetHostPosition(x640, y200);
}

void HostWheel(int notches) {
    mousedrv::AddHostWheel(notches);
}

void HostButton(int button, bool down) {
    if (button < 0 || button >= Buttons) return;
    if (QueueLen == QueueCap) {  // far behind: the oldest change goes to the driver at once
        ApplyChange(Queue[QueueHead]);
        DropOldest();
    }
    Queue[(QueueHead + QueueLen) % QueueCap] =
        ButtonChange{static_cast<uint8_t>(button), down, static_cast<int16_t>(mousedrv::HostX()),
                     static_cast<int16_t>(mousedrv::HostY())};
    ++QueueLen;
}

void RequestClose() {
    CloseAsked = true;
}

void ApplyButtonChanges() {
    bool used[Buttons] = {};
    while (QueueLen > 0) {
        const ButtonChange& c = Queue[QueueHead];
        if (used[c.button]) break;
        used[c.button] = true;
        ApplyChange(c);
        DropOldest();
    }
}

bool CloseRequested() {
    return CloseAsked;
}

void ResetInput() {
    QueueHead = QueueLen = 0;
    CloseAsked = false;
}

}  // namespace display
