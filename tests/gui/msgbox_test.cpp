// The message box in one process: the ways out (Esc, Enter, Alt+O), what it
// leaves behind (screen, text state, EventId, KeyChar), and its two failure
// paths; the asking box's answers. The message box's picture is checked on
// a screenshot in guidemo_test.cpp, the asking box's in the Save dialog's
// test (docs/screenshots/replace.png).
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "gfx/gfx.h"
#include "gui/gui.h"
#include "platform/pc/bios.h"
#include "platform/pc/heap.h"
#include "platform/pc/scancodes.h"
#include "tests/support/guiloop.h"

using namespace gui;
using guiloop::Font5x7;

namespace {

class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        guiloop::StartGui();
        gfx::PaintTexture(0, 0, 319, 199, 22, 6);
        CreateWindow(0, 0, 319, 199, false);
        CreatePrompt("name", 10, 10, 10, 20, AcceptAny, CharSet{}, "abc", Font5x7());
        ASSERT_EQ(TakeGuiError(), 0);
    }
    void TearDown() override { DeleteWindow(); }
};

TEST_F(MessageBoxTest, EachWayOutRestoresScreenTextStateAndEventId) {
    struct Case {
        const char* name;
        uint8_t ch, scan;
        uint8_t keyChar;  // KeyChar on return
    } cases[] = {{"Esc", 27, 0, 27}, {"Enter", 13, 0, 13}, {"Alt+O", 0, bios::AltScanCode('O'), 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gfx::SetTextColors(3, 9);
        gfx::SetTextJustify(1, 1);
        EventId = "before";
        std::string before = guiloop::Snapshot();
        if (c.ch)
            guiloop::Key(c.ch);
        else
            guiloop::ExtKey(c.scan);
        SystemMessage("Drive not ready.", Font5x7());
        EXPECT_TRUE(guiloop::Snapshot() == before) << "screen not restored";
        EXPECT_EQ(gfx::TextForeground, 3);
        EXPECT_EQ(gfx::TextBackground, 9);
        EXPECT_EQ(gfx::HorizJustify, 1);
        EXPECT_EQ(gfx::VertJustify, 1);
        EXPECT_TRUE(EventId == "before") << EventId.Str();
        EXPECT_EQ(KeyChar, c.keyChar);
        EXPECT_EQ(TopWindow->Prompts->Next, nullptr) << "back in the caller's window";
        EXPECT_FALSE(bios::KeyPressed());
    }
}

TEST_F(MessageBoxTest, AFocusedPromptReportsWhenTheBoxOpensAndAgainAfterIt) {
    FocusPrompt(GetPromptPtr("name"));
    EventId.Clear();
    guiloop::Key(27);
    SystemMessage("Couldn't change directory.", Font5x7());
    EXPECT_TRUE(EventId == "name");
    EXPECT_EQ(ActivePrompt, nullptr);
    EXPECT_TRUE(GetPromptPtr("name")->Text == "abc") << "the Esc closed the box, not the prompt";
}

// The asking box: Ok and Enter say yes, Cancel and Esc no; the screen, the
// text state and EventId come back as they were; a key no button takes
// leaves it waiting.
TEST_F(MessageBoxTest, AskingBoxAnswers) {
    struct Case {
        const char* name;
        std::vector<std::pair<uint8_t, uint8_t>> keys;  // character, scan code
        bool yes;
    } cases[] = {
        {"Enter", {{13, 0}}, true},
        {"Alt+O", {{0, bios::AltScanCode('O')}}, true},
        {"Esc", {{27, 0}}, false},
        {"Alt+C", {{0, bios::AltScanCode('C')}}, false},
        {"q, then Enter", {{'q', 0}, {13, 0}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gfx::SetTextColors(3, 9);
        gfx::SetTextJustify(1, 1);
        EventId = "before";
        std::string before = guiloop::Snapshot();
        for (auto [ch, scan] : c.keys) ch ? guiloop::Key(ch) : guiloop::ExtKey(scan);
        EXPECT_EQ(AskMessage("File exists. Replace?", Font5x7()), c.yes);
        EXPECT_TRUE(guiloop::Snapshot() == before) << "screen not restored";
        EXPECT_EQ(gfx::TextForeground, 3);
        EXPECT_EQ(gfx::HorizJustify, 1);
        EXPECT_TRUE(EventId == "before") << EventId.Str();
        EXPECT_FALSE(bios::KeyPressed());
    }
}

uint32_t Rounded(size_t n) {
    return static_cast<uint32_t>((n + 7) / 8 * 8);
}

// Leaves exactly one free block of `room` bytes; Give() returns the rest.
class HeapSqueeze {
public:
    explicit HeapSqueeze(uint32_t room) {
        void* keep = room ? heap::GetMem(room) : nullptr;
        while (heap::MaxAvail() > 0) {
            uint32_t n = std::min(static_cast<uint32_t>(heap::MaxAvail()), heap::MaxBlock);
            void* p = heap::GetMem(n);
            if (!p) break;
            blocks_.push_back({p, n});
        }
        if (keep) heap::FreeMem(keep, room);
    }
    ~HeapSqueeze() {
        for (auto [p, n] : blocks_) heap::FreeMem(p, n);
    }

private:
    std::vector<std::pair<void*, uint32_t>> blocks_;
};

// A key the box ignores, then Esc, so that a box that waits still ends.
void PushIgnoredKeyThenEsc() {
    guiloop::Key('q');
    guiloop::Key(27);
}

TEST_F(MessageBoxTest, NoMemoryForTheWindowShowsNothing) {
    std::string before = guiloop::Snapshot();
    {
        HeapSqueeze squeeze(Rounded(sizeof(WindowRec)));  // the record fits, its background does not
        PushIgnoredKeyThenEsc();
        SystemMessage("Drive not ready.", Font5x7());
        EXPECT_FALSE(AskMessage("File exists. Replace?", Font5x7())) << "no box: no";
    }
    EXPECT_TRUE(guiloop::Snapshot() == before);
    EXPECT_EQ(GuiError, 0) << "the box takes its own failure";
    EXPECT_EQ(KeyChar, 0) << "nothing was waited on";
    EXPECT_TRUE(bios::KeyPressed());
    bios::FlushKeys();
}

TEST_F(MessageBoxTest, NoMemoryForTheButtonDrawsTheBoxAndTakesItDownAtOnce) {
    std::string before = guiloop::Snapshot();
    // Room for the window record and its 114 x 33 background, not for the button.
    const uint32_t room = Rounded(sizeof(WindowRec)) + Rounded(114 * 33 + 4);
    {
        HeapSqueeze squeeze(room);  // first prove that the squeeze is the one meant
        CreateWindow(103, 83, 216, 115, true);
        ASSERT_EQ(TakeGuiError(), 0);
        CreateButton("", 144, 103, 0, 0, " Okay ", 2, Font5x7(), 0, 4, false, 0, 0);
        ASSERT_EQ(TakeGuiError(), 255);
        DeleteWindow();
    }
    {
        HeapSqueeze squeeze(room);
        PushIgnoredKeyThenEsc();
        SystemMessage("Drive not ready.", Font5x7());
    }
    EXPECT_TRUE(guiloop::Snapshot() == before);
    EXPECT_EQ(GuiError, 0);
    EXPECT_EQ(KeyChar, 0) << "the loop was skipped";
    EXPECT_TRUE(bios::KeyPressed());
    EXPECT_EQ(TopWindow->Prompts->Next, nullptr);
    bios::FlushKeys();
}

}  // namespace
