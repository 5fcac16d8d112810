// The committed font files: their sizes, and that our converter still makes
// them byte for byte from the Debian font packages (skipped when python3 or
// a source package is missing).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "tests/gfx/capture.h"
#include "tests/support/scratch.h"

namespace {

const std::string Src = FDIALOG_SOURCE_DIR;
const char* const X11Font = "/usr/share/fonts/X11/misc/5x7.pcf.gz";
const char* const VgaBios = "/usr/share/vgabios/vgabios.bin";

bool Exists(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0;
}

TEST(FontData, SizesOfTheCommittedFiles) {
    // Each rom size is 256 times the height in its name: 256 * 14 = 3584.
    const struct {
        const char* name;
        size_t bytes;
    } files[] = {{"5x7font.DAT", 1120}, {"rom8x8.bin", 2048}, {"rom8x14.bin", 3584}, {"rom8x16.bin", 4096}};
    for (const auto& f : files) EXPECT_EQ(testcap::Slurp(Src + "/data/" + f.name).size(), f.bytes) << f.name;
}

TEST(FontData, TheConverterReproducesThem) {
    if (std::system("python3 -c '' 2>/dev/null") != 0) GTEST_SKIP() << "python3 is not installed";
    if (!Exists(X11Font) || !Exists(VgaBios))
        GTEST_SKIP() << "font sources missing: install xfonts-base and vgabios to check the converter";
    scratch::TempDir out;
    using scratch::Quote;
    const std::string tool = "python3 " + Quote(Src + "/tools/fontconv.py") + " ";
    ASSERT_EQ(
        std::system((tool + "x11 " + Quote(X11Font) + " " + Quote(out / "5x7font.DAT") + " 5 7").c_str()), 0);
    // Given a directory, not a file name: this one run has to leave all three rom files there.
    ASSERT_EQ(std::system((tool + "rom " + Quote(VgaBios) + " " + Quote(out.path) + " 2>/dev/null").c_str()),
              0);
    // Compared inside EXPECT_TRUE so that a mismatch doesn't print binary contents.
    for (const char* f : {"5x7font.DAT", "rom8x8.bin", "rom8x14.bin", "rom8x16.bin"})
        EXPECT_TRUE(testcap::Slurp(out / f) == testcap::Slurp(Src + "/data/" + f)) << f << " differs";
}

}  // namespace
