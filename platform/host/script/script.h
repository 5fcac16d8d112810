// The input script of a headless (or scripted window) run: one command a
// line, parsed into a flat list of steps that the display plays a frame at
// a time. Parsing is a pure function over text: any input gives either the
// steps or one error with its line number, never a crash.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace script {

constexpr uint32_t MaxScriptBytes = 1u << 20;  // larger scripts are refused
constexpr int32_t MaxWaitFrames = 10000000;    // about 40 hours of frames
constexpr int32_t MaxWheelNotches = 127;       // a wheel command's notches, either way

enum class Op : uint8_t {
    Frames,  // a = number of frames that pass before the next step
    Move,    // a = x in driver units (0..638), b = y (0..199)
    Down,    // a = button (0 left, 1 right, 2 middle)
    Up,      // a = button
    Key,     // a = character, b = scan code (character 0: an extended key)
    Shot,    // a = index into Script::files; palette PNG of the frame buffer
    View,    // a = index into Script::files; RGB PNG of what a person sees
    Clock,   // a = milliseconds since midnight
    Wheel,   // a = notches, positive towards the user (scrolling down)
    Await,   // a = index into Script::files; the run stands until that file exists
};

struct Step {
    Op op;
    int32_t a = 0;
    int32_t b = 0;
    int32_t line = 0;  // 1-based line of the command that made the step
};

struct Script {
    std::vector<Step> steps;
    std::vector<std::string> files;  // shot, view and await file names, as written
};

// Parses text (UTF-8). On failure returns false; errLine is the 1-based line
// and err says what is wrong (without the line number).
bool ParseScript(std::string_view text, Script& out, int& errLine, std::string& err);

}  // namespace script
