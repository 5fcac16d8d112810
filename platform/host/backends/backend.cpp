// The dispatch of the back-end contract: the back end opened at start-up,
// and for each operation the one switch that sends it there. Nothing else
// in the display asks which back end runs.
#include "platform/host/backends/backend.h"

#include "platform/host/backends/pacing.h"

namespace display::backend {

namespace {
Backend Current = Backend::Closed;  // the back end in use
}  // namespace

Backend Open(const DisplaySettings& s, std::string& whyNoWindow) {
    Close();
    pacing::Start();
    whyNoWindow.clear();
    if (s.headless) {
        headless::Open(true);
        Current = Backend::Headless;
    } else if (s.noDisplay) {
        whyNoWindow = "the caller asked for a machine without one";
        headless::Open(false);
        Current = Backend::Invisible;
    } else if (window::Open(s, whyNoWindow)) {
        Current = Backend::Window;
    } else {
        headless::Open(false);
        Current = Backend::Invisible;
    }
    return Current;
}

void Close() {
    switch (Current) {
        case Backend::Window:
            window::Close();
            break;
        case Backend::Headless:
        case Backend::Invisible:
            headless::Close();
            break;
        case Backend::Closed:
            break;
    }
    Current = Backend::Closed;
}

Backend Active() {
    return Current;
}

bool Available() {
    switch (Current) {
        case Backend::Window:
            return true;
        case Backend::Headless:
        case Backend::Invisible:
            return headless::Available();
        case Backend::Closed:
            break;
    }
    return false;
}

void Present() {
    switch (Current) {
        case Backend::Window:
            window::Present();
            break;
        case Backend::Headless:
        case Backend::Invisible:
            headless::Present();
            break;
        case Backend::Closed:
            break;
    }
}

void Pump() {
    switch (Current) {
        case Backend::Window:
            window::Pump();
            break;
        case Backend::Headless:
        case Backend::Invisible:
            headless::Pump();
            break;
        case Backend::Closed:
            break;
    }
}

void WaitUntilDue() {
    switch (Current) {
        case Backend::Window:
            window::WaitUntilDue();
            break;
        case Backend::Headless:
        case Backend::Invisible:
            headless::WaitUntilDue();
            break;
        case Backend::Closed:
            break;
    }
}

void ShowPicture(bool on) {
    switch (Current) {
        case Backend::Window:
            window::Show(on);
            break;
        case Backend::Headless:
        case Backend::Invisible:
            headless::Show(on);
            break;
        case Backend::Closed:
            break;
    }
}

bool PictureShown() {
    switch (Current) {
        case Backend::Window:
            return window::Shown();
        case Backend::Headless:
        case Backend::Invisible:
            return headless::Shown();
        case Backend::Closed:
            break;
    }
    return false;
}

bool Interactive() {
    return Current == Backend::Window;
}

}  // namespace display::backend
