// The graphics layer's start-up: termination hook and heap policy, the
// system fonts from the video BIOS, the text defaults, and the VGA and
// processor checks, each of which a command-line option can switch off.
#include "gfx/gfx.h"
#include "gfx/local.h"
#include "platform/pc/console.h"
#include "platform/pc/heap.h"
#include "platform/pc/system.h"
#include "platform/pc/vga.h"

namespace gfx {

// [SECTION] State (described in gfx/gfx.h and gfx/local.h)

bool S3Detected = false;

namespace {
constexpr uint8_t DisplayVgaColour = 0x08;  // display combination: VGA, analogue colour
constexpr uint8_t DisplayNoAnswer = 0x10;   // BL preset; a BIOS without the service keeps it
constexpr uint32_t S3SearchBytes = 512;

// True when one of the arguments 1..count is the option, in any letter case,
// as a whole word. Reports the option's line once when found.
bool OptionGiven(const char* option, const char* line) {
    const PString wanted = option;
    for (int i = 1; i <= sys::ParamCount(); ++i) {
        if (UpperCase(sys::ParamStr(i)) == wanted) {
            con::WriteLn(std::string_view(line));
            return true;
        }
    }
    return false;
}

void RefuseMachine(const char* line) {
    con::WriteLn(std::string_view(line));
    con::Flush();
    sys::Halt(1);
}
}  // namespace

bool VgaPresent() {
    return vga::ReadDisplayCombination(DisplayNoAnswer) == DisplayVgaColour;
}

bool DetectS3() {
    return FindS3(vga::VideoRom(), vga::VideoRomSize());
}

bool FindS3(const uint8_t* rom, uint32_t size) {
    const uint32_t n = size < S3SearchBytes ? size : S3SearchBytes;
    uint8_t window[3] = {' ', ' ', ' '};  // the last three bytes read
    for (uint32_t i = 0; i < n; ++i) {
        window[0] = window[1];
        window[1] = window[2];
        window[2] = rom[i];
        const bool spaceFirst = window[0] == ' ' && window[1] == 'S' && window[2] == '3';
        const bool spaceLast = window[0] == 'S' && window[1] == '3' && window[2] == ' ';
        if (spaceFirst || spaceLast) return true;
    }
    return false;
}

void GraphicsInit() {
    // Termination hook, chained; a failed allocation yields nil.
    PrevExitProc = sys::ExitProc;
    sys::ExitProc = ExitReport;
    heap::SetNilOnFailure(true);
    // System fonts from the video BIOS, or left empty.
    if (OptionGiven("/SYSFONTS", "Finding System Font Pointers overrid.")) {
        SysFont8x16 = SysFont8x14 = SysFont8x8 = FontRec{};
    } else {
        GetRomFont(6, SysFont8x16.Bitmap);
        SysFont8x16.Width = 8;
        SysFont8x16.Height = 16;
        GetRomFont(2, SysFont8x14.Bitmap);
        SysFont8x14.Width = 8;
        SysFont8x14.Height = 14;
        GetRomFont(3, SysFont8x8.Bitmap);
        SysFont8x8.Width = 8;
        SysFont8x8.Height = 8;
    }
    // Text defaults.
    SetTextColors(White, Black);
    SetTextJustify(255, 255);
    // A VGA, unless /VGA says not to look.
    if (!OptionGiven("/VGA", "VGA detection overrid.") && !VgaPresent())
        RefuseMachine("VGA compatible required.");
    // An 80386 or later, unless /CPU.
    if (!OptionGiven("/CPU", "CPU detection overrid.") && sys::ProcessorClass() < 2)
        RefuseMachine("80386+ required.");
    // The S3 search, unless /S3.
    if (OptionGiven("/S3", "S3 detection overrid."))
        S3Detected = false;
    else
        S3Detected = DetectS3();
}

}  // namespace gfx
