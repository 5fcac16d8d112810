// Start-up of the emulated PC: the settings, the heap, the drives, the clock,
// the mouse driver, the display and the arguments the system sees; the
// dialog's title, pattern, purpose, filter and starting place (with --save
// a suggested new name); and the answer the program gives a calling script
// (--print, --print0).
#include "platform/host/start/host.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/host_drives.h"
#include "platform/host/display/display.h"
#include "platform/host/picture/picture.h"
#include "platform/host/start/settings.h"
#include "platform/pc/heap.h"
#include "platform/pc/host_side.h"
#include "platform/pc/internal.h"
#include "platform/pc/system.h"

namespace host {

namespace {
PString DlgTitle = "Open";              // --title
PString DlgPattern = "*.*";             // --pattern, or the file --start names
DialogKind DlgKind = DialogKind::Open;  // --save, --directory
std::vector<std::string> FilterGlobs;   // the first --filter's globs, code page 437
// A new name that --start suggests to a Save dialog: its full DOS path as
// the prompt shows it, and the host path it stands for (the name as given).
PString SuggestedDos;
std::string SuggestedHost;
std::string StartDir;       // the directory the program was started in; "" when it cannot be resolved
std::string StartDirError;  // why it cannot be, for the message

// A setting that cannot be carried out: the run ends before anything starts.
[[noreturn]] void RefuseSetting(const std::string& why) {
    std::fprintf(stderr, "fdialog: %s\n", why.c_str());
    std::exit(2);
}

// The start directory, found once. A directory removed while the program
// starts has no path: getcwd fails, and the kernel still names it.
void FindStartDir() {
    char buf[PATH_MAX];
    if (getcwd(buf, sizeof buf)) {
        StartDir = buf;
        return;
    }
    std::string why = std::strerror(errno);
    ssize_t n = readlink("/proc/self/cwd", buf, sizeof buf - 1);
    std::string named = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string("?");
    StartDirError = "the start directory " + Quoted(named) + " cannot be resolved: " + why;
}

// A host path of a setting made absolute against the start directory and
// normalised; what names the setting in the message when that fails.
std::string AbsoluteSetting(const std::string& path, const std::string& what) {
    std::filesystem::path p(path);
    if (p.is_relative()) {
        if (StartDir.empty()) RefuseSetting(what + " is relative, and " + StartDirError);
        p = std::filesystem::path(StartDir) / p;
    }
    std::string r = p.lexically_normal().string();
    while (r.size() > 1 && r.back() == '/') r.pop_back();
    return r;
}

// The drives: the defaults, then each --mount in order. A directory that is
// missing or not a directory is refused unless the mount is removable.
void MountDrives(const Settings& s) {
    bool cReplaced = false;
    for (const MountSetting& m : s.mounts) cReplaced = cReplaced || m.letter == 'C';
    if (!cReplaced && StartDir.empty())
        RefuseSetting(StartDirError + " (it is drive C: unless a --mount C:= says otherwise)");
    dos::MountDefaultDrives(StartDir);
    for (const MountSetting& m : s.mounts) {
        if (m.dir == "none") {
            dos::UnmountDrive(m.letter);
            continue;
        }
        const std::string what = "--mount " + Quoted(std::string(1, m.letter) + ":=" + m.dir);
        std::string dir = AbsoluteSetting(m.dir, what);
        struct stat st {};
        if (!m.removable) {
            std::string fault = stat(dir.c_str(), &st) != 0 ? std::strerror(errno)
                                : !S_ISDIR(st.st_mode)      ? "not a directory"
                                                            : "";
            if (!fault.empty())
                RefuseSetting(what + ": " + (dir == m.dir ? "" : Quoted(dir) + ": ") + fault +
                              "; a drive whose directory may be absent needs ,removable");
        }
        dos::MountDrive(m.letter, dir, m.label, m.readOnly, m.removable);
        dos::DeclareDiskFigures(m.letter, m.sizeBytes, m.freeBytes);
    }
}

// A path whose last part nothing carries (not even a dangling symlink,
// which would lead an answer wherever it points), in an existing
// directory: that directory, its status and the name.
bool FreeName(const std::string& path, std::string& parent, std::string& name, struct stat& parentSt) {
    struct stat own {};
    if (lstat(path.c_str(), &own) == 0 || errno != ENOENT) return false;
    size_t cut = path.rfind('/');
    parent = cut == 0 ? std::string("/") : path.substr(0, cut);
    name = path.substr(cut + 1);
    return !name.empty() && stat(parent.c_str(), &parentSt) == 0 && S_ISDIR(parentSt.st_mode);
}

// --start: the drive that holds PATH most closely becomes current, with
// PATH's directory as its current directory; a file's DOS name becomes the
// initial pattern, so that the prompt holds it. A Save dialog may start on
// a name that does not exist yet: the DOS name the drive would give it
// fills the prompt, and stands for the name as given.
void GoToStart(const Settings& s) {
    if (s.startPath.empty()) return;
    const std::string what = "--start " + Quoted(s.startPath);
    std::string path = AbsoluteSetting(s.startPath, what);
    struct stat st {};
    std::string newName;
    if (stat(path.c_str(), &st) != 0) {
        int err = errno;
        std::string parent;
        if (s.kind != DialogKind::Save || !FreeName(path, parent, newName, st))
            RefuseSetting(what + ": " + std::strerror(err));
        path = parent;
    }
    bool isDir = S_ISDIR(st.st_mode) && newName.empty();
    if (!isDir && newName.empty() && !S_ISREG(st.st_mode))
        RefuseSetting(what + " names neither a file nor a directory");
    if (!isDir && s.havePattern)
        RefuseSetting(what +
                      " names a file, whose name is the initial pattern: --pattern cannot be given with it");
    PString dosPath = dos::NearestDosPath(path);
    if (dosPath.Empty()) RefuseSetting(what + " lies on no drive (or has a name DOS cannot show)");
    PString dosDir = dosPath;
    if (!newName.empty()) {
        DlgPattern = dos::NewEntryDosName(dosDir, newName);
        if (DlgPattern.Empty()) RefuseSetting(what + ": the drive has no DOS name left to give it");
        SuggestedDos = dosDir;
        if (SuggestedDos[SuggestedDos.Length()] != '\\') SuggestedDos.Append('\\');
        SuggestedDos.Append(DlgPattern);
        SuggestedHost = path == "/" ? "/" + newName : path + "/" + newName;
    } else if (!isDir) {  // a directory's dialog starts beside the file, not on it
        int cut = dosPath.Length();
        while (dosPath[cut] != '\\') --cut;
        if (s.kind != DialogKind::Directory) DlgPattern = dosPath.Copy(cut + 1, dosPath.Length() - cut);
        dosDir = dosPath.Copy(1, cut == 3 ? 3 : cut - 1);  // the root keeps its backslash
    }
    if (dos::ChangeDir(dosDir) != dos::ErrNone) {
        std::string shown;
        for (int i = 1; i <= dosDir.Length(); ++i) cp437::AppendUtf8(shown, dosDir[i]);
        RefuseSetting(what + ": DOS cannot enter " + Quoted(shown) +
                      " (unreadable, or deeper than DOS allows)");
    }
}

// The program's own name, for its window's title: the last part of the
// name it was started by (fdialog, guidemo), control bytes escaped.
std::string ProgramName(int argc, char** argv) {
    std::string name = argc > 0 && argv[0] ? argv[0] : "";
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    if (size_t slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
    return name.empty() ? std::string("fdialog") : cp437::EscapeControls(name);
}

enum class Answer : uint8_t { None, Line, Nul };
Answer AnswerForm = Answer::None;  // --print: path and LF; --print0: path and NUL

// The text of a DOS name for a message.
std::string Shown(const PString& dosName) {
    std::string s;
    for (int i = 1; i <= dosName.Length(); ++i) cp437::AppendUtf8(s, dosName[i]);
    return cp437::EscapeControls(s);
}

bool HasControlChar(const std::string& s) {
    for (char ch : s) {
        auto c = static_cast<unsigned char>(ch);
        if (c < 32 || c == 127) return true;
    }
    return false;
}

// The host file the dialog's result stands for, by the dialog's purpose:
// an existing file (Open; Save too), a new name as the drive would make it
// or as --start suggested it (Save), a directory (--directory). 0 with the
// record filled, else the DOS error (the record telling a refused link or
// a directory).
uint16_t AnswerPath(const PString& dosName, dos::HostFileRec& file) {
    if (DlgKind == DialogKind::Directory) return dos::HostDirOf(dosName, file);
    uint16_t e = dos::HostFileOf(dosName, file);
    // The suggested name, while nothing else has come to carry its DOS name.
    struct stat st {};
    if (DlgKind == DialogKind::Save && !SuggestedDos.Empty() && dos::FExpand(dosName) == SuggestedDos &&
        (lstat(SuggestedHost.c_str(), &st) != 0 || (e == dos::ErrNone && file.Path == SuggestedHost))) {
        if (e == dos::ErrNone) return e;
        if (uint16_t n = dos::HostPathForNew(dosName, file)) return n;
        file.Path = SuggestedHost;  // the long name, in the same directory as the short one
        return dos::ErrNone;
    }
    if (DlgKind == DialogKind::Save && (e == dos::ErrFileNotFound || e == dos::ErrPathNotFound))
        e = dos::HostPathForNew(dosName, file);
    return e;
}

// Writes the answer for the dialog's result, whose host file AnswerPath
// gave as e and file; the normal end's exit code.
int GiveAnswer(const PString& dosName, uint16_t e, dos::HostFileRec& file) {
    if (dosName.Empty()) return sys::ExitNothingChosen;  // cancel: not a word
    if (e != dos::ErrNone) {
        if (e == dos::ErrNotReady) {  // its directory gone, or moved away since it was chosen
            std::fprintf(stderr,
                         "fdialog: the drive of \"%s\" is not ready (its directory is gone or no longer "
                         "where it was mounted); nothing printed\n",
                         Shown(dosName).c_str());
            return sys::ExitFailure;
        }
        const bool wantDir = DlgKind == DialogKind::Directory;
        const char* what = file.LinkRefused ? "is a symlink that leads out of its drive (or to nothing)"
                           : file.IsDir && !wantDir ? "is a directory"
                           : e == dos::ErrAccessDenied
                               ? (wantDir ? "is not a directory" : "is not a regular file")
                           : wantDir                     ? "names no existing directory"
                           : DlgKind == DialogKind::Save ? "names no existing file or new name"
                                                         : "names no existing file";
        std::fprintf(stderr, "fdialog: \"%s\" %s; nothing printed\n", Shown(dosName).c_str(), what);
        return sys::ExitNothingChosen;
    }
    std::string& path = file.Path;
    // $(...) drops trailing line feeds, and a terminal acts on escapes.
    if (AnswerForm == Answer::Line && HasControlChar(path)) {
        std::fprintf(stderr,
                     "fdialog: the path \"%s\" holds a control character; nothing printed "
                     "(--print0 writes any path)\n",
                     cp437::EscapeControls(path).c_str());
        return sys::ExitNothingChosen;
    }
    // The path is printed only while it still leads to the file the drive
    // chose: a directory above it may have been moved or replaced since.
    if (!dos::StillLeadsThere(file)) {
        std::fprintf(stderr,
                     "fdialog: \"%s\" no longer leads to the file chosen (it or a directory above it "
                     "was moved or replaced); nothing printed\n",
                     cp437::EscapeControls(path).c_str());
        return sys::ExitFailure;
    }
    path += AnswerForm == Answer::Nul ? '\0' : '\n';
    std::fflush(stdout);
    bool written = std::fwrite(path.data(), 1, path.size(), stdout) == path.size();
    if (std::fflush(stdout) != 0 || !written) {
        std::fprintf(stderr, "fdialog: the chosen path could not be written to standard output\n");
        return sys::ExitFailure;
    }
    return sys::ExitChosen;
}

}  // namespace

void StartPlatform(int argc, char** argv) {
    // The settings; a bad one ends the run before anything starts.
    Settings s;
    std::vector<std::string> rest;
    std::string err;
    if (!ParseSettings(argc, argv, s, rest, err)) {
        std::fprintf(stderr, "fdialog: %s\nTry 'fdialog --help'.\n", err.c_str());
        std::exit(2);
    }
    if (s.help) {
        std::fputs(HelpText().c_str(), stdout);
        std::exit(0);
    }
    if (s.version) {
        std::fputs(VersionText().c_str(), stdout);
        std::exit(0);
    }
    AnswerForm = s.print0 ? Answer::Nul : s.print ? Answer::Line : Answer::None;
    con::UseStandardError(AnswerForm != Answer::None);
    sys::AnswerAsPicker(AnswerForm != Answer::None);
    DlgTitle = std::string_view(s.title);
    DlgPattern = std::string_view(s.pattern);
    DlgKind = s.kind;
    if (!s.filters.empty())
        for (const std::string& g : s.filters.front().globs) {
            std::string cp;
            cp437::FromUtf8(g, cp);
            FilterGlobs.push_back(cp);
        }
    if (!s.parentNote.empty()) std::fprintf(stderr, "fdialog: %s\n", s.parentNote.c_str());
    sys::InstallSignalHandlers();
    // Heap, drives, the starting place, clock, mouse driver.
    heap::InitHeap(s.heapKib);
    FindStartDir();
    MountDrives(s);
    GoToStart(s);
    clk::UseVirtualClock(s.headless);
    mousedrv::EnableDriver(!s.noMouse);
    // The display; a script that cannot be read stops here.
    display::DisplaySettings ds;
    ds.headless = s.headless;
    ds.scriptPath = s.scriptPath;
    ds.scale = s.scale;
    ds.aspect = s.squarePixels ? display::Aspect::Square : display::Aspect::Monitor;
    ds.title = s.haveWindowTitle ? cp437::EscapeControls(s.windowTitle) : ProgramName(argc, argv);
    ds.parentX11 = s.parentX11;
    if (!display::OpenDisplay(ds, err)) RefuseSetting(cp437::EscapeControls(err));  // it quotes the script
    // The arguments the system sees.
    std::error_code ec;
    std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    sys::SetArguments(dos::DosPathOfHost(self), rest);
}

PString DialogTitle() {
    return DlgTitle;
}

PString DialogPattern() {
    return DlgPattern;
}

DialogKind DialogMode() {
    return DlgKind;
}

bool DialogFilterGlob(int index, PString& glob) {
    if (index < 0 || static_cast<size_t>(index) >= FilterGlobs.size()) return false;
    glob = std::string_view(FilterGlobs[static_cast<size_t>(index)]);
    return true;
}

void ReportResult(const PString& dosName) {
    const bool shown = display::ShowsAnswer();  // the page shows it, whether or not it is printed
    if (!shown && AnswerForm == Answer::None) return;
    // The host file is looked up once, for the page and the print alike.
    dos::HostFileRec file;
    const uint16_t e = dosName.Empty() ? uint16_t{dos::ErrFileNotFound} : AnswerPath(dosName, file);
    if (shown) display::ShowAnswer(dosName.Str(), e == dos::ErrNone ? file.Path : std::string());
    if (AnswerForm == Answer::None) return;
    sys::SetAnswerCode(GiveAnswer(dosName, e, file));
}

}  // namespace host
