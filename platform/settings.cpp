// The platform's own command-line settings: read, checked and taken out of
// the arguments before the system sees them, so that a value such as
// "--script /vga" is never taken for one of the system's options.
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/heap.h"
#include "platform/internal.h"

namespace host {

namespace {

// A decimal number within lo..hi, nothing else.
bool ParseNumber(const std::string& text, long lo, long hi, long& out) {
    // The length limit comes before the conversion: nine digits reach at most 999999999, which
    // fits even a 32-bit long, so strtol cannot overflow. Leading zeros count towards the nine.
    if (text.empty() || text.size() > 9) return false;
    // Digits only, so a sign, a space or a suffix such as "640k" is refused here, where strtol
    // would accept or skip it.
    for (char c : text)
        if (c < '0' || c > '9') return false;
    // Base 10 is explicit, so "010" is ten and not octal eight. out is written even when the range
    // test then fails; use it only after a true result.
    out = std::strtol(text.c_str(), nullptr, 10);
    return out >= lo && out <= hi;
}

// The characters DOS allows in a volume label besides A..Z and 0..9.
bool LabelChar(char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    // The space at the start of the list is one of the allowed characters. Lower case letters are
    // in neither list, so they are refused and not folded.
    for (char ok : std::string(" !#$%&'()-@^_`{}~"))
        if (c == ok) return true;
    return false;
}

// X:=DIR[,label=NAME][,ro], the options taken from the end so that DIR may
// hold commas of its own.
bool ParseMount(const std::string& v, MountSetting& m, std::string& err) {
    // The size test comes first because it makes v[1] and v[2] valid to read. Four characters is
    // the least that leaves one for the directory: "C:=" fails here.
    if (v.size() < 4 || v[1] != ':' || v[2] != '=') {
        err = "--mount wants X:=DIR[,label=NAME][,ro], not \"" + v + "\"";
        return false;
    }
    char letter = v[0];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'Z') {
        err = "--mount: \"" + std::string(1, v[0]) + "\" is not a drive letter A to Z";
        return false;
    }
    // Whatever the caller's m held is dropped, so the flags tested in the loop below start from
    // their defaults.
    m = MountSetting{};
    m.letter = letter;
    std::string dir = v.substr(3);
    bool haveLabel = false;
    // Each round cuts one option off the end. "/a,b,label=X,ro" loses "ro", then "label=X"; "b" is
    // no option, so the loop stops with "/a,b" as the directory.
    for (;;) {
        size_t comma = dir.rfind(',');
        if (comma == std::string::npos) break;
        std::string opt = dir.substr(comma + 1);
        // Each option counts once. A repeat ends the scan and stays in the directory name:
        // "/a,ro,ro" gives a read-only "/a,ro".
        if (opt == "ro" && !m.readOnly) {
            m.readOnly = true;
        } else if (opt.rfind("label=", 0) == 0 && !haveLabel) {
            m.label = opt.substr(6);
            // A flag of its own, since "label=" with nothing after it is accepted and leaves
            // m.label empty, yet still counts as given.
            haveLabel = true;
        } else {
            break;  // part of the directory name
        }
        dir.erase(comma);
    }
    // Reached when the options were all there was, as in "C:=,ro".
    if (dir.empty()) {
        err = "--mount " + std::string(1, letter) + ": names no directory";
        return false;
    }
    // The size is in bytes.
    if (m.label.size() > 11) {
        err = "--mount: volume label \"" + m.label + "\" is longer than 11 characters";
        return false;
    }
    for (char c : m.label)
        if (!LabelChar(c)) {
            err = "--mount: volume label \"" + m.label +
                  "\" may hold only upper case letters, digits, spaces and ! # $ % & ' ( ) - @ ^ _ ` { } ~";
            return false;
        }
    m.dir = dir;
    return true;
}

}  // namespace

