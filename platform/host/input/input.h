// The host's input on its way to the emulated devices: the pointer and the
// buttons from the window, the page or the script, queued so that each
// frame applies at most one change per button, and the window's close.
// Only the host's rooms (and their tests) include this header.
#pragma once

namespace display {

// From the window or the script. A button change is queued with the
// position where it happened; each frame applies at most one change per
// button, so a press and its release that arrive within one frame reach the
// driver in two successive frames.
void HostMove(int x640, int y200);
// The driver's button (0 left, 1 right, 2 middle, as HostButton takes it)
// of a host's button by its place: 0 left, 1 middle, 2 right, the order in
// which SDL (from 1) and the page (from 0) number them; -1 for any other.
constexpr int ButtonAtPlace(int place) {
    return place == 0 ? 0 : place == 1 ? 2 : place == 2 ? 1 : -1;
}
void HostButton(int button, bool down);
// Wheel notches, positive towards the user; the driver counts them at once.
void HostWheel(int notches);
// The window was closed: the program ends at the next frame or key wait.
void RequestClose();
// The frame's share of the queue: the next change of each button.
void ApplyButtonChanges();
bool CloseRequested();
void ResetInput();

}  // namespace display
