// Frame pacing on the host's clock, 70 frames a second: when the next frame
// is due, for the back ends that show a picture in time. Only the back ends
// (and their tests) include this header.
#pragma once

namespace display {

namespace pacing {
// The next frame is due one period from now.
void Start();
// Milliseconds until the next frame is due (or the one that many frames
// later), rounded up; 0 once it is.
int MillisUntilDue(int later = 0);
// While the window stands still: how many frames after the next one the
// display may sleep through, so that it wakes at the first frame due at or
// after the next BIOS tick (the program's timers change only then); at
// most most, and 0 while frames slept through are still to be taken.
int FramesUntilNextTick(int most);
// The due frame was taken: the next is one period later. sleptThrough: the
// display slept that many frames past it by choice; those are then due at
// once, one a wait, and not lost. A program that fell behind by itself
// gets no burst: the next frame is one period from now.
void FrameTaken(int sleptThrough = 0);
// True once a frame is due for a pump (a present between frames); the next
// pump is due one period later.
bool PumpDue();
// Sleeps for ms milliseconds.
void Sleep(int ms);
}  // namespace pacing

}  // namespace display
