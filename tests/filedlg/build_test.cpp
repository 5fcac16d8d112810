// Building the dialog and its sub-dialogs when memory runs out at every
// possible point: the window or any control may be missing, and each time
// the call returns an empty result, frees everything it took, puts the
// screen back and leaves no window behind. Runs in-process on the test
// bench of the toolkit (no display), Alt+C or Esc queued to end the loops.
#include <gtest/gtest.h>

#include <string>

#include "filedlg/filedlg.h"
#include "gui/gui.h"
#include "mouse/mouse.h"
#include "platform/bios.h"
#include "platform/heap.h"
#include "tests/support/guiloop.h"
#include "tests/support/hosttree.h"

using namespace filedlg;

namespace {

constexpr uint8_t ScanAltC = 46;
constexpr uint8_t KeyEsc = 27;

// Takes all but about `left` bytes of the heap; Release gives them back.
struct Hog {
    void* block = nullptr;
    uint32_t size = 0;
    explicit Hog(int32_t left) {
        int32_t take = heap::MaxAvail() - left;
        if (take <= 0) return;
        size = static_cast<uint32_t>(take);
        block = heap::GetMem(size);
    }
    ~Hog() {
        if (block) heap::FreeMem(block, size);
    }
};

class DialogBuild : public ::testing::Test {
protected:
    void SetUp() override {
        guiloop::StartGui(64);
        tree_.Add("d SUB\nf README.TXT hello\n");
        tree_.MountFresh('C');
        FileDialogInit();
        mouse::MouseShow();  // as the program runs a dialog: drawing must hide it
    }
    void TearDown() override { mouse::MouseHide(); }
    HostTree tree_;
};

}  // namespace

// From too little for the window to enough for everything, in steps finer
// than any control record: every failure point is met once.
TEST_F(DialogBuild, EveryShortageGivesAnEmptyResultAndTakesNothing) {
    int failed = 0, ran = 0;
    for (int32_t left = 36000; left <= 41000; left += 8) {
        SCOPED_TRACE("bytes left: " + std::to_string(left));
        Hog hog(left);
        const int32_t blocks = heap::BlocksInUse();
        const std::string before = guiloop::Snapshot();
        bios::FlushKeys();
        guiloop::ExtKey(ScanAltC);  // ends the dialog if it gets as far as its loop
        ResultText result = FileDialog("Open", "*.*", guiloop::Font5x7());
        EXPECT_TRUE(result.Empty());
        EXPECT_EQ(gui::TopWindow, nullptr);
        EXPECT_EQ(gui::GuiError, 0) << "the failure flag is taken, not left for the next caller";
        EXPECT_EQ(heap::BlocksInUse(), blocks) << "everything taken was given back";
        EXPECT_EQ(guiloop::Snapshot(), before) << "the screen is put back";
        EXPECT_EQ(ListHead, nullptr);
        (bios::KeyPressed() ? failed : ran)++;  // the key is still there when no loop ran
        if (HasFailure()) break;
    }
    EXPECT_GT(failed, 0);
    EXPECT_GT(ran, 0) << "the last sizes are enough for the whole dialog";
}

TEST_F(DialogBuild, SubDialogsSurviveEveryShortage) {
    DlgFont = guiloop::Font5x7();
    CellW = 5;
    CellH = 7;
    SavedMouseShape = mouse::DefaultMouseShape;
    int failed = 0, ran = 0;
    for (int32_t left = 0; left <= 3200; left += 8) {
        SCOPED_TRACE("bytes left: " + std::to_string(left));
        Hog hog(left);
        const int32_t blocks = heap::BlocksInUse();
        const std::string before = guiloop::Snapshot();
        bios::FlushKeys();
        guiloop::Key(KeyEsc);  // the prompt lets go of its text
        guiloop::Key(KeyEsc);  // and the sub-dialog closes
        RenameMode = true;
        RenameFileDialog("README.TXT");
        EXPECT_FALSE(RenameMode) << "opening the sub-dialog ends the mode, whatever follows";
        EXPECT_EQ(gui::TopWindow, nullptr);
        EXPECT_EQ(heap::BlocksInUse(), blocks);
        EXPECT_EQ(guiloop::Snapshot(), before);
        EXPECT_TRUE(tree_.Exists("README.TXT"));
        (bios::KeyPressed() ? failed : ran)++;
        if (HasFailure()) break;
    }
    EXPECT_GT(failed, 0);
    EXPECT_GT(ran, 0);
    DlgFont = gfx::FontRec();
}
