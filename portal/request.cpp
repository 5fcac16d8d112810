// From a request's options to fdialog's command line, and from fdialog's
// exit to the response.
//
// [SECTION] Texts and names
// [SECTION] Folders
// [SECTION] Filters
// [SECTION] The plan
// [SECTION] The answer
#include "portal/request.h"

#include "portal/files.h"
#include "portal/text.h"

namespace portal {

namespace {

// [SECTION] Texts and names

bool ControlByte(char c) {
    // The cast matters where char is signed: bytes of 128 and up would be negative there, and
    // every non-ASCII UTF-8 character would count as control.
    return static_cast<unsigned char>(c) < 32 || c == 127;
}

// The window's title: control characters become spaces, cut to a sane size.
std::string WindowTitleOf(std::string_view title) {
    std::string out = CutUtf8(title, MaxTitleBytes);
    // Each replacement is one byte for one byte, so the title stays within the length it was cut
    // to.
    for (char& c : out)
        if (ControlByte(c)) c = ' ';
    return out;
}

// "x11:XID" with 1 to 8 hex digits (an optional 0x), not 0; "" otherwise.
std::string X11Window(std::string_view parent) {
    if (parent.rfind("x11:", 0) != 0) return "";
    std::string_view id = parent.substr(4);
    // The prefix and leading zeros go before the length is checked, so padding does not count:
    // "x11:0x0003A0001F" becomes "3A0001F", 7 digits, and comes out as "x11:3a0001f". The zero
    // loop leaves the last digit, so an id of zeros ends as "0" and is refused.
    if (id.rfind("0x", 0) == 0 || id.rfind("0X", 0) == 0) id.remove_prefix(2);
    while (id.size() > 1 && id[0] == '0') id.remove_prefix(1);
    if (id.empty() || id.size() > 8 || id == "0") return "";
    std::string out = "x11:";
    for (char c : id) {
        if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return "";
        out += c;
    }
    return out;
}

// [SECTION] Folders

// The bytes of an "ay" path: one trailing NUL ends it; another NUL inside
// makes it no path.
bool PathBytes(std::string_view bytes, std::string& path, std::string& why) {
    // Only one NUL is dropped: "/tmp" with one at its end passes, with two it is refused. path is
    // filled in even on failure, because the callers show it in their notes.
    if (!bytes.empty() && bytes.back() == '\0') bytes.remove_suffix(1);
    path.assign(bytes);
    if (path.find('\0') != std::string::npos) {
        why = "holds a NUL byte";
    } else if (path.empty()) {
        why = "is empty";
    } else if (path.size() > MaxPathBytes) {
        why = "is longer than " + std::to_string(MaxPathBytes) + " bytes";
    } else if (path[0] != '/') {
        why = "is not an absolute path";
    } else {
        return true;
    }
    return false;
}

// The canonical form of a folder the dialog may start in: an existing
// directory on one of the drives. "" with why otherwise.
std::string SoundFolder(const std::string& path, const Drives& drives, std::string& why) {
    // The drive check uses the resolved path, so a symlink is judged by where it leads. Callers
    // get that resolved form too, and it is what ends up in --start.
    std::string canon = Canonical(path);
    if (canon.empty())
        why = "does not exist";
    else if (!IsDirectory(canon))
        why = "is no directory";
    else if (!OnDrive(drives, canon))
        why = "lies on no drive of the dialog";
    else
        return canon;
    return "";
}

// The folder to start in: the request's, else the last answer's, else home.
std::string StartFolder(const RequestInput& in, const Setting& s, std::vector<std::string>& notes) {
    std::string path, why;
    // Only a refused folder from the request earns a note. The last folder and home are tried
    // silently, and an empty result makes PlanDialog leave out --start.
    if (in.currentFolder) {
        std::string folder;
        if (PathBytes(*in.currentFolder, path, why)) folder = SoundFolder(path, s.drives, why);
        if (!folder.empty()) return folder;
        notes.push_back("current_folder " + Shown(path) + " " + why + "; not used");
    }
    if (!s.lastFolder.empty()) {
        std::string folder = SoundFolder(s.lastFolder, s.drives, why);
        if (!folder.empty()) return folder;
    }
    if (!s.home.empty()) return SoundFolder(s.home, s.drives, why);
    return "";
}

// Save's start: current_file when it is sound (its folder and name), else
// the start folder with current_name.
std::string SaveStart(const RequestInput& in, const Setting& s, std::vector<std::string>& notes) {
    std::string path, why;
    if (in.currentFile) {
        if (PathBytes(*in.currentFile, path, why)) {
            std::string name = BaseOf(path);
            // Only the parent folder has to exist, since the file may be a new one. The name is
            // checked first so that no folder is looked up for a path such as "/home/u/..".
            std::string folder = SoundName(name) ? SoundFolder(ParentOf(path), s.drives, why) : "";
            if (!SoundName(name)) why = "ends in no file name";
            if (!folder.empty()) return JoinPath(folder, name);
        }
        notes.push_back("current_file " + Shown(path) + " " + why + "; not used");
    }
    std::string folder = StartFolder(in, s, notes);
    // Without a folder the name is dropped too, because JoinPath would turn an empty folder and
    // "a.txt" into "/a.txt", a place nobody asked for.
    if (folder.empty() || !in.currentName) return folder;
    if (!SoundName(*in.currentName)) {
        notes.push_back("current_name " + Shown(*in.currentName) + " is no plain file name; not used");
        return folder;
    }
    return JoinPath(folder, *in.currentName);
}

// [SECTION] Filters

// A glob fdialog's --filter can carry: no spaces (they part the globs), no
// "|", no "/" (globs match names, not paths), no control bytes.
bool SoundGlob(std::string_view glob) {
    // The limit is in bytes, as for file names.
    if (glob.empty() || glob.size() > MaxNameBytes) return false;
    for (char c : glob)
        if (ControlByte(c) || c == ' ' || c == '|' || c == '/') return false;
    return true;
}

// "NAME | GLOB GLOB ..." for fdialog, or "" with a note when no glob is
// left (an unknown MIME type, an empty list).
std::string FilterSetting(const Filter& f, const MimeGlobs* mime, std::vector<std::string>& notes) {
    std::vector<std::string> globs;
    auto add = [&](const std::string& g) {
        if (!SoundGlob(g)) {
            notes.push_back("filter " + Shown(f.name) + ": glob " + Shown(g) + " left out");
            return;
        }
        // Rules of one filter may overlap, for example "*.png" beside image/png, so a repeated
        // glob is dropped. Globs beyond MaxGlobsPerFilter are dropped without a note.
        for (const std::string& o : globs)
            if (o == g) return;
        if (globs.size() < MaxGlobsPerFilter) globs.push_back(g);
    };
    for (const FilterRule& r : f.rules) {
        // Kind 0 carries a glob and kind 1 a MIME type, which becomes globs through the database.
        // Those globs pass through add as well, so they meet the same checks.
        if (r.kind == 0) {
            add(r.pattern);
        } else if (r.kind == 1) {
            std::vector<std::string> found = mime ? GlobsOf(*mime, r.pattern) : std::vector<std::string>{};
            if (found.empty())
                notes.push_back("filter " + Shown(f.name) + ": MIME type " + Shown(r.pattern) +
                                " has no glob; left out");
            for (const std::string& g : found) add(g);
        } else {
            notes.push_back("filter " + Shown(f.name) + ": rule of kind " + std::to_string(r.kind) +
                            " left out");
        }
    }
    if (globs.empty()) {
        notes.push_back("filter " + Shown(f.name) + " matches nothing fdialog can show; left out");
        return "";
    }
    std::string name = CutUtf8(f.name, MaxCaptionBytes);
    // A "|" in the name would be taken for the mark between name and globs, so it becomes a space.
    for (char& c : name)
        if (ControlByte(c) || c == '|') c = ' ';
    size_t first = name.find_first_not_of(' '), last = name.find_last_not_of(' ');
    name = first == std::string::npos ? "" : name.substr(first, last - first + 1);
    std::string list;
    for (const std::string& g : globs) list += (list.empty() ? "" : " ") + g;
    // "Images" with two globs gives "Images | *.png *.jpg"; a blank name is replaced by the globs
    // themselves, as in "*.png | *.png".
    return (name.empty() ? list : name) + " | " + list;
}

// The --filter settings, the current filter first; sets the filter shown.
std::vector<std::string> FilterArgs(const RequestInput& in, const Setting& s, Plan& plan) {
    std::vector<Filter> order = in.filters;
    if (order.size() > MaxFilters) {
        plan.notes.push_back(std::to_string(order.size()) + " filters: only the first " +
                             std::to_string(MaxFilters) + " are used");
        order.resize(MaxFilters);
    }
    // The current filter is taken out of its place and put first, or added if the list lacks it.
    // This comes after the cut to MaxFilters, so a current filter from beyond the cut is still
    // offered.
    if (in.currentFilter) {
        size_t i = 0;
        while (i < order.size() && !(order[i] == *in.currentFilter)) ++i;
        if (i < order.size()) order.erase(order.begin() + static_cast<std::ptrdiff_t>(i));
        order.insert(order.begin(), *in.currentFilter);
    }
    std::vector<std::string> args;
    for (const Filter& f : order) {
        std::string setting = FilterSetting(f, s.mime, plan.notes);
        if (setting.empty()) continue;
        // The first filter that yields a setting is kept in its original form, before MIME types
        // became globs. A current filter with no usable glob therefore passes this role to the
        // next one.
        if (!plan.shownFilter) plan.shownFilter = f;
        args.push_back("--filter=" + setting);
    }
    return args;
}

}  // namespace

std::string CaptionOf(std::string_view label) {
    std::string out;
    for (size_t i = 0; i < label.size(); ++i) {
        // "_Open" becomes "Open" and "Save__as" becomes "Save_as". A single "_" at the end is
        // dropped as well.
        if (label[i] == '_') {  // a mark, or the first of "__"
            if (i + 1 < label.size() && label[i + 1] == '_') out += label[++i];
            continue;
        }
        if (!ControlByte(label[i])) out += label[i];
    }
    // Cut last, so marks and control bytes that were removed do not use up the length.
    return CutUtf8(out, MaxCaptionBytes);
}

bool SoundName(std::string_view name) {
    // "." and ".." are refused because joined to a folder they would name a directory, not a file
    // in it.
    if (name.empty() || name.size() > MaxNameBytes || name == "." || name == "..") return false;
    for (char c : name)
        if (c == '/' || c == '\0' || ControlByte(c)) return false;
    return true;
}

// [SECTION] The plan

Plan PlanDialog(const RequestInput& in, const Setting& s) {
    Plan plan;
    plan.method = in.method;
    // SaveFiles asks the user for one folder only; the names come from the request and are joined
    // to it in ReadAnswer.
    plan.directory = in.method == Method::SaveFiles || (in.method == Method::OpenFile && in.directory);
    plan.choices = in.choices;
    if (in.method == Method::SaveFiles) {
        if (in.files.empty()) {
            plan.failure = "SaveFiles names no file to save";
            return plan;
        }
        if (in.files.size() > MaxSaveNames) {
            plan.failure = "SaveFiles names " + std::to_string(in.files.size()) + " files, more than " +
                           std::to_string(MaxSaveNames);
            return plan;
        }
        // One bad name fails the whole request instead of being skipped, so saveNames matches the
        // request's files one for one and in order.
        for (const std::string& bytes : in.files) {
            std::string name = bytes;
            if (!name.empty() && name.back() == '\0') name.pop_back();
            if (!SoundName(name)) {
                plan.failure = "SaveFiles: " + Shown(name) + " is no plain file name";
                return plan;
            }
            plan.saveNames.push_back(name);
        }
    }

    std::vector<std::string>& a = plan.argv;
    a.push_back(s.dialog);
    if (in.method == Method::SaveFile) a.push_back("--save");
    if (plan.directory) a.push_back("--directory");
    // SaveFiles skips the filters, so its plan has no shownFilter.
    if (in.method != Method::SaveFiles)
        for (const std::string& f : FilterArgs(in, s, plan)) a.push_back(f);
    if (in.acceptLabel) {
        std::string caption = CaptionOf(*in.acceptLabel);
        if (!caption.empty()) a.push_back("--title=" + caption);
    }
    std::string title = WindowTitleOf(in.title);
    if (!title.empty()) a.push_back("--window-title=" + title);
    if (!in.parentWindow.empty()) {
        std::string parent = X11Window(in.parentWindow);
        if (parent.empty())
            plan.notes.push_back("parent_window " + Shown(in.parentWindow) + " is no X11 window; ignored");
        else
            a.push_back("--parent-window=" + parent);
    }
    for (const std::string& m : MountArgs(s.drives)) a.push_back(m);
    // Only SaveFile may start at a path ending in a file name; the other methods start at a
    // folder.
    std::string start =
        in.method == Method::SaveFile ? SaveStart(in, s, plan.notes) : StartFolder(in, s, plan.notes);
    if (!start.empty()) a.push_back("--start=" + start);
    // ReadAnswer depends on this: it accepts a path only with its closing NUL.
    a.push_back("--print0");
    // Set last, so the early returns above leave with a failure text and without this mark.
    plan.ok = true;
    return plan;
}

// [SECTION] The answer

std::string FreeName(const std::string& dir, const std::string& name, const std::vector<std::string>& taken) {
    auto free = [&](const std::string& n) {
        // taken covers names already given out in this answer, whose files need not exist yet and
        // so escape the check on disk.
        for (const std::string& t : taken)
            if (t == n) return false;
        return !Exists(JoinPath(dir, n));
    };
    if (free(name)) return name;
    // The number goes before the last dot: "a.txt" becomes "a (2).txt" and "a.tar.gz" becomes
    // "a.tar (2).gz".
    size_t dot = name.rfind('.');
    if (dot == 0 || dot == std::string::npos) dot = name.size();  // ".profile" has no extension
    for (int n = 2; n < 10000; ++n) {
        std::string other = name.substr(0, dot) + " (" + std::to_string(n) + ")" + name.substr(dot);
        if (other.size() <= MaxNameBytes && free(other)) return other;
    }
    return name;
}

Answer ReadAnswer(const Plan& plan, bool exited, int code, std::string_view output) {
    Answer ans;
    // When fdialog did not exit by itself, code holds the signal's number, so this test must come
    // before code is read as an exit code.
    if (!exited) {
        ans.note = "fdialog ended by signal " + std::to_string(code);
        return ans;
    }
    if (code == 1 || code == 4) {  // Cancel, or the window closed
        ans.response = 1;
        return ans;
    }
    if (code != 0) {
        ans.note = "fdialog ended with exit code " + std::to_string(code);
        return ans;
    }
    // Exactly one NUL, in last place, is accepted. "/a" plus NUL has size 3 and its first NUL at
    // index 2; output cut short lacks the NUL, and two paths have an earlier one, so both are
    // refused.
    bool one = !output.empty() && output.back() == '\0' && output.find('\0') == output.size() - 1;
    std::string path(one ? output.substr(0, output.size() - 1) : output);
    if (!one || path.empty() || path[0] != '/') {
        ans.note = "fdialog ended with 0 but answered " + Shown(output) + ", no path";
        return ans;
    }
    ans.response = 0;
    if (plan.method == Method::SaveFiles) {
        for (const std::string& name : plan.saveNames) {
            // Rebuilt for each name from the paths chosen so far. Two files both called "a.txt" in
            // an empty folder become "a.txt" and "a (2).txt", in the request's order.
            std::vector<std::string> taken;
            for (const std::string& p : ans.paths) taken.push_back(BaseOf(p));
            ans.paths.push_back(JoinPath(path, FreeName(path, name, taken)));
        }
        ans.folder = path;
    } else {
        ans.paths.push_back(path);
        // When a directory was asked for, the answer is itself the folder; otherwise it is the one
        // holding the chosen file.
        ans.folder = plan.directory ? path : ParentOf(path);
    }
    return ans;
}

}  // namespace portal
