// The real window under a private Xvfb server: what it shows, scaled back to
// 320 x 200, is exactly the view (picture, colour registers and pointer);
// with square pixels every window pixel is; at 4:3 it is the sharp scaler's
// picture, at any size; it appears only with its first picture, bears the
// title it was given, and composes and uploads nothing while nothing
// changes; xdotool's pointer, clicks and keys reach the driver and the BIOS;
// closing it ends the program with its exit code. Skipped where Xvfb or
// xdotool is missing. libX11 is opened at run time (it comes with SDL) to
// read the screen back and to send the close request as a window manager
// would.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/backends/backend.h"
#include "platform/host/display/display.h"
#include "platform/host/input/input.h"
#include "platform/host/picture/picture.h"
#include "platform/host/picture/shots.h"
#include "platform/pc/bios.h"
#include "platform/pc/host_side.h"
#include "platform/pc/internal.h"
#include "platform/pc/mousedrv.h"
#include "platform/pc/vga.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

// Last: its macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "tests/support/mouse_call.h"
#include "tests/support/scratch.h"

namespace {

// [SECTION] Helpers: an X server, xdotool, libX11

bool HaveProgram(const char* name) {
    std::string cmd = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// Xvfb on a free display number (it picks one and names it on a pipe).
struct XServer {
    pid_t pid = -1;
    std::string display;

    bool Start() {
        int fds[2];
        if (pipe(fds) != 0) return false;
        pid = fork();
        if (pid == 0) {
            close(fds[0]);
            std::string fd = std::to_string(fds[1]);
            // It ends with the test, and holds none of its output open, so
            // that a test that dies leaves no server behind for CTest to wait on.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            // Room for a 1600 x 1200 window (4:3 at scale 5); no reset when the
            // last client leaves, so a window opened right after another closed
            // never meets a server that is starting afresh.
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1280x24", "-noreset",
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string num;
        pollfd p{fds[0], POLLIN, 0};
        while (num.find('\n') == std::string::npos && poll(&p, 1, 10000) > 0) {
            char buf[16];
            ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0) break;
            num.append(buf, static_cast<size_t>(n));
        }
        close(fds[0]);
        if (num.empty() || num.find('\n') == std::string::npos) return false;
        display = ":" + num.substr(0, num.find('\n'));
        return true;
    }
    void Stop() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        pid = -1;
    }
};

// Runs a shell command and returns its standard output.
std::string Shell(const std::string& cmd) {
    std::string out;
    FILE* f = popen(cmd.c_str(), "r");
    if (!f) return out;
    char buf[256];
    while (size_t n = fread(buf, 1, sizeof buf, f)) out.append(buf, n);
    pclose(f);
    return out;
}

struct WindowPlace {
    unsigned long id = 0;
    int x = 0, y = 0, w = 0, h = 0;
};

// The window of that title as xdotool finds it, once it is mapped (it is
// made on a thread of its own, and may exist, hidden, before that).
bool FindWindow(WindowPlace& place, const std::string& title = "fdialog") {
    std::string out =
        Shell("xdotool search --onlyvisible --name '^" + title + "$' getwindowgeometry 2>/dev/null");
    return std::sscanf(out.c_str(), "Window %lu Position: %d,%d (screen: %*d) Geometry: %dx%d", &place.id,
                       &place.x, &place.y, &place.w, &place.h) == 5;
}

// The few libX11 calls the test needs, opened at run time.
struct Xlib {
    void* lib = nullptr;
    Display* (*OpenDisplay)(const char*) = nullptr;
    int (*CloseDisplay)(Display*) = nullptr;
    XImage* (*GetImage)(Display*, Drawable, int, int, unsigned, unsigned, unsigned long, int) = nullptr;
    Atom (*InternAtom)(Display*, const char*, Bool) = nullptr;
    Status (*SendEvent)(Display*, Window, Bool, long, XEvent*) = nullptr;
    int (*Flush)(Display*) = nullptr;

    bool Load() {
        lib = dlopen("libX11.so.6", RTLD_NOW);
        if (!lib) return false;
        OpenDisplay = reinterpret_cast<decltype(OpenDisplay)>(dlsym(lib, "XOpenDisplay"));
        CloseDisplay = reinterpret_cast<decltype(CloseDisplay)>(dlsym(lib, "XCloseDisplay"));
        GetImage = reinterpret_cast<decltype(GetImage)>(dlsym(lib, "XGetImage"));
        InternAtom = reinterpret_cast<decltype(InternAtom)>(dlsym(lib, "XInternAtom"));
        SendEvent = reinterpret_cast<decltype(SendEvent)>(dlsym(lib, "XSendEvent"));
        Flush = reinterpret_cast<decltype(Flush)>(dlsym(lib, "XFlush"));
        return OpenDisplay && CloseDisplay && GetImage && InternAtom && SendEvent && Flush;
    }

