// The platform's own command-line settings: read, checked and taken out of
// the arguments before the system sees them, so that a value such as
// "--script /vga" is never taken for one of the system's options. One table
// names each setting once: the parser finds it there, and --help lists it
// from there. Input quoted in a message has its control characters escaped.
//
// [SECTION] Values
// [SECTION] The table of settings
// [SECTION] Parser and texts
#include "platform/host/start/settings.h"

#include <cctype>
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

// [SECTION] Values

// A decimal number within lo..hi, nothing else.
bool ParseNumber(const std::string& text, long lo, long hi, long& out) {
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    out = std::strtol(text.c_str(), nullptr, 10);
    return out >= lo && out <= hi;
}

// The characters DOS allows in a volume label besides A..Z and 0..9.
bool LabelChar(char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    for (char ok : std::string(" !#$%&'()-@^_`{}~"))
        if (c == ok) return true;
    return false;
}

// A byte count for a drive's declared figures: decimal digits, then K, M,
// G or T (either case) for KiB, MiB, GiB or TiB; at most 1 TiB.
bool ParseBytes(const std::string& text, int64_t& out) {
    static constexpr int64_t Most = int64_t{1} << 40;
    std::string digits = text;
    int64_t unit = 1;
    if (!digits.empty()) {
        switch (digits.back()) {
            case 'K':
            case 'k':
                unit = int64_t{1} << 10;
                break;
            case 'M':
            case 'm':
                unit = int64_t{1} << 20;
                break;
            case 'G':
            case 'g':
                unit = int64_t{1} << 30;
                break;
            case 'T':
            case 't':
                unit = int64_t{1} << 40;
                break;
            default:
                break;
        }
        if (unit != 1) digits.pop_back();
    }
    if (digits.empty() || digits.size() > 13) return false;
    int64_t n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    if (n > Most / unit) return false;
    out = n * unit;
    return true;
}

// The options of --mount, in small letters as written here.
constexpr std::string_view MountOptionNames = "label=NAME, ro, removable, size=BYTES, free=BYTES";

// One option of --mount: false with err set when it is unknown, given
// twice or has a bad value.
bool ApplyMountOption(const std::string& opt, MountSetting& m, bool& haveLabel, std::string& err) {
    const size_t eq = opt.find('=');
    const std::string key = opt.substr(0, eq == std::string::npos ? opt.size() : eq + 1);
    const std::string value = eq == std::string::npos ? "" : opt.substr(eq + 1);
    bool twice = false;
    if (key == "ro") {
        twice = m.readOnly;
        m.readOnly = true;
    } else if (key == "removable") {
        twice = m.removable;
        m.removable = true;
    } else if (key == "label=") {
        twice = haveLabel;
        haveLabel = true;
        m.label = value;
    } else if (key == "size=" || key == "free=") {
        int64_t& figure = key == "size=" ? m.sizeBytes : m.freeBytes;
        twice = figure >= 0;
        if (!twice && !ParseBytes(value, figure)) {
            err = "--mount: " + key +
                  " wants a number of bytes, with K, M, G or T for KiB, MiB, GiB or TiB "
                  "(such as 2G), up to 1T, not " +
                  Quoted(value);
            return false;
        }
    } else {
        err = "--mount: unknown option " + Quoted(opt) + "; the options are " +
              std::string(MountOptionNames) +
              ", in small letters (a comma in the directory's name is written ,,)";
        return false;
    }
    if (twice) {
        err = "--mount: option " + Quoted(key.back() == '=' ? key.substr(0, key.size() - 1) : key) +
              " given twice";
        return false;
    }
    return true;
}

