// Screenshots of the script's shot and view commands: the frame buffer as a
// palette PNG, or what a person sees (the pointer composed over it) as an
// RGB PNG, both through the one rule for colour registers.
#include "platform/host/picture/shots.h"

#include "platform/host/picture/picture.h"
#include "platform/host/png/png.h"
#include "platform/pc/host_side.h"
#include "platform/pc/vga.h"

namespace display {

namespace {
constexpr int ScreenW = vga::ScreenWidth, ScreenH = vga::ScreenHeight, ScreenPixels = vga::ScreenBytes;
}  // namespace

void ComposeView(uint8_t* rgb) {
    static uint8_t composed[ScreenPixels];
    mousedrv::ComposePointer(vga::VideoMem, composed);
    for (int i = 0; i < ScreenPixels; ++i)
        for (int c = 0; c < 3; ++c) rgb[i * 3 + c] = Dac6To8(vga::Dac[composed[i]][c] & 63);
}

bool SaveShot(const std::string& path, std::string& err) {
    uint8_t pal[256][3];
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) pal[i][c] = Dac6To8(vga::Dac[i][c] & 63);
    return png::WritePalettePng(path, vga::VideoMem, ScreenW, ScreenH, pal, err);
}

bool SaveView(const std::string& path, std::string& err) {
    static uint8_t rgb[ScreenPixels * 3];
    ComposeView(rgb);
    return png::WriteRgbPng(path, rgb, ScreenW, ScreenH, err);
}

}  // namespace display
