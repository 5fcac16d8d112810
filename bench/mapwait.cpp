// Start-up of a windowed program as its user sees it: starts the command
// given after "--" and reports the milliseconds until its first top-level
// window is mapped (a MapNotify on the root window; no window manager may
// run) and until that window first shows a picture, that is, until its
// pixels are no longer all alike (sampled in 16 rows across the window,
// polled every millisecond or so). The time between the two is the
// time the window stood blank.
// With --settled L,T,R,B (a rectangle in fractions of the window's width
// and height) it then watches that part of the window (every 2 ms) until it has shown
// the same picture, not all alike, for QUIET ms (--quiet, 1000 by default),
// and reports when that picture first showed: for fdialog's list box, the
// list drawn, not the dialog before it with an empty list and the hourglass.
// The command is then ended with SIGTERM.
// Usage: bench_mapwait [--settled L,T,R,B [--quiet MS]] -- COMMAND [ARGS...]
// (DISPLAY must be set)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

bool XFailed = false;  // an X request failed (the window went away)

int NoteXError(Display*, XErrorEvent*) {
    XFailed = true;
    return 0;
}

double MsSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

bool ChildAlive(pid_t pid) {
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == 0;
}

// The first top-level window mapped, or None after the timeout or when the
// child ends first.
Window WaitMapped(Display* dpy, pid_t pid, Clock::time_point end) {
    while (Clock::now() < end) {
        while (XPending(dpy)) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            if (ev.type == MapNotify && !ev.xmap.override_redirect) return ev.xmap.window;
        }
        if (!ChildAlive(pid)) return None;
        pollfd p{ConnectionNumber(dpy), POLLIN, 0};
        poll(&p, 1, 5);
    }
    return None;
}

// Whether the window's sampled rows hold more than one pixel value.
bool HasPicture(Display* dpy, Window w, int width, int height) {
    bool first = true;
    unsigned long seen = 0;
    for (int r = 0; r < 16; ++r) {
        int y = height * (2 * r + 1) / 32;
        XImage* img = XGetImage(dpy, w, 0, y, static_cast<unsigned>(width), 1, AllPlanes, ZPixmap);
        if (!img) return false;
        bool differs = false;
        for (int x = 0; x < width && !differs; ++x) {
            unsigned long px = XGetPixel(img, x, 0);
            if (first) {
                seen = px;
                first = false;
            } else if (px != seen) {
                differs = true;
            }
        }
        XDestroyImage(img);
        if (differs) return true;
    }
    return false;
}

// What a rectangle of the window shows, sampled in 24 rows spread over it
// (closer than the list's lines, and few requests, so that the X server
// stays free for the program): a hash of their pixels, and whether they are
// all alike. False when the window is gone.
struct Look {
    uint64_t hash;
    bool plain;
};

bool LookAt(Display* dpy, Window w, int x, int y, int width, int height, Look& look) {
    constexpr int Rows = 24;
    uint64_t h = 1469598103934665603ull;  // FNV-1a over the rows' bytes
    bool plain = true, first = true;
    unsigned long firstPx = 0;
    for (int r = 0; r < Rows; ++r) {
        int row = y + height * (2 * r + 1) / (2 * Rows);
        XImage* img = XGetImage(dpy, w, x, row, static_cast<unsigned>(width), 1, AllPlanes, ZPixmap);
        if (!img) return false;
        if (first) {
            firstPx = XGetPixel(img, 0, 0);
            first = false;
        }
        for (int c = 0; c < width && plain; ++c) plain = XGetPixel(img, c, 0) == firstPx;
        const auto* bytes = reinterpret_cast<const unsigned char*>(img->data);
        for (int i = 0; i < img->bytes_per_line; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
        XDestroyImage(img);
    }
    look = {h, plain};
    return true;
}

// The rectangle L,T,R,B in fractions of the window.
bool ParseRect(const char* text, double r[4]) {
    return std::sscanf(text, "%lf,%lf,%lf,%lf", &r[0], &r[1], &r[2], &r[3]) == 4 && r[0] >= 0 &&
           r[0] < r[2] && r[2] <= 1 && r[1] >= 0 && r[1] < r[3] && r[3] <= 1;
}

}  // namespace

int main(int argc, char** argv) {
    double region[4] = {};
    bool settle = false;
    int quietMs = 1000, at = 1;
    for (; at + 1 < argc && std::strcmp(argv[at], "--") != 0; at += 2) {
        if (std::strcmp(argv[at], "--settled") == 0 && ParseRect(argv[at + 1], region))
            settle = true;
        else if (std::strcmp(argv[at], "--quiet") == 0 && std::atoi(argv[at + 1]) > 0)
            quietMs = std::atoi(argv[at + 1]);
        else
            break;
    }
    if (at + 1 >= argc || std::strcmp(argv[at], "--") != 0) {
        std::fprintf(stderr, "usage: bench_mapwait [--settled L,T,R,B [--quiet MS]] -- COMMAND [ARGS...]\n");
        return 2;
    }
    char** command = argv + at + 1;
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "bench_mapwait: cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(NoteXError);
    XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);
    XSync(dpy, False);

    auto t0 = Clock::now();
    // The command's own output would mix with the figures.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawnp(&pid, command[0], &quiet, nullptr, command, environ) != 0) {
        std::perror(command[0]);
        return 1;
    }
    auto end = t0 + std::chrono::seconds(20);
    Window w = WaitMapped(dpy, pid, end);
    double mapped = MsSince(t0);
    double picture = -1, settled = -1;
    int polls = 0;
    XWindowAttributes a{};
    if (w != None) {
        XGetWindowAttributes(dpy, w, &a);
        while (!XFailed && Clock::now() < end && ChildAlive(pid)) {
            ++polls;
            if (HasPicture(dpy, w, a.width, a.height)) {
                picture = MsSince(t0);
                break;
            }
            usleep(1000);  // leaves the X server time for the program's own requests
        }
    }
    if (settle && picture >= 0) {
        // The window's size now: the program may have set it after the map.
        XGetWindowAttributes(dpy, w, &a);
        int x = static_cast<int>(region[0] * a.width), y = static_cast<int>(region[1] * a.height);
        int width = static_cast<int>(region[2] * a.width) - x,
            height = static_cast<int>(region[3] * a.height) - y;
        Look last{0, true};
        bool any = false;
        double since = 0;  // when the picture now shown first showed
        while (!XFailed && Clock::now() < end && ChildAlive(pid)) {
            Look now{};
            double t = MsSince(t0);
            if (width <= 0 || height <= 0 || !LookAt(dpy, w, x, y, width, height, now)) break;
            if (!any || now.hash != last.hash) {
                since = t;
                last = now;
                any = true;
            } else if (!now.plain && t - since >= quietMs) {
                settled = since;
                break;
            }
            usleep(2000);
        }
    }
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    XCloseDisplay(dpy);
    if (w == None || picture < 0 || (settle && settled < 0)) {
        std::fprintf(stderr, "bench_mapwait: %s\n",
                     w == None     ? "no window was mapped"
                     : picture < 0 ? "the window showed no picture"
                                   : "the watched part of the window never stood still with a picture");
        return 1;
    }
    std::printf("mapped_ms %.1f picture_ms %.1f blank_ms %.1f polls %d", mapped, picture, picture - mapped,
                polls);
    if (settle) std::printf(" settled_ms %.1f", settled);
    std::printf("\n");
    return 0;
}