    // RGB of a screen area, rows top first.
    std::vector<uint8_t> Grab(const WindowPlace& p) {
        std::vector<uint8_t> rgb;
        Display* d = OpenDisplay(nullptr);
        if (!d) return rgb;
        XImage* img = GetImage(d, DefaultRootWindow(d), p.x, p.y, static_cast<unsigned>(p.w),
                               static_cast<unsigned>(p.h), AllPlanes, ZPixmap);
        if (img) {
            rgb.reserve(static_cast<size_t>(p.w) * p.h * 3);
            for (int y = 0; y < p.h; ++y)
                for (int x = 0; x < p.w; ++x) {
                    unsigned long v = XGetPixel(img, x, y);
                    rgb.push_back(static_cast<uint8_t>((v & img->red_mask) >> 16));
                    rgb.push_back(static_cast<uint8_t>((v & img->green_mask) >> 8));
                    rgb.push_back(static_cast<uint8_t>(v & img->blue_mask));
                }
            XDestroyImage(img);
        }
        CloseDisplay(d);
        return rgb;
    }

    // The close request a window manager sends when the user closes a window.
    void RequestClose(unsigned long window) {
        Display* d = OpenDisplay(nullptr);
        if (!d) return;
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = window;
        e.xclient.message_type = InternAtom(d, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(InternAtom(d, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        SendEvent(d, window, False, NoEventMask, &e);
        Flush(d);
        CloseDisplay(d);
    }
};

// SDL 2.26 keeps its D-Bus connection and the X framebuffer set-up until
// the process ends, and so do the X libraries for what the first frames set
// up; none of it is this program's to free. Allocations between on and off
// are not reported as leaks.
void LeaksOfSdlUnseen(bool on) {
#if defined(__SANITIZE_ADDRESS__)
    if (on)
        __lsan_disable();
    else
        __lsan_enable();
#else
    (void)on;
#endif
}

// [SECTION] The fixture

class WindowUnderX : public ::testing::Test {
protected:
    static XServer Server;
    static bool Ready;
    Xlib X;

    static void SetUpTestSuite() {
        Ready = HaveProgram("Xvfb") && HaveProgram("xdotool") && Server.Start();
        if (Ready) setenv("DISPLAY", Server.display.c_str(), 1);
    }
    static void TearDownTestSuite() {
        Server.Stop();
        unsetenv("DISPLAY");
    }
    void SetUp() override {
        if (!Ready) GTEST_SKIP() << "no Xvfb or xdotool here: the window is not tried";
        ASSERT_TRUE(X.Load()) << "libX11 cannot be opened";
        mousedrv::EnableDriver(true);
        bios::FlushKeys();
        // The way a user's window opens (on its thread), whoever runs the
        // tests (as root libX11 keeps no cache) and with no cache of theirs.
        display::window::SetOpeningWay(display::window::OpenWay::OnThread);
    }
    void TearDown() override {
        display::CloseDisplay();
        display::window::SetOpeningWay(display::window::OpenWay::WhereCached);
    }

    // Opens the window and switches to graphics mode; place is where it is.
    void OpenWindow(WindowPlace& place, const display::DisplaySettings& s = {}) {
        std::string err;
        LeaksOfSdlUnseen(true);
        bool opened = display::OpenDisplay(s, err);
        ShowAndFind(opened, place, s.title);
        LeaksOfSdlUnseen(false);
        ASSERT_TRUE(opened) << err;
        ASSERT_NE(place.id, 0u) << "xdotool does not find the window";
    }

    // Graphics mode shows the window; frames pass until it is mapped.
    static void ShowAndFind(bool opened, WindowPlace& place, const std::string& title) {
        if (!opened) return;
        ASSERT_EQ(display::CurrentBackend(), display::Backend::Window);
        EXPECT_TRUE(display::DisplayAvailable());
        vga::SetVideoMode(vga::ModeGraphics);
        mousedrv::Regs r;
        r.ax = 0;
        mousedrv::Int33(r);
        bool found = false;
        for (int i = 0; i < 140 && !found; ++i) {  // at most two seconds for the window to map
            display::EndFrame();
            found = FindWindow(place, title);
        }
        if (!found) place.id = 0;
    }

    // Frames pass until done() holds or about three seconds have gone.
    template <class F>
    static bool FramesUntil(F done) {
        for (int i = 0; i < 210; ++i) {
            display::EndFrame();
            if (done()) return true;
        }
        return false;
    }

    static mousedrv::Regs Service(uint16_t ax, uint16_t bx = 0) { return testmouse::CallDriver(ax, bx); }

    // The window point at the centre of screen pixel (x, y), in root coordinates.
    static std::string PointOf(const WindowPlace& p, int x, int y) {
        display::Rect r = display::LetterboxRect(p.w, p.h);
        return std::to_string(p.x + r.x + (2 * x + 1) * r.w / 640) + " " +
               std::to_string(p.y + r.y + (2 * y + 1) * r.h / 400);
    }
};
XServer WindowUnderX::Server;
bool WindowUnderX::Ready = false;

// [SECTION] Tests

TEST_F(WindowUnderX, ShowsExactlyTheViewScaledWithTheMonitorShape) {
    WindowPlace place;
    OpenWindow(place);
    EXPECT_EQ(place.w, 960);  // scale 3 by default, 4:3
    EXPECT_EQ(place.h, 720);
    for (int y = 0; y < 200; ++y)  // every colour, and edges one pixel wide
        for (int x = 0; x < 320; ++x)
            vga::VideoByte(static_cast<uint16_t>(y * 320 + x)) =
                static_cast<uint8_t>((x ^ y) & 1 ? x : y + 56);
    vga::Dac[7][0] = 33;  // a colour register changed from the default
    display::HostMove(200, 60);
    Service(1);
    for (int i = 0; i < 3; ++i) display::EndFrame();
    std::vector<uint8_t> shown = X.Grab(place);
    ASSERT_EQ(shown.size(), 960u * 720 * 3);
    std::vector<uint8_t> view(320 * 200 * 3);
    display::ComposeView(view.data());
    display::Rect r = display::LetterboxRect(place.w, place.h);
    int wrong = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            int wx = r.x + (2 * x + 1) * r.w / 640, wy = r.y + (2 * y + 1) * r.h / 400;
            const uint8_t* got = &shown[(static_cast<size_t>(wy) * place.w + wx) * 3];
            const uint8_t* want = &view[(y * 320 + x) * 3];
            if (std::memcmp(got, want, 3) != 0 && ++wrong <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y << ": window " << int(got[0]) << "," << int(got[1])
                              << "," << int(got[2]) << " view " << int(want[0]) << "," << int(want[1]) << ","
                              << int(want[2]);
        }
    EXPECT_EQ(wrong, 0);
}

// What the window must show, every pixel: the composed picture through the
// colour registers, scaled into the picture's place by the sharp scaler
// (square pixels, or 4:3 at a whole multiple: exact blocks), black around it.
std::vector<uint32_t> WantedWindow(const WindowPlace& p, display::Aspect aspect) {
    std::vector<uint8_t> composed(320 * 200);
    mousedrv::ComposePointer(vga::VideoMem, composed.data());
    uint32_t colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = uint32_t{display::Dac6To8(vga::Dac[i][0] & 63)} << 16 |
                     uint32_t{display::Dac6To8(vga::Dac[i][1] & 63)} << 8 |
                     display::Dac6To8(vga::Dac[i][2] & 63);
    display::Rect r = display::PictureRect(p.w, p.h, aspect);
    std::vector<display::Tap> columns = display::ScaleTaps(320, r.w), rows = display::ScaleTaps(200, r.h);
    std::vector<uint32_t> want(static_cast<size_t>(p.w) * p.h, 0), line(static_cast<size_t>(r.w));
    for (int y = 0; y < r.h; ++y) {
        display::ScaleRow(composed.data(), colours, columns.data(), r.w, rows[static_cast<size_t>(y)],
                          line.data());
        std::copy(line.begin(), line.end(), want.begin() + static_cast<ptrdiff_t>((r.y + y) * p.w + r.x));
    }
    return want;
}

// Every pixel of the window against what it must show. Reports the first
// few wrong pixels; returns their count.
int WrongPixels(const WindowPlace& p, const std::vector<uint8_t>& shown, const std::string& what,
                display::Aspect aspect = display::Aspect::Monitor) {
    std::vector<uint32_t> want = WantedWindow(p, aspect);
    display::Rect r = display::PictureRect(p.w, p.h, aspect);
    int wrong = 0;
    for (int wy = 0; wy < p.h; ++wy)
        for (int wx = 0; wx < p.w; ++wx) {
            const uint8_t* got = &shown[(static_cast<size_t>(wy) * p.w + wx) * 3];
            uint32_t w = want[static_cast<size_t>(wy) * p.w + wx];
            uint32_t g = uint32_t{got[0]} << 16 | uint32_t{got[1]} << 8 | got[2];
            if (g != w && ++wrong <= 3)
                ADD_FAILURE() << what << ", window " << p.w << "x" << p.h << " (picture " << r.w << "x" << r.h
                              << " at " << r.x << "," << r.y << "): window pixel " << wx << "," << wy
                              << " is " << std::hex << g << ", should be " << w << std::dec;
        }
    return wrong;
}

// With square pixels (and at 4:3 where the window is a whole multiple)
// every window pixel of the picture is its screen pixel of the view: an
// exact block of bw x bh, black around the picture.
int WrongBlocks(const WindowPlace& p, const std::vector<uint8_t>& shown, display::Aspect aspect, int bw,
                int bh, const std::string& what) {
    std::vector<uint8_t> view(320 * 200 * 3);
    display::ComposeView(view.data());
    display::Rect r = display::PictureRect(p.w, p.h, aspect);
    EXPECT_EQ(r.w, 320 * bw) << what;
    EXPECT_EQ(r.h, 200 * bh) << what;
    const uint8_t black[3] = {0, 0, 0};
    int wrong = 0;
    for (int wy = 0; wy < p.h; ++wy)
        for (int wx = 0; wx < p.w; ++wx) {
            bool inside = wx >= r.x && wx < r.x + r.w && wy >= r.y && wy < r.y + r.h;
            int x = inside ? (wx - r.x) / bw : -1, y = inside ? (wy - r.y) / bh : -1;
            const uint8_t* want = inside ? &view[(y * 320 + x) * 3] : black;
            const uint8_t* got = &shown[(static_cast<size_t>(wy) * p.w + wx) * 3];
            if (std::memcmp(got, want, 3) != 0 && ++wrong <= 3)
                ADD_FAILURE() << what << ": window pixel " << wx << "," << wy << " (screen " << x << "," << y
                              << ") is " << int(got[0]) << "," << int(got[1]) << "," << int(got[2])
                              << ", the view's " << int(want[0]) << "," << int(want[1]) << ","
                              << int(want[2]);
        }
    return wrong;
}

// A picture with every colour and edges one pixel wide, a changed colour
// register and the pointer shown.
void DrawTestPicture() {
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            vga::VideoByte(static_cast<uint16_t>(y * 320 + x)) =
                static_cast<uint8_t>((x ^ y) & 1 ? x : y + 56);
    vga::Dac[7][0] = 33;
    display::HostMove(200, 60);
    mousedrv::Regs r;
    r.ax = 1;
    mousedrv::Int33(r);
}

// Square pixels are exact N x N blocks, at any scale and after a resize
// (the largest whole multiple that fits, centred); so is 4:3 where it is a
// whole multiple (scale 5: blocks of 5 x 6).
TEST_F(WindowUnderX, SquarePixelsAndWholeMultiplesAreExactBlocks) {
    struct Case {
        display::Aspect aspect;
        int scale;
        int resizeW, resizeH;  // 0: the size it opens with
        int w, h, bw, bh;      // the window, and the block of each screen pixel
    };
    const Case cases[] = {
        {display::Aspect::Square, 3, 0, 0, 960, 600, 3, 3},
        {display::Aspect::Square, 3, 1100, 700, 1100, 700, 3, 3},
        {display::Aspect::Square, 2, 0, 0, 640, 400, 2, 2},
        {display::Aspect::Monitor, 5, 0, 0, 1600, 1200, 5, 6},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.aspect == display::Aspect::Square ? "square" : "4:3") +
                                 ", scale " + std::to_string(c.scale) + (c.resizeW ? ", resized" : "");
        display::DisplaySettings s;
        s.aspect = c.aspect;
        s.scale = c.scale;
        WindowPlace place;
        OpenWindow(place, s);
        if (c.resizeW) {
            Shell("xdotool windowsize " + std::to_string(place.id) + " " + std::to_string(c.resizeW) + " " +
                  std::to_string(c.resizeH));
            ASSERT_TRUE(FramesUntil([&] { return FindWindow(place) && place.w == c.resizeW; })) << what;
        }
        EXPECT_EQ(place.w, c.w) << what;
        EXPECT_EQ(place.h, c.h) << what;
        DrawTestPicture();
        for (int i = 0; i < 3; ++i) display::EndFrame();
        EXPECT_EQ(WrongBlocks(place, X.Grab(place), c.aspect, c.bw, c.bh, what), 0) << what;
        display::CloseDisplay();
    }
}

// Graphics mode does not show the window at once: the next frame draws the
// picture and then maps it, so that it never stands blank. A pump before
// that frame (a long operation right after the switch, such as a large
// directory's first read, pumps long before its first frame ends) does the
// same at once, though no frame is due yet.
TEST_F(WindowUnderX, TheWindowAppearsOnlyWithItsFirstPicture) {
    const struct {
        const char* what;
        void (*show)();
    } ways[] = {
        {"the first frame", [] { display::EndFrame(); }},
        {"the first pump", [] { display::Pump(); }},
    };
    using display::window::OpenWay;
    for (const OpenWay when : {OpenWay::OnThread, OpenWay::BeforeProgram})
        for (const auto& way : ways) {
            display::window::SetOpeningWay(when);
            std::string err;
            LeaksOfSdlUnseen(true);
            bool opened = display::OpenDisplay({}, err);
            LeaksOfSdlUnseen(false);
            ASSERT_TRUE(opened) << err;
            ASSERT_EQ(display::CurrentBackend(), display::Backend::Window);
            EXPECT_EQ(display::window::WindowOpening(), when == OpenWay::OnThread) << "made on a thread";
            LeaksOfSdlUnseen(true);
            // Made on its thread: here it exists before the one frame or pump.
            display::window::FinishOpening();
            LeaksOfSdlUnseen(false);
            // The X pointer off the window, so that its mapping moves no pointer
            // (while the window's connection is open: the server keeps the place).
            Shell("xdotool mousemove 0 0");
            display::Pump();  // in text mode, hidden: takes the pump that was due
            vga::SetVideoMode(vga::ModeGraphics);
            DrawTestPicture();
            EXPECT_EQ(Shell("xdotool search --onlyvisible --name '^fdialog$'"), "")
                << "mapped before its picture, " << way.what;
            EXPECT_EQ(display::window::GetCounts().uploaded, 0u) << way.what;
            LeaksOfSdlUnseen(true);
            way.show();
            LeaksOfSdlUnseen(false);
            WindowPlace place;
            ASSERT_NE(Shell("xdotool search --onlyvisible --name '^fdialog$'"), "")
                << "not mapped by " << way.what;
            ASSERT_TRUE(FindWindow(place));
            EXPECT_EQ(WrongPixels(place, X.Grab(place), way.what), 0);
            display::CloseDisplay();
        }
}

// On X the window is made on a thread of its own while the program works
// on. Until it exists nothing is composed or presented, and frames and
// pumps go on; the first present after it is made shows the picture as it
// is then, the last of several drawn meanwhile, not one seen before.
TEST_F(WindowUnderX, TheFirstPictureShownIsTheLastOneDrawnBeforeTheWindowWasMade) {
    display::window::HoldOpening(true);  // SDL does not start until let go
    std::string err;
    bool opened = display::OpenDisplay({}, err);
    ASSERT_TRUE(opened) << err;
    ASSERT_EQ(display::CurrentBackend(), display::Backend::Window);
    EXPECT_TRUE(display::DisplayAvailable());
    ASSERT_TRUE(display::window::WindowOpening());
    Shell("xdotool mousemove 0 0");
    vga::SetVideoMode(vga::ModeGraphics);
    EXPECT_TRUE(display::backend::PictureShown()) << "the window is to come: keys are not the terminal's";
    std::memset(&vga::VideoByte(0), 4, 64000);
    display::EndFrame();
    display::Pump();
    std::memset(&vga::VideoByte(0), 2, 64000);
    for (int i = 0; i < 3; ++i) display::EndFrame();
    DrawTestPicture();
    display::Pump();
    display::EndFrame();
    EXPECT_EQ(Shell("xdotool search --name '^fdialog$'"), "") << "a window before SDL started";
    EXPECT_EQ(display::window::GetCounts().composed, 0u);
    EXPECT_EQ(display::window::GetCounts().uploaded, 0u);
    LeaksOfSdlUnseen(true);
    display::window::HoldOpening(false);
    display::window::FinishOpening();
    display::Pump();  // the first present: maps the window with the picture of now
    LeaksOfSdlUnseen(false);
    EXPECT_EQ(display::window::GetCounts().composed, 1u);
    WindowPlace place;
    ASSERT_NE(Shell("xdotool search --onlyvisible --name '^fdialog$'"), "");
    ASSERT_TRUE(FindWindow(place));
    EXPECT_EQ(WrongPixels(place, X.Grab(place), "the first picture"), 0);
}

// The window bears the title it is given: the program's own name; it lets
// the screen saver run.
TEST_F(WindowUnderX, TheTitleIsTheNameItIsGivenAndTheScreenSaverMayRun) {
    display::DisplaySettings s;
    s.title = "guidemo";
    WindowPlace place;
    OpenWindow(place, s);
    EXPECT_EQ(Shell("xdotool getwindowname " + std::to_string(place.id)), "guidemo\n");
    EXPECT_EQ(Shell("xdotool search --name '^fdialog$'"), "");
    // A dialog that waits for its user keeps no screen awake (SDL's own
    // default is to keep it awake).
    auto saverOn = reinterpret_cast<int (*)()>(dlsym(RTLD_DEFAULT, "SDL_IsScreenSaverEnabled"));
    ASSERT_NE(saverOn, nullptr);
    EXPECT_TRUE(saverOn());
}

// While the segment, the colour registers and the pointer stay as they
// are, frames compose nothing, upload nothing and ask SDL for events only
// now and then; each kind of change composes once, and uploads only when
// the picture differs.
TEST_F(WindowUnderX, NothingIsComposedOrUploadedWhileNothingChanges) {
    WindowPlace place;
    OpenWindow(place);
    DrawTestPicture();
    using display::window::Counts;
    using display::window::GetCounts;
    // Settled: twenty frames in a row without a composition.
    int still = 0;
    for (int i = 0; i < 400 && still < 20; ++i) {
        uint64_t before = GetCounts().composed;
        display::EndFrame();
        still = GetCounts().composed == before ? still + 1 : 0;
    }
    ASSERT_EQ(still, 20) << "the window never settled";
    const Counts idle = GetCounts();
    for (int i = 0; i < 112; ++i) display::EndFrame();
    const Counts after = GetCounts();
    EXPECT_EQ(after.composed, idle.composed);
    EXPECT_EQ(after.uploaded, idle.uploaded);
    EXPECT_LE(after.pumps - idle.pumps, 112u / 16 + 1) << "SDL was asked for events every frame";
    EXPECT_GT(after.sleptThrough, idle.sleptThrough) << "a still window woke at every frame";

    struct Change {
        const char* what;
        void (*apply)();
        uint64_t composed, uploaded;  // what the next frames do
    };
    static uint8_t sink = 0;
    static const Change Changes[] = {
        {"a byte written", [] { vga::VideoByte(100) ^= 1; }, 1, 1},
        {"a byte written as it was", [] { vga::VideoByte(100) = vga::VideoMem[100]; }, 1, 0},
        {"the segment only read",
         [] {
             for (uint8_t b : vga::VideoMem) sink = static_cast<uint8_t>(sink + b);
         },
         0, 0},
        {"a colour register",
         [] {
             vga::PortOut(0x3C8, 9);
             for (int i = 0; i < 3; ++i) vga::PortOut(0x3C9, 50);
         },
         1, 1},
        {"the pointer moved", [] { display::HostMove(400, 150); }, 1, 1},
        {"the pointer hidden", [] { Service(2); }, 1, 1},
        {"the hidden pointer moved", [] { display::HostMove(100, 20); }, 0, 0},
        {"the pointer shown again", [] { Service(1); }, 1, 1},
        {"a frame with a mode switch to graphics", [] { vga::SetVideoMode(vga::ModeGraphics); }, 1, 1},
    };
    for (const Change& c : Changes) {
        const Counts before = GetCounts();
        c.apply();
        for (int i = 0; i < 3; ++i) display::EndFrame();
        EXPECT_EQ(GetCounts().composed - before.composed, c.composed) << c.what;
        EXPECT_EQ(GetCounts().uploaded - before.uploaded, c.uploaded) << c.what;
    }
    EXPECT_EQ(WrongPixels(place, X.Grab(place), "after the changes"), 0);
}

// Only the rows that change are drawn again: every kind of change, at the
// edges and in the middle, must still reach the window, at any window size.
TEST_F(WindowUnderX, EveryChangeReachesTheWindowWhateverItsSize) {
    struct Change {
        const char* what;
        void (*apply)();
    };
    static const Change Changes[] = {
        {"one pixel in the top left corner", [] { vga::VideoByte(0) ^= 0x55; }},
        {"one pixel in the bottom right corner", [] { vga::VideoByte(63999) ^= 0x55; }},
        {"a band of rows in the middle",
         [] {
             for (int y = 97; y <= 103; ++y)
                 std::memset(&vga::VideoByte(static_cast<uint16_t>(y * 320 + 10)), 40, 290);
         }},
        {"two rows far apart",
         [] {
             std::memset(&vga::VideoByte(5 * 320), 44, 320);
             std::memset(&vga::VideoByte(190 * 320), 45, 320);
         }},
        {"a colour register only", [] { vga::Dac[40][1] = 5; }},
        {"the pointer moved", [] { display::HostMove(400, 150); }},
    };
    struct Size {
        int w, h;  // 0: the size the window opens with
    };
    static const Size Sizes[] = {{0, 0}, {1000, 600}, {700, 700}};
    WindowPlace place;
    OpenWindow(place);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            vga::VideoByte(static_cast<uint16_t>(y * 320 + x)) = static_cast<uint8_t>(x + 3 * y);
    display::HostMove(200, 60);
    Service(1);
    for (const Size& size : Sizes) {
        if (size.w > 0) {
            Shell("xdotool windowsize " + std::to_string(place.id) + " " + std::to_string(size.w) + " " +
                  std::to_string(size.h));
            ASSERT_TRUE(FramesUntil([&] {
                return FindWindow(place) && place.w == size.w && place.h == size.h;
            })) << "the window did not take the size "
                << size.w << "x" << size.h;
        }
        for (int i = 0; i < 3; ++i) display::EndFrame();
        EXPECT_EQ(WrongPixels(place, X.Grab(place), "after the resize"), 0);
        for (const Change& c : Changes) {
            c.apply();
            for (int i = 0; i < 3; ++i) display::EndFrame();
            EXPECT_EQ(WrongPixels(place, X.Grab(place), c.what), 0);
        }
    }
}

TEST_F(WindowUnderX, RealPointerClicksAndKeysReachTheDriverAndTheBios) {
    WindowPlace place;
    OpenWindow(place);
    Service(1);
    Shell("xdotool mousemove " + PointOf(place, 100, 50));
    ASSERT_TRUE(FramesUntil([] { return mousedrv::HostX() == 200 && mousedrv::HostY() == 50; }))
        << "pointer at " << mousedrv::HostX() << "," << mousedrv::HostY();

    // A click from xdotool is a press and a release within microseconds:
    // one frame must still see the button down.
    Shell("xdotool mousemove " + PointOf(place, 30, 40) + " click 1");
    bool sawDown = false;
    ASSERT_TRUE(FramesUntil([&] {
        sawDown = sawDown || (Service(3).bx & 1);
        return Service(3).bx == 0 && sawDown;
    }));
    mousedrv::Regs press = Service(5, 0), release = Service(6, 0);
    EXPECT_EQ(press.bx, 1);
    EXPECT_EQ(press.cx, 60);
    EXPECT_EQ(press.dx, 40);
    EXPECT_EQ(release.bx, 1);
    EXPECT_EQ(release.cx, 60);

    Shell("xdotool key alt+r Return shift+Tab Up && xdotool type 'a#'");
    std::vector<uint8_t> keys;
    FramesUntil([&] {
        while (bios::KeyPressed()) keys.push_back(bios::ReadKey());
        return keys.size() >= 9;
    });
    EXPECT_EQ(keys, (std::vector<uint8_t>{0, 19, 13, 0, 15, 0, 72, 'a', '#'}));
}

TEST_F(WindowUnderX, TextModeHidesTheWindow) {
    WindowPlace place;
    OpenWindow(place);
    vga::SetVideoMode(vga::ModeText);
    ASSERT_TRUE(FramesUntil([] { return Shell("xdotool search --onlyvisible --name '^fdialog$'").empty(); }));
    vga::SetVideoMode(vga::ModeGraphics);
    EXPECT_TRUE(
        FramesUntil([] { return !Shell("xdotool search --onlyvisible --name '^fdialog$'").empty(); }));
}

TEST_F(WindowUnderX, PumpPresentsADueFrameWithoutWaitingForTheRetrace) {
    WindowPlace place;
    OpenWindow(place);
    std::memset(&vga::VideoByte(0), 4, 64000);
    display::EndFrame();
    std::memset(&vga::VideoByte(0), 2, 64000);  // drawn during a long operation
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    display::Pump();
    std::vector<uint8_t> shown = X.Grab(place);
    ASSERT_FALSE(shown.empty());
    const uint8_t green[3] = {0, 170, 0};  // default colour 2
    EXPECT_EQ(std::memcmp(&shown[(360 * 960 + 480) * 3], green, 3), 0)
        << int(shown[(360 * 960 + 480) * 3]) << "," << int(shown[(360 * 960 + 480) * 3 + 1]);
}

// Text-mode keys come from the terminal: a pseudo terminal stands in for it
// on standard input, and is left as it was found.
TEST_F(WindowUnderX, TextModeKeysComeFromTheTerminalInRawMode) {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    int savedStdin = dup(STDIN_FILENO);
    dup2(slave, STDIN_FILENO);
    termios before{};
    tcgetattr(STDIN_FILENO, &before);

    WindowPlace place;
    OpenWindow(place);
    vga::SetVideoMode(vga::ModeText);  // the window goes; keys must come from the terminal
    std::thread typist([master] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const char keys[] = "\x1b[Az\r";
        (void)!write(master, keys, sizeof keys - 1);
    });
    uint8_t got[4];
    for (uint8_t& k : got) k = bios::ReadKey();
    typist.join();
    termios after{};
    tcgetattr(STDIN_FILENO, &after);
    display::CloseDisplay();
    dup2(savedStdin, STDIN_FILENO);
    close(savedStdin);
    close(slave);
    close(master);

    EXPECT_EQ(got[0], 0);
    EXPECT_EQ(got[1], 72);
    EXPECT_EQ(got[2], 'z');
    EXPECT_EQ(got[3], 13);
    EXPECT_EQ(after.c_lflag, before.c_lflag) << "the terminal was not put back";
}

TEST_F(WindowUnderX, AScriptPlaysInTheWindowThenTheUserCarriesOn) {
    std::string dir = scratch::MakeTempDir("fd_winscript_");
    ASSERT_FALSE(dir.empty());
    std::ofstream(dir + "/s.txt") << "wait 2\nkey a\nview " << dir << "/v.png\n";
    display::DisplaySettings s;
    s.scriptPath = dir + "/s.txt";
    WindowPlace place;
    OpenWindow(place, s);
    EXPECT_FALSE(clk::IsVirtual());  // real time in a window
    bool gotKey = FramesUntil([] { return bios::KeyPressed() && bios::ReadKey() == 'a'; });
    for (int i = 0; i < 10; ++i) display::EndFrame();  // the script is used up: the run goes on
    EXPECT_TRUE(gotKey);
    EXPECT_TRUE(std::ifstream(dir + "/v.png").good());
    std::remove((dir + "/v.png").c_str());
    std::remove((dir + "/s.txt").c_str());
    rmdir(dir.c_str());
}

// Where the window's server connection is not X's (here SDL's off-screen
// driver, standing in for Wayland), SDL's own wait serves: the window still
// composes nothing while nothing changes and sleeps through still frames.
TEST(WindowOnSdlsOwnWait, StillFramesComposeNothingAndAreSleptThrough) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::string err;
    display::DisplaySettings s;
    s.inputlessDriver = true;  // the program refuses this driver; here it stands in for one
    LeaksOfSdlUnseen(true);
    bool opened = display::OpenDisplay(s, err);
    LeaksOfSdlUnseen(false);
    unsetenv("SDL_VIDEODRIVER");
    ASSERT_TRUE(opened) << err;
    if (display::CurrentBackend() != display::Backend::Window) {
        display::CloseDisplay();
        GTEST_SKIP() << "SDL has no off-screen driver here";
    }
    vga::SetVideoMode(vga::ModeGraphics);
    DrawTestPicture();
    using display::window::GetCounts;
    for (int i = 0; i < 5; ++i) display::EndFrame();
    EXPECT_GE(GetCounts().uploaded, 1u);
    const display::window::Counts idle = GetCounts();
    for (int i = 0; i < 70; ++i) display::EndFrame();
    EXPECT_EQ(GetCounts().composed, idle.composed);
    EXPECT_EQ(GetCounts().uploaded, idle.uploaded);
    EXPECT_GT(GetCounts().sleptThrough, idle.sleptThrough);
    vga::VideoByte(0) ^= 1;
    display::EndFrame();
    EXPECT_EQ(GetCounts().uploaded, idle.uploaded + 1);
    display::CloseDisplay();
}

using WindowUnderXDeath = WindowUnderX;

// A display that goes away under the window (the X server ends) is a
// failure, not "nothing chosen": 255 under --print, with a note. The child
// runs on a server of its own, which it ends.
TEST_F(WindowUnderXDeath, ALostDisplayIsAFailure) {
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            XServer own;
            if (!own.Start()) std::exit(98);
            setenv("DISPLAY", own.display.c_str(), 1);
            sys::AnswerAsPicker(true);
            std::string err;
            if (!display::OpenDisplay({}, err) || display::CurrentBackend() != display::Backend::Window)
                std::exit(97);
            display::window::FinishOpening();  // the server ends under a window, not under SDL's start
            vga::SetVideoMode(vga::ModeGraphics);
            for (int i = 0; i < 5; ++i) display::EndFrame();
            kill(own.pid, SIGKILL);
            waitpid(own.pid, nullptr, 0);
            for (int i = 0; i < 100000; ++i) display::EndFrame();
            std::exit(96);  // not reached
        },
        testing::ExitedWithCode(sys::ExitFailure),
        "the connection to the display was lost \\(exit code 255\\)");
}

