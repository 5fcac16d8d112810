// The video BIOS's display combination as the host's display answers it:
// a VGA with an analogue colour display while one is available.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/host/display/display.h"
#include "platform/pc/vga.h"

namespace {

TEST(Vga, DisplayCombinationFollowsTheDisplay) {
    uint8_t bl = vga::ReadDisplayCombination(0x10);
    EXPECT_EQ(bl, display::DisplayAvailable() ? 0x08 : 0x10);
}

}  // namespace
