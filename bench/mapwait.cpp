// Start-up of a windowed program as its user sees it: starts the command
// given after "--" and reports the milliseconds until its first top-level
// window is mapped (a MapNotify on the root window; no window manager may
// run) and until that window first shows a picture, that is, until its
// pixels are no longer all alike (sampled in 16 rows across the window,
// polled every millisecond or so). The time between the two is the
// time the window stood blank. The command is then ended with SIGTERM.
// Usage: bench_mapwait -- COMMAND [ARGS...]   (DISPLAY must be set)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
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

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || std::strcmp(argv[1], "--") != 0) {
        std::fprintf(stderr, "usage: bench_mapwait -- COMMAND [ARGS...]\n");
        return 2;
    }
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
    if (posix_spawnp(&pid, argv[2], &quiet, nullptr, argv + 2, environ) != 0) {
        std::perror(argv[2]);
        return 1;
    }
    auto end = t0 + std::chrono::seconds(20);
    Window w = WaitMapped(dpy, pid, end);
    double mapped = MsSince(t0);
    double picture = -1;
    int polls = 0;
    if (w != None) {
        XWindowAttributes a{};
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
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    XCloseDisplay(dpy);
    if (w == None || picture < 0) {
        std::fprintf(stderr, "bench_mapwait: %s\n",
                     w == None ? "no window was mapped" : "the window showed no picture");
        return 1;
    }
    std::printf("mapped_ms %.1f picture_ms %.1f blank_ms %.1f polls %d\n", mapped, picture, picture - mapped,
                polls);
    return 0;
}