// Closing the window is Cancel: the normal end with nothing chosen, 0 as
// the program's code, 1 as a picker's (--print), and no note.
TEST_F(WindowUnderXDeath, ClosingTheWindowEndsTheProgramAsCancelDoes) {
    // Forked, so that the child uses this test's X server.
    GTEST_FLAG_SET(death_test_style, "fast");
    for (bool picker : {false, true}) {
        EXPECT_EXIT(
            {
                sys::AnswerAsPicker(picker);
                WindowPlace place;
                OpenWindow(place);
                X.RequestClose(place.id);
                FramesUntil([] { return false; });
                std::exit(99);  // not reached
            },
            testing::ExitedWithCode(picker ? sys::ExitNothingChosen : sys::ExitChosen), "")
            << (picker ? "with --print" : "without --print");
    }
}

// A window that SDL cannot make, though the X display opened (here one
// larger than SDL makes), ends the run as a lost display does: a failure
// with SDL's reason, 1, or 255 under --print; never the invisible display.
TEST_F(WindowUnderXDeath, ASdlFailureAfterTheDisplayOpenedEndsAsALostDisplay) {
    GTEST_FLAG_SET(death_test_style, "fast");
    for (bool picker : {false, true}) {
        const std::string code = picker ? "255" : "1";
        EXPECT_EXIT(
            {
                sys::AnswerAsPicker(picker);
                display::DisplaySettings s;
                s.scale = 100;
                std::string err;
                if (!display::OpenDisplay(s, err) || display::CurrentBackend() != display::Backend::Window)
                    std::exit(97);
                vga::SetVideoMode(vga::ModeGraphics);
                FramesUntil([] { return false; });
                std::exit(96);  // not reached
            },
            testing::ExitedWithCode(picker ? sys::ExitFailure : 1),
            "fdialog: the display was lost: no window could be made on the display DISPLAY=\".*\" "
            "\\(SDL: .+\\) \\(exit code " +
                code + "\\)")
            << (picker ? "with --print" : "without --print");
    }
}

}  // namespace