// Walks the arguments once, from 1 because argv[0] is the program. The first error ends the walk
// with false and a message in err; s and rest then hold only what came before it. On success err
// is left as it was.
bool ParseSettings(int argc, const char* const* argv, Settings& s, std::vector<std::string>& rest,
                   std::string& err) {
    s = Settings{};
    rest.clear();
    bool haveScript = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--") {  // everything after it is the system's
            for (++i; i < argc; ++i) rest.emplace_back(argv[i]);
            break;
        }
        // Not a setting: passed on in its original order. The walk continues, so settings and the
        // system's options may be mixed.
        if (a.rfind("--", 0) != 0) {
            rest.push_back(a);
            continue;
        }
        // 1. The name, and its value either after "=" or as the next argument.
        std::string name = a, value;
        bool inlineValue = false;
        // Only the first "=" splits, so "--mount=C:=/x" gives the value "C:=/x" whole.
        if (size_t eq = a.find('='); eq != std::string::npos) {
            name = a.substr(0, eq);
            value = a.substr(eq + 1);
            inlineValue = true;
        }
        bool takesValue = name == "--script" || name == "--mount" || name == "--heap" || name == "--scale";
        bool known = takesValue || name == "--headless" || name == "--no-mouse" || name == "--print" ||
                     name == "--print0" || name == "--help";
        // An unknown name is an error and is not passed on; an argument of that form reaches the
        // system only after "--".
        if (!known) {
            err = "unknown setting " + name;
            return false;
        }
        if (takesValue && !inlineValue) {
            if (i + 1 >= argc) {
                err = name + " needs a value";
                return false;
            }
            // The next argument is taken whatever it looks like, even if it starts with "--" or
            // "/". Moving i past it keeps the loop from reading it again.
            value = argv[++i];
        } else if (!takesValue && inlineValue) {
            err = name + " takes no value";
            return false;
        }
        // 2. The setting itself.
        long n = 0;
        if (name == "--headless") {
            s.headless = true;
        } else if (name == "--no-mouse") {
            s.noMouse = true;
        } else if (name == "--print") {
            s.print = true;
        } else if (name == "--print0") {
            s.print0 = true;
        } else if (name == "--help") {
            s.help = true;
        } else if (name == "--script") {
            // Only --script refuses a repeat; for --heap and --scale the last value wins.
            if (haveScript) {
                err = "--script given twice";
                return false;
            }
            // Both "--script=" and an empty next argument end up here.
            if (value.empty()) {
                err = "--script needs a file name (- for standard input)";
                return false;
            }
            s.scriptPath = value;
            haveScript = true;
        } else if (name == "--heap") {
            if (!ParseNumber(value, MinHeapKib, heap::MaxKib, n)) {
                err = "--heap wants a size in KiB from " + std::to_string(MinHeapKib) + " to " +
                      std::to_string(heap::MaxKib) + ", not \"" + value + "\"";
                return false;
            }
            s.heapKib = static_cast<uint32_t>(n);
        } else if (name == "--scale") {
            if (!ParseNumber(value, 1, MaxScale, n)) {
                err = "--scale wants a whole number from 1 to " + std::to_string(MaxScale) + ", not \"" +
                      value + "\"";
                return false;
            }
            s.scale = static_cast<int>(n);
        } else {
            // Only --mount is left, because unknown names were refused above. Mounts are kept in
            // the order given, and the same letter twice is not checked here.
            MountSetting m;
            if (!ParseMount(value, m, err)) return false;
            s.mounts.push_back(m);
        }
    }
    // Tested after the loop, so the order of the two does not matter. Giving the same one twice is
    // harmless.
    if (s.print && s.print0) {
        err = "--print and --print0 exclude each other";
        return false;
    }
    return true;
}

std::string HelpText() {
    // The ranges and defaults below are plain text, while the error messages above build theirs
    // from MinHeapKib, heap::MaxKib and MaxScale. Change one of those constants and this text must
    // be edited by hand.
    return "Usage: fdialog [settings] [options]\n"
           "Shows a DOS-style \"Open\" file dialog on an emulated VGA screen.\n"
           "\n"
           "Settings of the emulated PC (removed before the program sees its arguments):\n"
           "  --headless             no window; input comes from --script\n"
           "  --script FILE          play the commands of FILE (- for standard input)\n"
           "  --mount X:=DIR[,label=NAME][,ro]\n"
           "                         drive X: is host directory DIR (ro: read-only;\n"
           "                         NAME: volume label, up to 11 upper case characters);\n"
           "                         X:=none removes a drive. Default: C: = start\n"
           "                         directory, Z: = / read-only\n"
           "  --heap KIB             heap size in KiB, 1 to 976 (default 640)\n"
           "  --no-mouse             a PC without a mouse driver\n"
           "  --scale N              window size, N times 320 x 240 (default 3)\n"
           "  --print                write the chosen file's host path and a line feed on\n"
           "                         standard output (refused if it holds a control\n"
           "                         character); other text goes to standard error\n"
           "  --print0               as --print, but any path, ended by a NUL byte\n"
           "  --help                 this text\n"
           "  --                     what follows goes to the program unread\n"
           "\n"
           "Options of the program (any letter case):\n"
           "  /SYSFONTS              do not ask the video BIOS for its character tables\n"
           "  /VGA                   skip the VGA check\n"
           "  /CPU                   skip the processor check\n"
           "  /S3                    skip the S3 chip search\n"
           "\n"
           "Exit codes:\n"
           "  0    normal end; with --print/--print0: a file was chosen and printed\n"
           "  1    error: font not found, failed machine check, fatal report, run-time\n"
           "       error, no input left; with --print/--print0: nothing chosen (cancel,\n"
           "       no existing file, a refused link or name)\n"
           "  2    bad setting, or a script that cannot be read or parsed\n"
           "  3    a headless script ran out\n"
           "  4    the window was closed\n"
           "  255  with --print/--print0: every error that is 1 without them\n";
}

}  // namespace host
