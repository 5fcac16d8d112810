// The platform's own command-line settings: read, checked and taken out of
// the arguments before the system sees them, so that a value such as
// "--script /vga" is never taken for one of the system's options. Input
// quoted in a message has its control characters escaped.
#include "platform/host/settings.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dos/dos_names.h"
#include "platform/pc/heap.h"
#include "platform/pc/internal.h"

#ifndef FDIALOG_VERSION
#error "the build passes FDIALOG_VERSION, the project's version"
#endif

namespace host {

namespace {

// A decimal number within lo..hi, nothing else.
bool ParseNumber(const std::string& text, long lo, long hi, long& out) {
    // Nine digits are at most 999999999, which fits even a 32-bit long, so strtol cannot overflow.
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    out = std::strtol(text.c_str(), nullptr, 10);
    // out is written even when the number lies outside the range, so the result tells whether it
    // may be used.
    return out >= lo && out <= hi;
}

// The characters DOS allows in a volume label besides A..Z and 0..9.
bool LabelChar(char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    for (char ok : std::string(" !#$%&'()-@^_`{}~"))
        if (c == ok) return true;
    return false;
}

// X:=DIR[,label=NAME][,ro][,removable], the options taken from the end so
// that DIR may hold commas of its own.
bool ParseMount(const std::string& v, MountSetting& m, std::string& err) {
    // The length is tested first: it makes v[1] and v[2] valid and asks for at least one character
    // after "X:=".
    if (v.size() < 4 || v[1] != ':' || v[2] != '=') {
        err = "--mount wants X:=DIR[,label=NAME][,ro][,removable], not " + Quoted(v);
        return false;
    }
    char letter = v[0];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'Z') {
        err = "--mount: " + Quoted(std::string(1, v[0])) + " is not a drive letter A to Z";
        return false;
    }
    m = MountSetting{};
    m.letter = letter;
    std::string dir = v.substr(3);
    bool haveLabel = false;
    // Each turn looks at what follows the last comma and cuts it off if it is an option not seen
    // yet. "/a,b,label=GAMES,ro" loses ro, then the label, and stops at b, leaving "/a,b". A
    // repeated option also stops the loop, so "/x,ro,ro" names the directory "/x,ro".
    for (;;) {
        size_t comma = dir.rfind(',');
        if (comma == std::string::npos) break;
        std::string opt = dir.substr(comma + 1);
        if (opt == "ro" && !m.readOnly) {
            m.readOnly = true;
        } else if (opt == "removable" && !m.removable) {
            m.removable = true;
        } else if (opt.rfind("label=", 0) == 0 && !haveLabel) {
            m.label = opt.substr(6);
            haveLabel = true;
        } else {
            break;  // part of the directory name
        }
        dir.erase(comma);
    }
    // Reached by a value such as "C:=,ro", where the options were all there was.
    if (dir.empty()) {
        err = "--mount " + std::string(1, letter) + ": names no directory";
        return false;
    }
    // An empty label, from "label=" with nothing behind it, passes both label checks.
    if (m.label.size() > 11) {
        err = "--mount: volume label " + Quoted(m.label) + " is longer than 11 characters";
        return false;
    }
    for (char c : m.label)
        if (!LabelChar(c)) {
            err = "--mount: volume label " + Quoted(m.label) +
                  " may hold only upper case letters, digits, spaces and ! # $ % & ' ( ) - @ ^ _ ` { } ~";
            return false;
        }
    // The directory is taken as written. Whether it exists is not looked at here, and the word
    // none that the help text describes is stored like any other name.
    m.dir = dir;
    return true;
}

// The accept button's caption: text of the PC's character set without
// control characters. Its first character is its Alt hot key, so it must be
// a letter or digit that no other button of the dialog has, and the title
// must not read like a drive button ("A:"): the dialog takes an event with
// the title's name for the accept button.
bool ParseTitle(const std::string& v, std::string& out, std::string& err) {
    std::string t;
    if (v.empty()) {
        err = "--title needs a word";
        return false;
    }
    bool control = false;
    // From here on the checks work on the code page 437 text, where a character is one byte, and
    // no longer on the UTF-8 of the command line.
    bool complete = cp437::FromUtf8(v, t);
    // The bytes are read as unsigned char because a signed char would make codes from 128 up
    // negative, and they would then count as below 32.
    for (unsigned char c : t) control = control || c < 32 || c == 127;
    if (!complete || control) {
        err = "--title " + Quoted(v) + " holds characters that a button cannot show";
        return false;
    }
    // The key is compared in upper case, so "quit" and "Quit" both stand for Alt+Q. The caption
    // itself keeps its case.
    char key = dos::UpperAscii(t.substr(0, 1))[0];
    if (!((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))) {
        err = "--title " + Quoted(v) +
              ": its first character is its Alt hot key, so it must be a letter or digit";
        return false;
    }
    struct Taken {
        char key;
        const char* button;
    };
    // These are the first letters of the dialog's other buttons. The message below and the help
    // text list the same letters in words, so a renamed button touches all three.
    for (Taken other : {Taken{'R', "Rename"}, Taken{'D', "Delete"}, Taken{'M', "MkDir"}, Taken{'I', "RmDir"},
                        Taken{'C', "Cancel"}})
        if (key == other.key) {
            err = "--title " + Quoted(v) + ": Alt+" + std::string(1, key) + " belongs to " + other.button +
                  "; the first letter may be anything but C, D, I, M and R";
            return false;
        }
    // Only the exact form of a letter or digit and a colon is refused; a longer caption with a
    // colon in second place passes.
    if (t.size() == 2 && t[1] == ':') {
        err = "--title " + Quoted(v) + " is the name of a drive button";
        return false;
    }
    // The whole caption is handed over in code page 437; it is not cut to the 6 characters that
    // the help text speaks of.
    out = t;
    return true;
}

// The initial pattern: one DOS name or wildcard pattern, no directory part
// (--start gives the directory); kept in its canonical upper-case form.
bool ParsePattern(const std::string& v, std::string& out, std::string& err) {
    std::string t, canon;
    // The tests run left to right: the text must convert first, and the two directory names are
    // turned away before the DOS name check. out is set only after all of them have passed, so a
    // refused pattern leaves it alone.
    bool ok = cp437::FromUtf8(v, t) && t != "." && t != ".." && dos::CanonicalComponent(t, true, canon);
    if (!ok) {
        err =
            "--pattern wants a DOS name or pattern such as *.TXT or README.TXT (up to 8 characters, a dot "
            "and 3, no directory), not " +
            Quoted(v);
        return false;
    }
    out = canon;
    return true;
}

}  // namespace

