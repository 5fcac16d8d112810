// Drive table of a request, and portal.conf.
#include "portal/drives.h"

#include "portal/files.h"
#include "portal/text.h"

namespace portal {

namespace {

// Lower-case letters fail this test, so a label holding them is refused rather than turned into
// capitals.
bool LabelChar(char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string_view(" !#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

std::string Trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return std::string(s);
}

// One line's setting into the table; false with why on a line to leave out.
bool ApplyLine(Drives& drives, std::string line, const std::string& home, std::string& why) {
    // Both prefixes are 8 bytes long, so one substr(8) serves them. Trimmed then drops further
    // blanks: "--mount   D:=/data" also reads as "D:=/data".
    for (const char* prefix : {"--mount=", "--mount "})
        if (line.rfind(prefix, 0) == 0) line = Trimmed(line.substr(8));
    // The length test comes first because it keeps line[1] and line[2] in range.
    if (line.size() < 4 || line[1] != ':' || line[2] != '=') {
        why = "is not X:=DIR[,label=NAME][,ro][,removable]";
        return false;
    }
    char letter = line[0];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'Z') {
        why = "names no drive letter A to Z";
        return false;
    }
    // The table entry is written only once a line is accepted, so a refused line leaves the drive
    // as the defaults or earlier lines set it.
    Drive& d = drives[static_cast<size_t>(letter - 'A')];
    std::string dir = line.substr(3);
    if (dir == "none") {
        d = Drive{};
        return true;
    }
    // The options come off the end, so a directory may hold commas.
    bool ro = false, removable = false, labelled = false;
    std::string label;
    // Takes options from the last comma backwards and stops at the first piece that is no option
    // or repeats one. "/data/a,b,label=DOCS,ro" gives up "ro", then "label=DOCS", stops at "b" and
    // leaves "/data/a,b" as the directory.
    for (size_t comma; (comma = dir.rfind(',')) != std::string::npos; dir.erase(comma)) {
        std::string opt = dir.substr(comma + 1);
        if (opt == "ro" && !ro) {
            ro = true;
        } else if (opt == "removable" && !removable) {
            removable = true;
        } else if (opt.rfind("label=", 0) == 0 && !labelled) {
            label = opt.substr(6);
            labelled = true;
        } else {
            break;
        }
    }
    if (label.size() > 11) {
        why = "has a volume label longer than 11 characters";
        return false;
    }
    for (char c : label)
        if (!LabelChar(c)) {
            why =
                "has a volume label with other characters than A-Z, 0-9, space and ! # $ % & ' ( ) - @ ^ _ ` "
                "{ } ~";
            return false;
        }
    // Home replaces just the "~": with home "/home/u", "~/docs" becomes "/home/u/docs". A "~name"
    // is not expanded and counts as a relative path.
    if (dir == "~" || dir.rfind("~/", 0) == 0) dir = home + dir.substr(1);
    if (dir.empty() || (home.empty() && dir[0] != '/')) {
        why = "names no directory";
        return false;
    }
    if (dir[0] != '/') dir = JoinPath(home, dir);
    std::string canon = Canonical(dir);
    // A removable drive may be absent, so it passes with an empty canon, and OnDrive then skips
    // it.
    if (!removable && (canon.empty() || !IsDirectory(canon))) {
        why = "names no existing directory";
        return false;
    }
    d.present = true;
    d.dir = dir;
    d.canon = IsDirectory(canon) ? canon : "";
    // The options are rebuilt in a fixed order, so "ro,label=DOCS" becomes ",label=DOCS,ro". The
    // leading comma lets MountArgs append them straight to the directory.
    d.options.clear();
    if (labelled) d.options += ",label=" + label;
    if (ro) d.options += ",ro";
    if (removable) d.options += ",removable";
    return true;
}

}  // namespace

Drives DefaultDrives(const std::string& home) {
    Drives drives;
    // A home that is empty, relative or no directory leaves C: absent, and MountArgs then turns it
    // off with "none".
    std::string canon = home.empty() || home[0] != '/' ? "" : Canonical(home);
    if (!canon.empty() && IsDirectory(canon)) drives['C' - 'A'] = Drive{true, home, canon, ""};
    drives['Z' - 'A'] = Drive{true, "/", "/", ",ro"};
    return drives;
}

void ApplyConfig(Drives& drives, std::string_view text, const std::string& home,
                 std::vector<std::string>& notes) {
    int number = 0;
    while (!text.empty()) {
        size_t nl = text.find('\n');
        std::string line = Trimmed(text.substr(0, nl));
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        // Counted before blank and comment lines are skipped, so a note gives the line's place in
        // the whole file.
        ++number;
        if (line.empty() || line[0] == '#') continue;
        std::string why;
        if (!ApplyLine(drives, line, home, why))
            notes.push_back("portal.conf line " + std::to_string(number) + " " + Shown(line) + " " + why +
                            "; left out");
    }
}

std::vector<std::string> MountArgs(const Drives& drives) {
    std::vector<std::string> out;
    for (size_t i = 0; i < drives.size(); ++i) {
        std::string letter(1, static_cast<char>('A' + i));
        if (drives[i].present)
            out.push_back("--mount=" + letter + ":=" + drives[i].dir + drives[i].options);
        else if (letter == "C" || letter == "Z")
            out.push_back("--mount=" + letter + ":=none");
    }
    return out;
}

bool OnDrive(const Drives& drives, std::string_view canonical) {
    for (const Drive& d : drives) {
        if (!d.present || d.canon.empty()) continue;
        // The root needs its own case: the test below would want a slash at index 1, where "/home"
        // has an "h".
        if (d.canon == "/") return true;
        // The prefix must end where a path component ends. With canon "/home/al", "/home/al/x"
        // passes, but "/home/alice" has an "i" after the prefix and fails.
        if (canonical.compare(0, d.canon.size(), d.canon) == 0 &&
            (canonical.size() == d.canon.size() || canonical[d.canon.size()] == '/'))
            return true;
    }
    return false;
}

}  // namespace portal
