// Fuzzer of the platform's command-line settings: arguments (NUL-separated
// in the input) either parse into settings within their ranges, with the
// system's arguments exactly what is left once the settings and their
// values are taken out, or fail with a message.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/start/settings.h"
#include "platform/pc/heap.h"
#include "platform/pc/internal.h"

namespace {

// Cuts the input into an argument list behind a fixed program name, hands it to
// host::ParseSettings and checks the result. A refusal ends the run early, provided it carries a
// message. After an accepted list come the checks on the settings, then a second, simpler scan of
// the same arguments rebuilds the leftovers for comparison. Any broken rule goes to Fail, which
// prints the arguments and aborts so that the fuzzer records the input.
[[noreturn]] void Fail(const char* what, const std::vector<std::string>& args) {
    std::fprintf(stderr, "settings fuzz: %s\n", what);
    for (const std::string& a : args) std::fprintf(stderr, "  arg \"%s\"\n", a.c_str());
    std::abort();
}

// Lower case, control characters, bytes above 127 and signs such as "." or "*" are turned down.
bool LabelChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view(" !#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    std::vector<std::string> args = {"fdialog"};
    std::string_view in(reinterpret_cast<const char*>(data), size);
    // The "<=" keeps empty arguments: empty input gives one, and "a" followed by a NUL gives "a"
    // and "". At most 63 arguments join the program name; the rest of the input is dropped.
    for (size_t start = 0; start <= in.size() && args.size() < 64;) {
        size_t end = in.find('\0', start);
        if (end == std::string_view::npos) end = in.size();
        args.emplace_back(in.substr(start, end - start));
        start = end + 1;
    }
    std::vector<const char*> argv;
    // The pointers lead into the strings of args, so args must not change from here on.
    for (const std::string& a : args) argv.push_back(a.c_str());

    host::Settings s;
    std::vector<std::string> rest;
    std::string err;
    bool ok = host::ParseSettings(static_cast<int>(argv.size()), argv.data(), s, rest, err);
    if (!ok) {
        if (err.empty()) Fail("refused without a message", args);
        return 0;
    }
    if (s.heapKib < host::MinHeapKib || s.heapKib > heap::MaxKib) Fail("heap out of range", args);
    if (s.scale < 1 || s.scale > host::MaxScale) Fail("scale out of range", args);
    for (const host::MountSetting& m : s.mounts) {
        if (m.letter < 'A' || m.letter > 'Z' || m.dir.empty() || m.label.size() > 11) Fail("bad mount", args);
        constexpr int64_t Most = int64_t{1}
                                 << 40;  // the declared figures: -1, or 0 .. 1 TiB, free within size
        // Free space is held against the size only when a size is declared; with size -1 a free
        // figure of 5 passes.
        if (m.sizeBytes < -1 || m.sizeBytes > Most || m.freeBytes < -1 || m.freeBytes > Most ||
            (m.sizeBytes >= 0 && m.freeBytes > m.sizeBytes))
            Fail("bad disk figures", args);
        for (char c : m.label)
            if (!LabelChar(c)) Fail("bad label character", args);
    }
    if (s.title.empty()) Fail("empty title", args);
    // Unsigned, because bytes from 128 up would be negative in a signed char and count as control
    // characters.
    for (unsigned char c : s.title)
        if (c < 32 || c == 127) Fail("control character in the title", args);
    for (const host::FilterSetting& f : s.filters) {
        if (f.globs.empty()) Fail("a filter without a glob", args);
        for (const std::string& g : f.globs)
            for (unsigned char c : g)
                if (g.empty() || c < 32 || c == 127 || c == '/') Fail("bad glob", args);
    }
    if (s.pattern.empty() || s.pattern.find_first_of(":\\/") != std::string::npos) Fail("bad pattern", args);
    // The system's arguments: everything that is no setting and no setting's
    // value, in order, and all that follows "--".
    std::vector<std::string> want;
    for (size_t k = 1; k < args.size(); ++k) {
        const std::string& a = args[k];
        if (a == "--") {
            want.insert(want.end(), args.begin() + static_cast<long>(k) + 1, args.end());
            break;
        }
        if (a == "-h") continue;
        if (a.rfind("--", 0) != 0) {
            want.push_back(a);
            continue;
        }
        std::string name = a.substr(0, a.find('='));
        bool valued = name == "--script" || name == "--mount" || name == "--heap" || name == "--scale" ||
                      name == "--title" || name == "--pattern" || name == "--start" || name == "--filter" ||
                      name == "--window-title" || name == "--parent-window";
        // A value in an argument of its own is skipped unread, even if it is "--". In "--heap 64
        // /s3" this steps over 64 and leaves "/s3"; "--heap=64" holds its value and skips nothing.
        if (valued && a.find('=') == std::string::npos) ++k;
    }
    if (rest != want) Fail("the system's arguments are not what remains", args);
    return 0;
}