std::string Quoted(std::string_view input) {
    return "\"" + cp437::EscapeControls(input) + "\"";
}

// Goes through the arguments once, putting settings into s and the others into rest in their given
// order. The first fault ends the pass with err set, and s and rest may then be partly filled, so
// they are of use only after a true result. The program's own name, argv[0], goes into neither.
bool ParseSettings(int argc, const char* const* argv, Settings& s, std::vector<std::string>& rest,
                   std::string& err) {
    s = Settings{};
    rest.clear();
    bool haveScript = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // This is the only setting with a single dash; another word such as -x goes to rest. Help
        // is only noted and the pass goes on, so a faulty setting after it still fails.
        if (a == "-h") {
            s.help = true;
            continue;
        }
        if (a == "--") {  // everything after it is the system's
            // The increment steps over the "--" itself, which is not passed on. In "--print --
            // --headless" the last word goes to rest and does not set headless.
            for (++i; i < argc; ++i) rest.emplace_back(argv[i]);
            break;
        }
        if (a.rfind("--", 0) != 0) {
            rest.push_back(a);
            continue;
        }
        // 1. The name, and its value either after "=" or as the next argument.
        std::string name = a, value;
        bool inlineValue = false;
        // The split is at the first equals sign, because a value may hold more of them:
        // "--mount=C:=/games" gives the name --mount and the value "C:=/games".
        if (size_t eq = a.find('='); eq != std::string::npos) {
            name = a.substr(0, eq);
            value = a.substr(eq + 1);
            inlineValue = true;
        }
        // A new setting must be entered in one of these two lists and also get its own branch
        // below; a name that is known here but has no branch would reach the last else and be read
        // as a mount.
        bool takesValue = name == "--script" || name == "--mount" || name == "--heap" || name == "--scale" ||
                          name == "--title" || name == "--pattern" || name == "--start";
        bool known = takesValue || name == "--headless" || name == "--no-mouse" || name == "--print" ||
                     name == "--print0" || name == "--help" || name == "--version";
        // Tested before any value is fetched, so an unknown name is reported as such and not as
        // one lacking a value.
        if (!known) {
            err = "unknown setting " + cp437::EscapeControls(name);
            return false;
        }
        if (takesValue && !inlineValue) {
            if (i + 1 >= argc) {
                err = name + " needs a value";
                return false;
            }
            // The next argument is taken whatever it looks like: "--script --print" plays a file
            // called --print and does not turn printing on.
            value = argv[++i];
        } else if (!takesValue && inlineValue) {
            // An equals sign alone is enough to be refused, as in "--print=", since inlineValue
            // records the sign and not the text after it.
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
        } else if (name == "--version") {
            s.version = true;
        } else if (name == "--script") {
            // The script may be given only once. For the other settings with a single value a
            // later one replaces an earlier one, and mounts add up.
            if (haveScript) {
                err = "--script given twice";
                return false;
            }
            if (value.empty()) {
                err = "--script needs a file name (- for standard input)";
                return false;
            }
            s.scriptPath = value;
            haveScript = true;
        } else if (name == "--heap") {
            // A number below the minimum gets a message of its own. It has just been found to be
            // digits only, so it is shown without Quoted; the range test that follows deals with
            // all other input.
            if (ParseNumber(value, 0, MinHeapKib - 1, n)) {
                err = "--heap " + value + " is too small: the dialog needs at least " +
                      std::to_string(MinHeapKib) + " KiB";
                return false;
            }
            if (!ParseNumber(value, MinHeapKib, heap::MaxKib, n)) {
                err = "--heap wants a size in KiB from " + std::to_string(MinHeapKib) + " to " +
                      std::to_string(heap::MaxKib) + ", not " + Quoted(value);
                return false;
            }
            s.heapKib = static_cast<uint32_t>(n);
        } else if (name == "--scale") {
            if (!ParseNumber(value, 1, MaxScale, n)) {
                err = "--scale wants a whole number from 1 to " + std::to_string(MaxScale) + ", not " +
                      Quoted(value);
                return false;
            }
            s.scale = static_cast<int>(n);
        } else if (name == "--title") {
            if (!ParseTitle(value, s.title, err)) return false;
        } else if (name == "--pattern") {
            if (!ParsePattern(value, s.pattern, err)) return false;
            s.havePattern = true;
        } else if (name == "--start") {
            if (value.empty()) {
                err = "--start needs a path";
                return false;
            }
            s.startPath = value;
        } else {
            // Only --mount is left at this point. The mounts are kept in the order given, and a
            // drive letter that comes twice is not refused here.
            MountSetting m;
            if (!ParseMount(value, m, err)) return false;
            s.mounts.push_back(m);
        }
    }
    // Checked after the loop because the two may come in either order.
    if (s.print && s.print0) {
        err = "--print and --print0 exclude each other";
        return false;
    }
    return true;
}

