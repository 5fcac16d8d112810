// The BIOS keyboard buffer (15 keys of character and scan code, as the real
// ring buffer holds), the reads of interrupt 16h, and the run-time's pause.
// Time passes and input comes through the frame rhythm.
#include <cstdint>

#include "platform/pc/bios.h"
#include "platform/pc/frame.h"
#include "platform/pc/host_side.h"
#include "platform/pc/internal.h"

namespace bios {

namespace {
constexpr int BufferKeys = 15;  // the BIOS ring buffer keeps one of its 16 slots empty

struct Key {
    uint8_t ch;    // character, 0 for an extended key
    uint8_t scan;  // scan code
};
Key Buffer[BufferKeys];    // waiting keys, oldest at Head
int Head = 0;              // index of the oldest waiting key
int Count = 0;             // waiting keys, 0..BufferKeys
bool ScanPending = false;  // ReadKey gave 0 and owes the scan code
uint8_t PendingScan = 0;   // that scan code
}  // namespace

bool PushKey(uint8_t ch, uint8_t scan) {
    if (Count == BufferKeys) return false;
    Buffer[(Head + Count) % BufferKeys] = Key{ch, scan};
    ++Count;
    return true;
}

bool KeyPressed() {
    frame::Pump();
    sys::CheckBreak();
    return ScanPending || Count > 0;
}

uint8_t ReadKey() {
    if (ScanPending) {
        ScanPending = false;
        return PendingScan;
    }
    while (Count == 0) {
        if (!frame::WaitForKey())
            sys::EndRun(sys::ExitNoInput, sys::NoInputNote);  // no display: no key can come
        sys::CheckBreak();
    }
    Key k = Buffer[Head];
    Head = (Head + 1) % BufferKeys;
    --Count;
    if (k.ch == 0) {
        ScanPending = true;
        PendingScan = k.scan;
    }
    return k.ch;
}

void FlushKeys() {
    frame::Pump();
    Head = 0;
    Count = 0;
    ScanPending = false;
}

void Delay(uint16_t ms) {
    // Whole frames, rounded: 1,000 ms is 70 frames.
    uint32_t frames = (uint32_t{ms} * clk::FramesPerSecond + 500) / 1000;
    for (uint32_t i = 0; i < frames; ++i) {
        frame::EndFrame();
        sys::CheckBreak();
    }
}

}  // namespace bios
