// The back end on the session bus: owns org.freedesktop.impl.portal.desktop.fdialog,
// serves org.freedesktop.impl.portal.FileChooser at /org/freedesktop/portal/desktop
// and one org.freedesktop.impl.portal.Request object per open request.
#pragma once

#include <string>

namespace portal {

// Runs until the bus goes away or SIGTERM / SIGINT comes; the exit code.
// dialog is fdialog's path.
int RunBackend(const std::string& dialog);

}  // namespace portal
