// The script player: reads the script (at most one byte more than a script
// may have, so that an endless source is refused at once), parses it, and
// runs its steps frame by frame. Relies on the parser, the input queue, the
// BIOS buffer, the clock and the screenshots.
#include "platform/host/script/player.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "platform/host/input/input.h"
#include "platform/host/input/keys.h"
#include "platform/host/picture/shots.h"
#include "platform/host/png/png.h"
#include "platform/host/script/script.h"
#include "platform/pc/host_side.h"
#include "platform/pc/internal.h"

namespace display::player {

namespace {

script::Script Play;     // the parsed script; empty without one
size_t NextStep = 0;     // index of the next step to run, 0..Play.steps.size()
int32_t FramesLeft = 0;  // frames still to pass before the next step, >= 0
std::string StartDir;    // the directory the program was started in
bool FromStdin = false;  // --script -: standard input is no terminal for keys

std::string ResolvePath(const std::string& name) {
    if (name.empty() || name[0] == '/' || StartDir.empty()) return name;
    return StartDir + "/" + name;
}

// A step that failed while the run goes on; the message names the script's
// file name, so its control bytes are shown escaped.
void ReportStepError(const script::Step& s, const std::string& err) {
    std::fprintf(stderr, "fdialog: script line %d: %s\n", s.line, cp437::EscapeControls(err).c_str());
}

// The run stands (no frame passes, the clock stands still) until path
// exists: another program holds the run at a point of the script while it
// changes what the run sees. A break still ends it.
void AwaitFile(const std::string& path) {
    while (access(path.c_str(), F_OK) != 0) {
        sys::CheckBreak();
        usleep(2000);
    }
}

void RunStep(const script::Step& s) {
    std::string err;
    switch (s.op) {
        case script::Op::Frames:
            FramesLeft = s.a;
            break;
        case script::Op::Move:
            HostMove(s.a, s.b);
            break;
        case script::Op::Down:
            HostButton(s.a, true);
            break;
        case script::Op::Up:
            HostButton(s.a, false);
            break;
        case script::Op::Key:
            bios::PushKey(static_cast<uint8_t>(s.a), static_cast<uint8_t>(s.b));
            break;
        case script::Op::Shot:
            if (!SaveShot(ResolvePath(Play.files[s.a]), err)) ReportStepError(s, err);
            break;
        case script::Op::View:
            if (!SaveView(ResolvePath(Play.files[s.a]), err)) ReportStepError(s, err);
            break;
        case script::Op::Wheel:
            HostWheel(s.a);
            break;
        case script::Op::Clock:
            if (clk::IsVirtual()) clk::SetTimeOfDay(static_cast<uint32_t>(s.a));
            break;
        case script::Op::Await:
            AwaitFile(ResolvePath(Play.files[s.a]));
            break;
    }
}

void ReadAtMost(std::istream& in, std::string& text) {
    text.resize(script::MaxScriptBytes + 1);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
}

// A script is read as a file: a directory, or a source whose reading fails,
// is refused, not played as an empty script. Pipes and process
// substitutions are files to read too.
bool ReadScript(const std::string& path, std::string& text, std::string& err) {
    if (path == "-") {
        ReadAtMost(std::cin, text);
        return true;
    }
    const std::string cannot = "cannot read the script " + cp437::EscapeControls(path) + ": ";
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        err = cannot + std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        close(fd);
        err = cannot + "it is a directory";
        return false;
    }
    text.resize(script::MaxScriptBytes + 1);
    size_t got = 0;
    while (got < text.size()) {
        ssize_t n = read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            err = cannot + std::strerror(errno);
            close(fd);
            return false;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    close(fd);
    text.resize(got);
    return true;
}

// The line of the first shot or view whose existing target may not be
// written over (a directory, a FIFO, a device), 0 when there is none; why
// in err. Checked before the start, so that nothing has been written yet.
int RefusedTarget(std::string& err) {
    for (const script::Step& s : Play.steps) {
        if (s.op != script::Op::Shot && s.op != script::Op::View) continue;
        const std::string& name = Play.files[s.a];
        if (std::string fault = png::TargetFault(ResolvePath(name)); !fault.empty()) {
            err = "\"" + cp437::EscapeControls(name) + "\" is " + fault +
                  ": a picture is written only over a regular file";
            return s.line;
        }
    }
    return 0;
}

}  // namespace

bool Load(const std::string& path, std::string& err) {
    Reset();
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) StartDir = cwd;
    if (path.empty()) return true;
    std::string text;
    if (!ReadScript(path, text, err)) return false;
    int line = 0;
    std::string why;
    bool parsed = script::ParseScript(text, Play, line, why);
    if (parsed && (line = RefusedTarget(why)) > 0) parsed = false;
    if (!parsed) {
        std::string name = path == "-" ? "from standard input" : cp437::EscapeControls(path);
        err = "script " + name + (line > 0 ? ", line " + std::to_string(line) : "") + ": " + why;
        Play = script::Script{};
        return false;
    }
    FromStdin = path == "-";
    return true;
}

void RunSteps() {
    while (FramesLeft == 0 && NextStep < Play.steps.size()) RunStep(Play.steps[NextStep++]);
}

void NextFrame() {
    if (FramesLeft > 0) --FramesLeft;
    RunSteps();
}

bool RunOut() {
    return FramesLeft == 0 && NextStep >= Play.steps.size();
}

bool ReadsStdin() {
    return FromStdin;
}

void Reset() {
    Play = script::Script{};
    NextStep = 0;
    FramesLeft = 0;
    StartDir.clear();
    FromStdin = false;
}

}  // namespace display::player
