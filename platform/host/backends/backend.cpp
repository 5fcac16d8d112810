// The dispatch of the back-end contract: the back end opened at start-up,
// chosen once when the display opens, and its table of entry points, which
// every operation calls through. Nothing else in the display asks which
// back end runs.
#include "platform/host/backends/backend.h"

#include "platform/host/backends/pacing.h"
#include "platform/host/input/terminal.h"

namespace display::backend {

namespace {
const Entries* Current = nullptr;  // the back end in use; nullptr when closed
Backend CurrentKind = Backend::Closed;
}  // namespace

Backend Open(const DisplaySettings& s, std::string& whyNoWindow) {
    Close();
    pacing::Start();
    whyNoWindow.clear();
    for (const Entries* e : {&PictureEntries, &HeadlessEntries}) {
        CurrentKind = e->open(s, whyNoWindow);
        if (CurrentKind != Backend::Closed) {
            Current = e;
            break;
        }
    }
    return CurrentKind;
}

void Close() {
    if (Current) Current->close();
    Current = nullptr;
    CurrentKind = Backend::Closed;
}

Backend Active() {
    return CurrentKind;
}

bool Available() {
    return Current && Current->available();
}

void Present() {
    if (Current) Current->present();
}

void Pump() {
    if (Current) Current->pump();
}

void WaitUntilDue(bool mayIdle) {
    if (!Current) return;
    if (!Current->takeEvents || !terminal::IsRaw()) {
        Current->waitUntilDue(mayIdle);
        return;
    }
    // Text mode: the terminal gives the keys until the frame is due, the back
    // end its events between reads.
    Current->beginWait();
    int ms = pacing::MillisUntilDue();
    if (ms == 0) Current->takeEvents();  // due already: what waits, at least
    for (; ms > 0; ms = pacing::MillisUntilDue()) {
        Current->takeEvents();
        terminal::ReadKeys(ms);
    }
    pacing::FrameTaken();
}

void ShowPicture(bool on) {
    if (Current) Current->showPicture(on);
}

bool PictureShown() {
    return Current && Current->pictureShown();
}

bool Interactive() {
    return Current && Current->interactive();
}

bool ShowsAnswer() {
    return Current && Current->showAnswer;
}

void ShowAnswer(const std::string& dosName, const std::string& hostPath) {
    if (ShowsAnswer()) Current->showAnswer(dosName, hostPath);
}

}  // namespace display::backend
