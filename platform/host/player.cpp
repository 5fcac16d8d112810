// The script player: reads the script (at most one byte more than a script
// may have, so that an endless source is refused at once), parses it, and
// runs its steps frame by frame. Relies on the parser, the input queue, the
// BIOS buffer, the clock and the screenshots.
#include "platform/host/player.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>

#include "platform/host/display.h"
#include "platform/host/script.h"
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
    }
}

void ReadAtMost(std::istream& in, std::string& text) {
    text.resize(script::MaxScriptBytes + 1);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
}

bool ReadScript(const std::string& path, std::string& text, std::string& err) {
    if (path == "-") {
        ReadAtMost(std::cin, text);
        return true;
    }
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        err = "cannot read the script " + cp437::EscapeControls(path);
        return false;
    }
    ReadAtMost(f, text);
    return true;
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
    if (!script::ParseScript(text, Play, line, why)) {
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
