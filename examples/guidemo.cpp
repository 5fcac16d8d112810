// guidemo: the GUI toolkit alone, as a starting point for a modal dialog of
// your own. One window with buttons (one auto-repeating, one used as a
// toggle), two prompts and a scroll bar over a short list, which the wheel
// scrolls over the list too; every event is reported in the window. Alt+M
// opens a message box, Alt+F shows the fatal report, Alt+Q or Esc ends.
// Same start-up as the main program.

#include "app/locator.h"
#include "gfx/gfx.h"
#include "gui/gui.h"
#include "mouse/mouse.h"
#include "platform/host/start/host.h"
#include "platform/pc/bios.h"
#include "platform/pc/console.h"
#include "platform/pc/system.h"

namespace {

// [SECTION] Layout

constexpr int16_t WinX1 = 16, WinY1 = 12, WinX2 = 303, WinY2 = 187;
constexpr int16_t ListX = 200, ListY = 40, ListRows = 10;  // the list beside the scroll bar
constexpr int16_t BarX1 = 262, BarY1 = 38, BarX2 = 270, BarY2 = 131;
constexpr int ItemCount = 30;
constexpr uint8_t KeyEsc = 27;

gfx::FontRec Font;    // the 5 x 7 font, loaded at start
int Counter = 0;      // what the auto-repeat button counts
bool Marked = false;  // the toggle button's state

// Text at (x, y) in the given colours on the window's face, left and top.
void Say(int16_t x, int16_t y, const PString& s, uint8_t fg, uint8_t bg) {
    gfx::SetTextJustify(255, 255);
    gfx::SetTextColors(fg, bg);
    gfx::DrawText(x, y, s, Font);
}

PString Num(long v) {
    return PString(std::to_string(v));
}

// [SECTION] Drawing what the controls do not draw themselves

void DrawFrame() {
    gui::FillArea(WinX1, WinY1, WinX2, WinY2, gfx::LightGray);
    gfx::FrameRect(WinX1, WinY1, WinX2, WinY2, gfx::Black);
    gfx::HLine(WinX1 + 1, WinX2 - 1, WinY1 + 1, gfx::White);
    gfx::VLine(WinY1 + 1, WinY2 - 1, WinX1 + 1, gfx::White);
    gui::FillArea(WinX1 + 2, WinY1 + 2, WinX2 - 1, WinY1 + 11, gfx::Blue);
    Say(WinX1 + 6, WinY1 + 4, "GUI toolkit demo", gfx::White, gfx::Blue);
    Say(24, 40, "Name:", gfx::Black, gfx::LightGray);
    Say(24, 56, "Number:", gfx::Black, gfx::LightGray);
    Say(24, 142, "Alt+M message, Alt+F fatal report,", gfx::DarkGray, gfx::LightGray);
    Say(24, 151, "Alt+Q or Esc quits.", gfx::DarkGray, gfx::LightGray);
}

void DrawList(const gui::ScrollBarRec* bar) {
    for (int row = 0; row < ListRows; ++row) {
        int item = bar->Position + row;
        PString line("Item ");
        line.Append(Num(item));
        line.SetLength(10, ' ');
        Say(ListX, static_cast<int16_t>(ListY + row * 9), item <= ItemCount ? line : PString("          "),
            gfx::Black, gfx::White);
    }
}

void DrawCounter() {
    PString s("Count ");
    s.Append(Num(Counter));
    s.SetLength(10, ' ');
    Say(24, 112, s, gfx::Black, gfx::LightGray);
}

// The last event, the key left over and the click count, on one line.
void Report() {
    PString s("Event \"");
    s.Append(gui::EventId);
    s.Append(std::string_view("\""));
    if (gui::PromptEntered) s.Append(std::string_view(" Enter"));
    s.Append(std::string_view(" clicks "));
    s.Append(Num(gui::ClickCount[0]));
    s.SetLength(50, ' ');
    Say(24, 172, s, gfx::Yellow, gfx::Blue);
}

// [SECTION] The dialog

void BuildWindow() {
    gui::CreateWindow(WinX1, WinY1, WinX2, WinY2, true);
    if (gui::TakeGuiError() != 0) return;
    mouse::MouseHide();
    DrawFrame();
    gui::CreatePrompt("name", 64, 38, 16, 40, gui::AcceptAny, gui::CharSet{}, "Hello", Font);
    gui::CreatePrompt("number", 64, 54, 8, 10, gui::AcceptNumber, gui::CharSet{}, "42", Font);
    gui::CreateButton("message", 24, 76, 0, 0, " Message ", 2, Font, gfx::Black, gfx::Red, false, 0, 0);
    gui::CreateButton("mark", 80, 76, 0, 0, " Mark ", 5, Font, gfx::Black, gfx::Red, false, 0, 0);
    gui::CreateButton("count", 24, 94, 60, 105, "Count +", 0, Font, gfx::Black, gfx::Red, true, 6, 1);
    gui::CreateButton("fatal", 80, 94, 0, 0, " Fatal ", 2, Font, gfx::Black, gfx::Red, false, 0, 0);
    gui::CreateButton("quit", 124, 94, 0, 0, " Quit ", 2, Font, gfx::Black, gfx::Red, false, 0, 0);
    gui::CreateScrollBar("list", BarX1, BarY1, BarX2, BarY2, 1, ItemCount, 1, ListRows, 1, Font, true, 6, 1);
    // The wheel over the list scrolls it as over its bar.
    if (gui::GuiError == 0)
        gui::TieScrollArea(gui::GetScrollPtr("list"), ListX, ListY, BarX1 - 1, ListY + ListRows * 9 - 1);
    mouse::MouseShow();
}

// Runs the window's loop until Quit or Esc.
void RunDialog() {
    BuildWindow();
    if (gui::TakeGuiError() != 0) {
        if (gui::TopWindow) gui::DeleteWindow();
        return;
    }
    gui::ScrollBarRec* bar = gui::GetScrollPtr("list");
    gui::ButtonRec* mark = nullptr;
    for (gui::ButtonRec* b = gui::TopWindow->Buttons; b; b = b->Next)
        if (b->Id == "mark") mark = b;
    mouse::MouseHide();
    DrawList(bar);
    DrawCounter();
    mouse::MouseShow();
    gui::FocusPrompt(gui::GetPromptPtr("name"));
    for (;;) {
        gfx::WaitRetrace();
        gui::PollKey();
        gui::DispatchEvents();
        if (bar->Changed) {
            mouse::MouseHide();
            DrawList(bar);
            mouse::MouseShow();
            gui::AckScrollBar(bar);
        }
        if (gui::KeyChar == KeyEsc) break;
        if (gui::EventId.Empty()) continue;
        mouse::MouseHide();
        Report();
        mouse::MouseShow();
        if (gui::EventId == "quit") break;
        if (gui::EventId == "message") gui::SystemMessage("Hello from the box.", Font);
        if (gui::EventId == "fatal") gui::GetPromptPtr("missing");  // misuse: never returns
        if (gui::EventId == "count" || gui::EventId == "mark") {
            if (gui::EventId == "count") ++Counter;
            if (gui::EventId == "mark") Marked = !Marked;
            // A toggle keeps the pressed look while it is on.
            mouse::MouseHide();
            DrawCounter();
            if (mark) gui::PaintButton(mark, Marked);
            mouse::MouseShow();
        }
    }
    gui::DeleteWindow();
}

}  // namespace

int main(int argc, char** argv) {
    // The same start-up as the main program.
    host::StartPlatform(argc, argv);
    app::LocatorInit();
    gfx::GraphicsInit();
    mouse::MouseInit();
    gui::GuiInit();
    PString fontName("5x7font.DAT");
    if (!app::LocateFile(fontName)) {
        con::WriteLn(std::string_view("guidemo: 5x7font.DAT not found."));
        sys::Halt(1);
    }
    gfx::LoadFont(fontName, 5, 7, Font);
    gfx::SetGraphicsMode();
    mouse::MouseReset();
    gfx::Randomize();
    gfx::PaintTexture(0, 0, 319, 199, 22, 6);
    mouse::MouseShow();
    RunDialog();
    mouse::MouseHide();
    gfx::SetTextMode();
    gfx::DisposeFont(Font);
    sys::Halt(0);
}
