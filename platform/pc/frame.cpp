// The frame rhythm: the host's entry points while a display is installed,
// else frames that pass on the clock alone (virtual: one step of 1/70 s;
// the host's: a sleep of 1/70 s). Relies on the clock only.
#include "platform/pc/frame.h"

#include <chrono>
#include <thread>

#include "platform/pc/internal.h"

namespace frame {

namespace {
HostEntries Host{};      // the installed display's entries
bool Installed = false;  // Host holds a display's entries
}  // namespace

void InstallHost(const HostEntries& entries) {
    Host = entries;
    Installed = true;
}

void RemoveHost() {
    Installed = false;
    Host = HostEntries{};
}

void EndFrame() {
    if (Installed) {
        Host.endFrame();
        return;
    }
    if (clk::IsVirtual())
        clk::AdvanceFrame();
    else
        std::this_thread::sleep_for(std::chrono::nanoseconds(1000000000 / clk::FramesPerSecond));
}

void Pump() {
    if (Installed) Host.pump();
}

bool WaitForKey() {
    if (!Installed) return false;
    Host.waitForKey();
    return true;
}

void VideoModeChanged(uint8_t mode) {
    if (Installed) Host.videoModeChanged(mode);
}

bool DisplayAvailable() {
    return Installed && Host.displayAvailable();
}

void CloseDisplay() {
    if (Installed) Host.close();  // the display removes its entries as it closes
    RemoveHost();
}

}  // namespace frame
