// The frame rhythm of the emulated PC: the one way down from the devices to
// whatever shows the picture. The retrace, the key reads, the pause and the
// mode switch call here; the host's display installs its entry points at
// start-up, as a real PC's vectors are set by whatever is loaded. Until then
// (and after the display closes) a frame passes on the clock alone, no
// picture is shown and no key can come. Only the platform includes it.
#pragma once

#include <cstdint>

namespace frame {

// What the host's display answers with. Every entry is set.
struct HostEntries {
    void (*endFrame)();    // a frame ends: present, take input, pace
    void (*pump)();        // from any device call: present and take input once a frame is due
    void (*waitForKey)();  // a key read waits: frames pass until a key is in the buffer
    void (*videoModeChanged)(uint8_t mode);  // the BIOS video mode byte changed
    void (*close)();                         // the program's end: the display closes
    bool (*displayAvailable)();              // the video BIOS asks: a display exists (headless, or a window)
};

// The display installs its entries when it opens and removes them when it
// closes.
void InstallHost(const HostEntries& entries);
void RemoveHost();

// [SECTION] What the devices call

// One frame ends (the retrace, each frame of the pause).
void EndFrame();
// Any device call that may take long: lets the display present a due frame.
void Pump();
// A key read waits for one frame or more. False when no display is
// installed: then no key can ever come.
bool WaitForKey();
void VideoModeChanged(uint8_t mode);
// The display combination of the video BIOS: a display is attached.
bool DisplayAvailable();
// The run-time's end: closes the display, if one is installed.
void CloseDisplay();

}  // namespace frame