// X:=DIR[,OPTION]...: DIR ends at the first single comma (",," in it is
// one comma of the name); every option after it must be one of
// MountOptionNames, each at most once.
bool ParseMount(const std::string& v, MountSetting& m, std::string& err) {
    if (v.size() < 4 || v[1] != ':' || v[2] != '=') {
        err =
            "--mount wants X:=DIR[,label=NAME][,ro][,removable][,size=BYTES][,free=BYTES], not " + Quoted(v);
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
    // the directory, its doubled commas made single
    std::string dir;
    size_t at = 3;
    for (; at < v.size(); ++at) {
        if (v[at] != ',') {
            dir += v[at];
        } else if (at + 1 < v.size() && v[at + 1] == ',') {
            dir += ',';
            ++at;
        } else {
            break;
        }
    }
    // the options, one between each pair of commas
    bool haveLabel = false;
    while (at < v.size()) {
        size_t next = v.find(',', at + 1);
        std::string opt = v.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
        if (!ApplyMountOption(opt, m, haveLabel, err)) return false;
        at = next == std::string::npos ? v.size() : next;
    }
    if (dir.empty()) {
        err = "--mount " + std::string(1, letter) + ": names no directory";
        return false;
    }
    if (m.sizeBytes >= 0 && m.freeBytes > m.sizeBytes) {
        err = "--mount " + std::string(1, letter) + ": free=" + std::to_string(m.freeBytes) +
              " bytes is more than size=" + std::to_string(m.sizeBytes);
        return false;
    }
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
    m.dir = dir;
    return true;
}

// The accept button's caption: any text. A character that code page 437
// lacks, and a control character, shows as "?"; the dialog picks the hot
// key among its letters.
std::string CaptionText(const std::string& v) {
    std::string t;
    cp437::FromUtf8(v, t);
    for (char& c : t)
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
    return t;
}

// NAME | GLOB GLOB ... (without "|", the globs alone, which also name the
// filter). Globs are separated by spaces; at least one must be given.
bool ParseFilter(const std::string& v, FilterSetting& f, std::string& err) {
    size_t bar = v.rfind('|');
    std::string globs = bar == std::string::npos ? v : v.substr(bar + 1);
    std::string name = bar == std::string::npos ? v : v.substr(0, bar);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    while (!name.empty() && name.front() == ' ') name.erase(0, 1);
    f = FilterSetting{};
    f.name = name;
    for (size_t at = 0; at < globs.size();) {
        size_t end = globs.find(' ', at);
        if (end == std::string::npos) end = globs.size();
        if (end > at) f.globs.push_back(globs.substr(at, end - at));
        at = end + 1;
    }
    for (const std::string& g : f.globs)
        for (unsigned char c : g)
            if (c < 32 || c == 127 || c == '/') {
                err = "--filter " + Quoted(v) + ": a glob may hold no control character and no \"/\"";
                return false;
            }
    if (f.globs.empty()) {
        err =
            "--filter wants 'NAME | GLOB GLOB ...' with at least one glob, such as 'Pictures | *.png "
            "*.jpeg', not " +
            Quoted(v);
        return false;
    }
    return true;
}

// x11:XID, the X window's number in hexadecimal (0x allowed). Anything
// else is no error: the window is then simply not made a child, and the
// note says why (nothing for an empty handle, which means no parent).
void ParseParent(const std::string& v, unsigned long& xid, std::string& note) {
    xid = 0;
    note.clear();
    if (v.empty()) return;
    std::string hex = v.rfind("x11:", 0) == 0 ? v.substr(4) : "";
    if (hex.rfind("0x", 0) == 0 || hex.rfind("0X", 0) == 0) hex.erase(0, 2);
    bool ok = !hex.empty() && hex.size() <= 8;
    for (char c : hex) ok = ok && std::isxdigit(static_cast<unsigned char>(c));
    if (ok) xid = std::strtoul(hex.c_str(), nullptr, 16);
    if (xid == 0)
        note = "--parent-window " + Quoted(v) + " is not x11:XID (an X window in hexadecimal); ignored";
}

// The initial pattern: one DOS name or wildcard pattern, no directory part
// (--start gives the directory); kept in its canonical upper-case form.
bool ParsePattern(const std::string& v, std::string& out, std::string& err) {
    std::string t, canon;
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

// [SECTION] The table of settings

enum class Id : uint8_t {
    Headless,
    Script,
    Mount,
    Heap,
    NoMouse,
    Scale,
    Aspect,
    Save,
    Directory,
    Filter,
    Title,
    WindowTitle,
    ParentWindow,
    Pattern,
    Start,
    Print,
    Print0,
    Help,
    Version
};

// One setting: its name as typed, the name of its value in --help (empty:
// it takes none), its lines of --help ("\n" between lines; {least} and
// {most} stand for the heap's bounds), and a single-dash form.
struct Option {
    Id id;
    std::string_view name;
    std::string_view value;
    std::string_view help;
    std::string_view alias = {};
};

// In the order --help lists them.
constexpr Option Options[] = {
    {Id::Headless, "--headless", "", "no window; input comes from --script"},
    {Id::Script, "--script", "FILE", "play the commands of FILE (- for standard input)"},
    {Id::Mount, "--mount", "X:=DIR[,OPTION]...",
     "drive X: is host directory DIR, which must exist\n"
     "(,, in DIR is a comma of its name); X:=none removes\n"
     "a drive. Options, in small letters, each once:\n"
     "ro: read-only; label=NAME: volume label, up to 11\n"
     "upper case characters; removable: DIR may be\n"
     "absent, the drive is then not ready; size=BYTES,\n"
     "free=BYTES: the disk size and free space it reports\n"
     "whatever the host's disk holds (K, M, G, T: KiB,\n"
     "MiB, GiB, TiB; DOS shows at most 2147483647).\n"
     "Default: C: = start directory, Z: = / read-only"},
    {Id::Heap, "--heap", "KIB", "heap size in KiB, {least} to {most} (default 640)"},
    {Id::NoMouse, "--no-mouse", "", "a PC without a mouse driver"},
    {Id::Scale, "--scale", "N",
     "window size, N times 320 x 240, or 320 x 200 with\n"
     "--aspect square (default 3)"},
    {Id::Aspect, "--aspect", "SHAPE",
     "the picture's shape: 4:3, a VGA monitor's (each pixel\n"
     "1.2 times as high as wide, drawn sharp; the default),\n"
     "or square (each pixel an exact N x N block)"},
    {Id::Save, "--save", "",
     "a Save dialog: the answer may be a new name (nothing\n"
     "is made); an existing file is replaced only when the\n"
     "user says so"},
    {Id::Directory, "--directory", "", "choose a directory: only directories are listed"},
    {Id::Filter, "--filter", "'NAME | GLOB ...'",
     "list only the files whose host names match a glob\n"
     "(* ? [...], any case), such as 'Pictures | *.png\n"
     "*.jpeg'; repeatable, the first is in force; *.*\n"
     "shows every file again"},
    {Id::Title, "--title", "CAPTION",
     "the accept button's caption, its first 6 characters\n"
     "(default Open, Save with --save, Select with\n"
     "--directory); its hot key is its first letter that\n"
     "no other button has"},
    {Id::WindowTitle, "--window-title", "TEXT", "the window's title (default the program's name)"},
    {Id::ParentWindow, "--parent-window", "HANDLE",
     "x11:XID: the window stays above that application\n"
     "window, as its dialog; any other handle is ignored"},
    {Id::Pattern, "--pattern", "PAT",
     "the initial pattern: a DOS name, or wildcards such as\n"
     "*.TXT (default *.*)"},
    {Id::Start, "--start", "PATH",
     "start in PATH's directory, on the drive that holds it\n"
     "most closely; when PATH is a file, its name is in the\n"
     "prompt, so Open chooses it; with --save, a last part\n"
     "that does not exist is the name suggested"},
    {Id::Print, "--print", "",
     "write the chosen host path (a file; with --save a\n"
     "new name too; with --directory a directory) and a\n"
     "line feed on standard output (refused if it holds a\n"
     "control character); other text goes to standard error"},
    {Id::Print0, "--print0", "", "as --print, but any path, ended by a NUL byte"},
    {Id::Help, "--help", "", "this text", "-h"},
    {Id::Version, "--version", "", "the version number"},
};

// The setting an argument names: by its name before any "=", or by its
// single-dash form; null for none.
const Option* FindOption(std::string_view name, bool alias) {
    for (const Option& o : Options)
        if ((alias ? o.alias : o.name) == name && !name.empty()) return &o;
    return nullptr;
}

bool Refuse(std::string& err, const std::string& why) {
    err = why;
    return false;
}

// Carries out one setting with its value (empty when it takes none).
bool ApplySetting(const Option& o, const std::string& value, Settings& s, bool& haveScript, bool& haveTitle,
                  std::string& err) {
    const std::string name(o.name);
    long n = 0;
    switch (o.id) {
        case Id::Headless:
            s.headless = true;
            break;
        case Id::NoMouse:
            s.noMouse = true;
            break;
        case Id::Print:
            s.print = true;
            break;
        case Id::Print0:
            s.print0 = true;
            break;
        case Id::Help:
            s.help = true;
            break;
        case Id::Version:
            s.version = true;
            break;
        case Id::Script:
            if (haveScript) return Refuse(err, name + " given twice");
            if (value.empty()) return Refuse(err, name + " needs a file name (- for standard input)");
            s.scriptPath = value;
            haveScript = true;
            break;
        case Id::Mount: {
            MountSetting m;
            if (!ParseMount(value, m, err)) return false;
            s.mounts.push_back(m);
            break;
        }
        case Id::Heap:
            if (ParseNumber(value, 0, MinHeapKib - 1, n))
                return Refuse(err, name + " " + value + " is too small: the dialog needs at least " +
                                       std::to_string(MinHeapKib) + " KiB");
            if (!ParseNumber(value, MinHeapKib, heap::MaxKib, n))
                return Refuse(err, name + " wants a size in KiB from " + std::to_string(MinHeapKib) + " to " +
                                       std::to_string(heap::MaxKib) + ", not " + Quoted(value));
            s.heapKib = static_cast<uint32_t>(n);
            break;
        case Id::Scale:
            if (!ParseNumber(value, 1, MaxScale, n))
                return Refuse(err, name + " wants a whole number from 1 to " + std::to_string(MaxScale) +
                                       ", not " + Quoted(value));
            s.scale = static_cast<int>(n);
            break;
        case Id::Aspect:
            if (value != "4:3" && value != "square")
                return Refuse(err, name + " wants 4:3 or square, not " + Quoted(value));
            s.squarePixels = value == "square";
            break;
        case Id::Save:
        case Id::Directory: {
            DialogKind k = o.id == Id::Save ? DialogKind::Save : DialogKind::Directory;
            if (s.kind != DialogKind::Open && s.kind != k)
                return Refuse(err, "--save and --directory exclude each other");
            s.kind = k;
            break;
        }
        case Id::Filter: {
            FilterSetting f;
            if (!ParseFilter(value, f, err)) return false;
            s.filters.push_back(f);
            break;
        }
        case Id::Title:
            s.title = CaptionText(value);
            haveTitle = !s.title.empty();
            break;
        case Id::WindowTitle:
            s.windowTitle = value;
            s.haveWindowTitle = true;
            break;
        case Id::ParentWindow:
            ParseParent(value, s.parentX11, s.parentNote);
            break;
        case Id::Pattern:
            if (!ParsePattern(value, s.pattern, err)) return false;
            s.havePattern = true;
            break;
        case Id::Start:
            if (value.empty()) return Refuse(err, name + " needs a path");
            s.startPath = value;
            break;
    }
    return true;
}

// One setting's lines of --help: the name and its value in a column of 23
// (on a line of their own when longer), then the help lines.
void AppendHelp(std::string& out, const Option& o) {
    constexpr size_t Column = 23;
    std::string shown =
        o.alias.empty() ? std::string(o.name) : std::string(o.alias) + ", " + std::string(o.name);
    if (!o.value.empty()) shown += " " + std::string(o.value);
    std::string help(o.help);
    for (auto [token, number] : {std::pair{"{least}", MinHeapKib}, std::pair{"{most}", heap::MaxKib}})
        if (size_t at = help.find(token); at != std::string::npos)
            help.replace(at, std::string_view(token).size(), std::to_string(number));
    out += "  " + shown;
    out +=
        shown.size() < Column ? std::string(Column - shown.size(), ' ') : "\n" + std::string(Column + 2, ' ');
    for (char c : help) {
        out += c;
        if (c == '\n') out += std::string(Column + 2, ' ');
    }
    out += '\n';
}

}  // namespace

// [SECTION] Parser and texts

std::string Quoted(std::string_view input) {
    return "\"" + cp437::EscapeControls(input) + "\"";
}

bool ParseSettings(int argc, const char* const* argv, Settings& s, std::vector<std::string>& rest,
                   std::string& err) {
    s = Settings{};
    rest.clear();
    bool haveScript = false, haveTitle = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i], value;
        if (a == "--") {  // everything after it is the system's
            rest.insert(rest.end(), argv + i + 1, argv + argc);
            break;
        }
        const Option* o = FindOption(a, true);
        if (!o && a.rfind("--", 0) != 0) {  // not a setting: the system's
            rest.push_back(a);
            continue;
        }
        if (!o) {
            // The name, and its value either after "=" or as the next argument.
            size_t eq = a.find('=');
            std::string name = a.substr(0, eq);
            o = FindOption(name, false);
            if (!o) return Refuse(err, "unknown setting " + cp437::EscapeControls(name));
            bool takesValue = !o->value.empty();
            if (eq != std::string::npos) {
                if (!takesValue) return Refuse(err, name + " takes no value");
                value = a.substr(eq + 1);
            } else if (takesValue) {
                if (i + 1 >= argc) return Refuse(err, name + " needs a value");
                value = argv[++i];
            }
        }
        if (!ApplySetting(*o, value, s, haveScript, haveTitle, err)) return false;
    }
    if (s.print && s.print0) return Refuse(err, "--print and --print0 exclude each other");
    if (!haveTitle)
        s.title = s.kind == DialogKind::Save ? "Save" : s.kind == DialogKind::Directory ? "Select" : "Open";
    return true;
}

