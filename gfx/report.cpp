// The heap guard and the fatal reports: the heap-overflow report, the
// termination hook that names the class of a run-time error, and the
// pieces every fatal report of the layer is written with.
#include <cstdio>

#include "gfx/gfx.h"
#include "gfx/local.h"
#include "platform/pc/console.h"
#include "platform/pc/heap.h"
#include "platform/pc/system.h"
#include "platform/pc/vga.h"

namespace gfx {

// [SECTION] State (described in gfx/gfx.h and gfx/local.h)

sys::ExitHook PrevExitProc = nullptr;

// [SECTION] Report pieces

PString IntText(int64_t v) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v));
    return PString(buf);
}

PString KiloText(int64_t bytes) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(bytes) / 1024.0);
    return PString(buf);
}

PString BytesText(int64_t bytes) {
    PString s = IntText(bytes);
    s += std::string_view(" bytes (");
    s += KiloText(bytes);
    s += std::string_view("K).");
    return s;
}

void BeginReport() {
    SetTextMode();
}

void ReportLine(const PString& s) {
    con::WriteLn(s);
}

void EndReport() {
    con::WriteLn(std::string_view("Program terminated."));
    con::Flush();
    sys::Halt(1);
}

// [SECTION] Heap overflow

void HeapOverflow(int32_t Size) {
    const int32_t free = heap::MemAvail();
    const int32_t largest = heap::MaxAvail();
    BeginReport();
    ReportLine("Internal Error: Heap overflow.");
    PString s = "Failed on allocation of ";
    s += BytesText(Size);
    ReportLine(s);
    if (Size > static_cast<int32_t>(heap::MaxBlock)) {
        s = "Maximum single allocation Size: ";
        s += BytesText(heap::MaxBlock);
        ReportLine(s);
    }
    ReportLine("Please free more conventional memory.");
    s = "Current total heap space: ";
    s += BytesText(free);
    ReportLine(s);
    s = "Current maximum contiguous block on heap: ";
    s += BytesText(largest);
    ReportLine(s);
    s = "Exceeded by: ";
    s += BytesText(static_cast<int64_t>(Size) - largest);
    ReportLine(s);
    EndReport();
}

// [SECTION] Termination hook

namespace {
const char* ErrorClass(uint8_t n) {
    if (n <= 99) return "Dos Error: ";
    if (n <= 149) return "I/O Error: ";
    if (n <= 199) return "Critical Error: ";
    return "Fatal Error: ";
}
}  // namespace

void ExitReport() {
    // The chain goes on with the hook installed before this one.
    sys::ExitProc = PrevExitProc;
    // A normal end says nothing.
    if (sys::ErrorCode == 0) return;
    // The text screen, unless it is already up.
    if (GetVideoMode() != vga::ModeText) SetTextMode();
    // The class; the run-time's termination message follows on this line.
    con::Write(std::string_view(ErrorClass(sys::ErrorCode)));
    con::Flush();
}

}  // namespace gfx
