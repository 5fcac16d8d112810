// Building the dialog and its sub-dialogs when memory runs out at every
// possible point: the window or any control may be missing, and each time
// the call returns an empty result, frees everything it took, puts the
// screen back and leaves no window behind. Runs in-process on the test
// bench of the toolkit (no display), Alt+C or Esc queued to end the loops.
#include <gtest/gtest.h>

#include <string>

#include "filedlg/internal.h"
#include "gui/gui.h"
#include "mouse/mouse.h"
#include "platform/pc/bios.h"
#include "platform/pc/heap.h"
#include "platform/pc/scancodes.h"
#include "tests/support/guiloop.h"
#include "tests/support/hosttree.h"

using namespace filedlg;

namespace {

constexpr uint8_t ScanAltC = bios::AltScanCode('C');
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

// What the listing leaves free is enough for each sub-dialog with its
// failure message over it, and for each message of the dialog's own loop,
// with either font; one granule less is not enough for the largest of them.
// Whether a message box opened shows in the keys left over: a box takes the
// first Esc for itself.
TEST_F(DialogBuild, TheListingsReserveIsWhatTheLargestSubDialogTakes) {
    tree_.Add("f A.TXT\nf XA.TXT\nd FULL\nf FULL/KEEP.TXT\n");
    SavedMouseShape = mouse::DefaultMouseShape;
    struct Case {
        const char* name;
        void (*open)();
        const char* keys;  // typed before the Esc keys
        int escs;          // Esc keys queued after them
        int leftWithBox;   // keys left over when every box opened
    };
    const Case cases[] = {
        {"rename onto an existing name", [] { RenameFileDialog("A.TXT"); }, "X\r", 3, 0},
        {"delete a missing file", [] { DeleteFileDialog("NOSUCH.TXT"); }, "\r", 3, 0},
        {"make an existing directory", [] { MakeDirDialog("SUB"); }, "\r", 3, 0},
        {"remove a full directory", [] { RemoveDirDialog("FULL"); }, "\r", 3, 0},
        {"Drive not ready.", [] { gui::SystemMessage("Drive not ready.", DlgFont); }, "", 2, 1},
        {"Couldn't change current drive.",
         [] { gui::SystemMessage("Couldn't change current drive.", DlgFont); }, "", 2, 1},
        {"Couldn't change directory.", [] { gui::SystemMessage("Couldn't change directory.", DlgFont); }, "",
         2, 1},
    };
    auto allOpen = [&](int32_t left) {
        bool all = true;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", bytes left: " + std::to_string(left));
            Hog hog(left);
            bios::FlushKeys();
            for (const char* k = c.keys; *k; ++k) guiloop::Key(static_cast<uint8_t>(*k));
            for (int i = 0; i < c.escs; ++i) guiloop::Key(KeyEsc);
            c.open();
            int leftOver = 0;
            for (; bios::KeyPressed(); bios::ReadKey()) ++leftOver;
            if (leftOver != c.leftWithBox) all = false;
            EXPECT_EQ(gui::TopWindow, nullptr);
        }
        return all;
    };
    for (const gfx::FontRec* font : {&guiloop::Font5x7(), &guiloop::Font8x16()}) {
        SCOPED_TRACE("font " + std::to_string(font->Width) + " x " + std::to_string(font->Height));
        DlgFont = *font;
        CellW = font->Width;
        CellH = font->Height;
        const int32_t reserve = static_cast<int32_t>(SubDialogHeapBytes());
        EXPECT_TRUE(allOpen(reserve));
        EXPECT_FALSE(allOpen(reserve - static_cast<int32_t>(heap::Granule)));
    }
    EXPECT_TRUE(tree_.Exists("A.TXT"));
    EXPECT_TRUE(tree_.Exists("XA.TXT"));
    EXPECT_TRUE(tree_.Exists("FULL/KEEP.TXT"));
    DlgFont = gfx::FontRec();
}

// The places the whole layout follows from, with the 5 x 7 font; more than
// ten drives take a third row of drive buttons (five to a row) and move the
// panel down by one button pitch a row.
TEST_F(DialogBuild, LayoutOfThe5x7FontAndManyDrives) {
    struct Case {
        int drives;
        int16_t infoY, fileInfoY;
    } cases[] = {{1, 42, 86}, {10, 42, 86}, {11, 52, 96}, {26, 82, 126}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.drives) + " drives");
        tree_.MountFresh('C');
        for (int d = 0, n = 1; d < 26 && n < c.drives; ++d)
            if (d != 2) tree_.MountAlso(static_cast<char>('A' + d)), ++n;
        tree_.MountAlso('C');  // current again
        guiloop::ExtKey(ScanAltC);
        FileDialog("Open", "*.*", guiloop::Font5x7());
        int exist = 0;
        for (bool e : DriveExists) exist += e;
        EXPECT_EQ(exist, c.drives);
        EXPECT_EQ(ListX1, 97);
        EXPECT_EQ(ListX2, 163);
        EXPECT_EQ(ListY1, 20);
        EXPECT_EQ(ListRows, 23);
        EXPECT_EQ(ListY2, 182);
        EXPECT_EQ(PathWidth, 38);
        EXPECT_EQ(FilesX, 63);
        EXPECT_EQ(FilesY, 80);
        EXPECT_EQ(InfoX, 175);
        EXPECT_EQ(InfoY, c.infoY);
        EXPECT_EQ(FileInfoY, c.fileInfoY);
    }
}

// Only the first six characters of the title are used: the accept button's
// caption, its id and the Alt key of its first letter.
TEST_F(DialogBuild, TitleIsCutToSixCharacters) {
    guiloop::ExtKey(24);  // Alt+O
    ResultText result = FileDialog("Openfile", "*.TXT", guiloop::Font5x7());
    EXPECT_EQ(result.Str(), "*.TXT") << "accepting returns the prompt's text, a pattern here";
    EXPECT_EQ(ButtonLabels[0].Str(), "Openfi");
}
