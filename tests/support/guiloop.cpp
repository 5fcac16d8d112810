// The toolkit's test bench on the emulated PC, without a display.
#include "tests/support/guiloop.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "gui/gui.h"
#include "mouse/mouse.h"
#include "platform/pc/bios.h"
#include "platform/pc/heap.h"
#include "platform/pc/host_side.h"
#include "platform/pc/internal.h"
#include "platform/pc/vga.h"

namespace guiloop {

namespace {
// Puts the emulated PC into a known state and drives it from its host side, so toolkit code sees
// input as if a user were there. StartGui comes first; the pointer, button, wheel and key calls
// then set or queue input, and Step runs the toolkit over it. Time is the virtual clock, which the
// tick and frame calls move on. Both fonts are fetched on first use and kept in statics.
std::vector<uint8_t> FontBytes;  // the 5 x 7 font file, loaded once
gfx::FontRec Font57;
gfx::FontRec Font816;

// The source tree, from this file's own path (the build passes absolute paths).
std::string SourceDir() {
    std::string f = __FILE__;
    size_t cut = f.rfind("/tests/support/");
    // Cutting at the last match turns /src/tests/support/guiloop.cpp into /src.
    return cut == std::string::npos ? std::string(".") : f.substr(0, cut);
}
}  // namespace

void StartGui(uint32_t heapKib) {
    heap::InitHeap(heapKib);
    heap::SetNilOnFailure(true);
    clk::UseVirtualClock(true);
    clk::SetTimeOfDay(clk::VirtualStartMillis);
    mousedrv::EnableDriver(true);
    mousedrv::SetHostPosition(0, 0);
    mouse::MouseInit();
    gfx::SetGraphicsMode();
    mouse::MouseReset();
    mousedrv::SetHostPosition(0, 0);
    gfx::SetTextColors(15, 0);
    gfx::SetTextJustify(255, 255);
    gfx::SysFont8x16 = Font8x16();  // as the graphics layer's start-up fills it
    bios::FlushKeys();
    gui::GuiInit();
}

const gfx::FontRec& Font5x7() {
    if (FontBytes.empty()) {
        std::ifstream in(SourceDir() + "/data/5x7font.DAT", std::ios::binary);
        FontBytes.assign(std::istreambuf_iterator<char>(in), {});
        // 256 glyphs of 35 bits make 8960 bits, or 1120 bytes. The resize must precede data(), as
        // it can move the buffer.
        FontBytes.resize(1120);
        Font57 = gfx::FontRec{5, 7, FontBytes.data()};
    }
    return Font57;
}

const gfx::FontRec& Font8x16() {
    if (!Font816.Bitmap) {
        const uint8_t* p = nullptr;
        gfx::GetRomFont(6, p);
        Font816 = gfx::FontRec{8, 16, p};
    }
    return Font816;
}

void MoveTo(int x, int y) {
    // The driver counts 640 steps across 320 pixels, so pixel 160 is passed as 320.
    mousedrv::SetHostPosition(x * 2, y);
}
void Press(int button) {
    mousedrv::SetHostButton(button, true);
}
void Release(int button) {
    mousedrv::SetHostButton(button, false);
}

void Wheel(int notches) {
    mousedrv::AddHostWheel(notches);
}

void Key(uint8_t ch) {
    bios::PushKey(ch, 0);
}
void ExtKey(uint8_t scan) {
    bios::PushKey(0, scan);
}

void SetTick(uint32_t tick) {
    // Rounds up: a tick lasts about 54.9 ms, so tick 1 starts at 55, while 54 still belongs to
    // tick 0. The product needs 64 bits.
    uint64_t millis = (uint64_t{tick} * clk::MillisPerDay + bios::TicksPerDay - 1) / bios::TicksPerDay;
    clk::SetTimeOfDay(static_cast<uint32_t>(millis));
}

void PassTicks(uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
        // Waiting for a different value, not a larger one, also works when the counter wraps at
        // midnight.
        uint32_t t = bios::Ticks();
        while (bios::Ticks() == t) clk::AdvanceFrame();
    }
}

void PassFrame() {
    gfx::WaitRetrace();
}

void Step() {
    gfx::WaitRetrace();
    gui::PollKey();
    gui::DispatchEvents();
}

std::string Snapshot() {
    // The explicit length keeps zero bytes, which would otherwise end the string.
    return std::string(reinterpret_cast<const char*>(vga::VideoMem), 64000);
}

int ChangedOutside(const std::string& before, const std::string& after, int x1, int y1, int x2, int y2) {
    int n = 0;
    for (int i = 0; i < 64000; ++i) {
        // Offset 643 is x 3, y 2.
        int x = i % 320, y = i / 320;
        if (x >= x1 && x <= x2 && y >= y1 && y <= y2) continue;
        if (before[i] != after[i]) ++n;
    }
    return n;
}

}  // namespace guiloop