// The literals are joined at compile time, so FDIALOG_VERSION has to be a string literal. The heap
// limits come from their constants, but the defaults, such as 640 KiB and scale 3, are plain text
// and have to be kept in step by hand, as do the exit codes.
std::string HelpText() {
    return "fdialog " FDIALOG_VERSION
           "\n"
           "Usage: fdialog [settings] [options]\n"
           "Shows a DOS-style \"Open\" file dialog on an emulated VGA screen.\n"
           "\n"
           "Settings (removed before the program sees its arguments):\n"
           "  --headless             no window; input comes from --script\n"
           "  --script FILE          play the commands of FILE (- for standard input)\n"
           "  --mount X:=DIR[,label=NAME][,ro][,removable]\n"
           "                         drive X: is host directory DIR, which must exist\n"
           "                         (ro: read-only; NAME: volume label, up to 11 upper\n"
           "                         case characters; removable: DIR may be absent, the\n"
           "                         drive is then not ready); X:=none removes a drive.\n"
           "                         Default: C: = start directory, Z: = / read-only\n"
           "  --heap KIB             heap size in KiB, " +
           std::to_string(MinHeapKib) + " to " + std::to_string(heap::MaxKib) +
           " (default 640)\n"
           "  --no-mouse             a PC without a mouse driver\n"
           "  --scale N              window size, N times 320 x 240 (default 3)\n"
           "  --title WORD           the accept button's caption, its first 6 characters;\n"
           "                         its first letter (not C, D, I, M or R) is the Alt\n"
           "                         hot key (default Open)\n"
           "  --pattern PAT          the initial pattern: a DOS name, or wildcards such as\n"
           "                         *.TXT (default *.*)\n"
           "  --start PATH           start in PATH's directory, on the drive that holds it\n"
           "                         most closely; when PATH is a file, its name is in the\n"
           "                         prompt, so Open chooses it\n"
           "  --print                write the chosen file's host path and a line feed on\n"
           "                         standard output (refused if it holds a control\n"
           "                         character); other text goes to standard error\n"
           "  --print0               as --print, but any path, ended by a NUL byte\n"
           "  -h, --help             this text\n"
           "  --version              the version number\n"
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

std::string VersionText() {
    return "fdialog " FDIALOG_VERSION "\n";
}

}  // namespace host