std::string HelpText() {
    std::string out = "fdialog " FDIALOG_VERSION
                      "\n"
                      "Usage: fdialog [settings] [options]\n"
                      "Shows a DOS-style \"Open\" file dialog (or Save, or a directory's) on an\n"
                      "emulated VGA screen.\n"
                      "\n"
                      "Settings (removed before the program sees its arguments):\n";
    for (const Option& o : Options) AppendHelp(out, o);
    return out +
           "  --                     what follows goes to the program unread\n"
           "\n"
           "Options of the program (any letter case):\n"
           "  /SYSFONTS              do not ask the video BIOS for its character tables\n"
           "  /VGA                   skip the VGA check\n"
           "  /CPU                   skip the processor check\n"
           "  /S3                    skip the S3 chip search\n"
           "\n"
           "Exit codes:\n"
           "  0    normal end (also cancel, or closing the window); with --print/--print0:\n"
           "       a file was chosen and printed\n"
           "  1    error: font not found, failed machine check (no display), fatal report,\n"
           "       run-time error, no input left, the display lost; with --print/--print0:\n"
           "       nothing chosen (cancel, the window closed, no regular file, a refused\n"
           "       link or name)\n"
           "  2    bad setting, or a script that cannot be read or parsed\n"
           "  3    a headless script ran out\n"
           "  255  with --print/--print0: every error that is 1 without them, and a\n"
           "       chosen file that is no longer where it was chosen\n";
}

std::string VersionText() {
    return "fdialog " FDIALOG_VERSION "\n";
}

}  // namespace host
