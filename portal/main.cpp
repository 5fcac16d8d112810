// fdialog-portal: the file chooser back end of the desktop portal. Started
// by D-Bus (or its systemd user unit) on the session bus; each request it
// gets runs one fdialog window. docs/portal.md tells how to make it the
// desktop's file chooser.
#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "portal/backend.h"
#include "portal/files.h"

#ifndef FDIALOG_VERSION
#error "the build passes FDIALOG_VERSION, the project's version"
#endif
#ifndef FDIALOG_PORTAL_DIALOG_REL
#error "the build passes FDIALOG_PORTAL_DIALOG_REL, fdialog's path from the installed back end"
#endif

namespace {

const char* const Help =
    "Usage: fdialog-portal\n"
    "The desktop portal's file chooser back end: owns org.freedesktop.impl.portal.desktop.fdialog\n"
    "on the session bus and answers each Open, Save and Save-files request of an application\n"
    "with one fdialog window. D-Bus starts it when the portal first asks.\n"
    "\n"
    "  -h, --help     this text\n"
    "      --version  the version\n"
    "\n"
    "Drives of each dialog: C: the home directory, Z: / read-only; $XDG_CONFIG_HOME/fdialog/portal.conf\n"
    "changes them, one fdialog --mount setting a line (X:=DIR[,label=NAME][,ro][,removable], X:=none).\n"
    "The folder of the last answer is kept in $XDG_STATE_HOME/fdialog/portal-last-folder.\n"
    "Notes go to standard error (the journal).\n"
    "Exit codes: 0 the bus went away or SIGTERM came, 1 no session bus or no fdialog, 2 a bad argument.\n";

// fdialog's path: where the installed layout puts it (libexec/../bin), else
// beside this program, as in the build tree; never a search of $PATH, which
// could name another program.
std::string FindDialog() {
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "";
    self[n] = '\0';
    std::string dir = portal::ParentOf(self);
    for (const std::string& candidate :
         {portal::JoinPath(dir, FDIALOG_PORTAL_DIALOG_REL), portal::JoinPath(dir, "fdialog")}) {
        std::string canon = portal::Canonical(candidate);
        if (!canon.empty() && !portal::IsDirectory(canon) && access(canon.c_str(), X_OK) == 0) return canon;
    }
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    // A program started by D-Bus may find standard input, output or error
    // closed; the pipes of the children must not land on those numbers.
    for (int fd = 0; fd < 3; ++fd)
        if (fcntl(fd, F_GETFD) < 0) open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "-h") || !std::strcmp(argv[i], "--help")) {
            std::fputs(Help, stdout);
            return 0;
        }
        if (!std::strcmp(argv[i], "--version")) {
            std::printf("fdialog-portal %s\n", FDIALOG_VERSION);
            return 0;
        }
        std::fprintf(stderr, "fdialog-portal: unknown argument \"%s\" (try --help)\n", argv[i]);
        return 2;
    }
    std::string dialog = FindDialog();
    if (dialog.empty()) {
        std::fprintf(stderr, "fdialog-portal: fdialog is neither at %s nor beside this program\n",
                     FDIALOG_PORTAL_DIALOG_REL);
        return 1;
    }
    return portal::RunBackend(dialog);
}
