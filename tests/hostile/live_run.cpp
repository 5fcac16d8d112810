// Background runs of build/fdialog with hold points, an unprivileged user or
// a private tmpfs; see live_run.h. POSIX only: fork, exec, process groups; unshare(1) and setpriv(1) of
// util-linux for the namespace and the user.
#include "tests/hostile/live_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/dialog_harness.h"
#include "tests/support/scratch.h"

namespace hostile {

namespace fs = std::filesystem;
using dlgtest::BinaryDir;
using dlgtest::Quote;
using dlgtest::Slurp;
using Clock = std::chrono::steady_clock;

namespace {

// The shots of a hold: 'a' when the program stands there, 'b' when it went on.
std::string HoldShot(const std::string& run, const std::string& name, char part) {
    return run + "/" + name + ".hold-" + part + ".png";
}
// The file whose making lets the program go on.
std::string HoldGo(const std::string& run, const std::string& name) {
    return run + "/" + name + ".go";
}

// Every entry under dir gets for others what its owner has; entries with
// no permission at all (made unreadable on purpose) stay so.
void OpenToOthers(const std::string& dir) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        struct stat st;
        // chmod follows symbolic links, so a link is skipped rather than changing the mode of
        // whatever it points to.
        if (lstat(it->path().c_str(), &st) != 0 || S_ISLNK(st.st_mode)) continue;
        // Mode 0640 gives owner 6, and the chmod below sets 0640 | 06 | 060 = 0666.
        mode_t owner = (st.st_mode >> 6) & 7;
        if (owner == 0) {
            it.disable_recursion_pending();
            continue;
        }
        chmod(it->path().c_str(), (st.st_mode & 07777) | owner | (owner << 3));
    }
}

// Only exit status 0 counts, so a tool that is not installed gives false just like one that fails.
bool CommandWorks(const std::string& cmd) {
    return std::system((cmd + " >/dev/null 2>&1").c_str()) == 0;
}

uint64_t Fnv(const std::string& s) {
    uint64_t h = 1469598103934665603ull;
    // The unsigned char keeps bytes above 127 from being sign-extended, and the multiplication
    // wraps modulo 2^64.
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return h;
}

}  // namespace

namespace {

// Whether nobody can run the program and read its font where they are (a
// build under a private home directory cannot).
bool NobodyReaches(const std::string& dir) {
    // The inner quotes protect the paths from the shell that sh -c starts, the outer ones protect
    // that whole script from the shell of std::system.
    return CommandWorks(
        "setpriv --reuid=65534 --regid=65534 --clear-groups -- sh -c " +
        Quote("test -x " + Quote(dir + "/fdialog") + " && test -r " + Quote(dir + "/5x7font.DAT")));
}

}  // namespace

bool CanRunAsNobody() {
    // Tried once per process and then remembered. Without root the command is not started at all.
    static const bool ok =
        geteuid() == 0 && CommandWorks("setpriv --reuid=65534 --regid=65534 --clear-groups true");
    return ok;
}

bool CanMountTmpfs() {
    static const bool ok = [] {
        const std::string dir = scratch::MakeTempDir("fdialog-mnt-");
        if (dir.empty()) return false;
        const char* tmpl = dir.c_str();
        bool works = CommandWorks("unshare -m sh -c " +
                                  Quote(std::string("mount -t tmpfs -o size=64k tmpfs ") + Quote(tmpl)));
        rmdir(tmpl);
        return works;
    }();
    return ok;
}

// Two snapshots can be compared as plain strings. Files count by size and content hash, so a
// rewrite of equal length still shows, while modes and times are left out.
std::string Snapshot(const std::string& dir) {
    std::vector<std::string> lines;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::string rel = fs::relative(it->path(), dir, ec).string();
        struct stat st;
        if (lstat(it->path().c_str(), &st) != 0) continue;
        std::string line;
        if (S_ISDIR(st.st_mode))
            line = "d " + rel;
        else if (S_ISREG(st.st_mode))
            line =
                "f " + std::to_string(st.st_size) + " " + rel + " " + std::to_string(Fnv(Slurp(it->path())));
        else if (S_ISLNK(st.st_mode))
            line = "l " + rel + " -> " + fs::read_symlink(it->path(), ec).string();
        else if (S_ISFIFO(st.st_mode))
            line = "p " + rel;
        else if (S_ISSOCK(st.st_mode))
            line = "s " + rel;
        else
            line = "? " + rel;
        lines.push_back(line);
    }
    // Directory iteration has no fixed order, so sorting is what makes equal trees give equal
    // text.
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

LiveRun::LiveRun(dlgtest::DialogRun& tree, const Lines& script, const LiveOptions& opt) : tree_(tree) {
    const std::string run = tree.Path("run"), c = tree.Path("c");
    // 1. The script, with two shots around an await for every hold.
    {
        std::ofstream out(run + "/script.txt");
        out << "wait 3\n";
        for (const std::string& line : script) {
            if (line.rfind("hold ", 0) == 0) {
                std::string name = line.substr(5);
                out << "shot " << name << ".hold-a.png\nawait " << name << ".go\nshot " << name
                    << ".hold-b.png\n";
            } else {
                out << line << "\n";
            }
        }
        out << "wait 5\n";
    }
    // 2. The command line.
    // As nobody, from a copy in the tree when the build is out of reach.
    std::string bin = BinaryDir();
    if (opt.asNobody && !NobodyReaches(bin)) {
        fs::create_directories(tree.Path("prog"));
        chmod(tree.Path("prog").c_str(), 0755);
        for (const char* f : {"fdialog", "5x7font.DAT"}) {  // modes of their own: the build's may be 0700
            fs::copy_file(bin + "/" + f, tree.Path("prog") + "/" + f);
            chmod((tree.Path("prog") + "/" + f).c_str(), std::string(f) == "fdialog" ? 0755 : 0644);
        }
        bin = tree.Path("prog");
    }
    std::string program = Quote(bin + "/fdialog") + " --headless --script " + Quote(run + "/script.txt") +
                          " --mount " + Quote("C:=" + c) + " --mount Z:=none --mount " +
                          Quote("Y:=" + bin + ",ro");
    for (const std::string& e : opt.extra) program += " " + Quote(e);
    if (opt.asNobody) {
        chmod(tree.Root().c_str(), 0755);
        chmod(run.c_str(), 0777);
        chmod(c.c_str(), 0777);
        OpenToOthers(c);
        for (const auto& e : fs::directory_iterator(run)) chmod(e.path().c_str(), 0666);
        program = "setpriv --reuid=65534 --regid=65534 --clear-groups -- " + program;
    }
    std::string shell = program;
    if (opt.tmpfsKib > 0) {
        // The tree moves to seed/ and comes back on the tmpfs; the listing
        // of the tmpfs is written to run/ before the namespace goes away.
        const std::string seed = tree.Path("seed");
        fs::rename(c, seed);
        fs::create_directories(c);
        std::string mountOpts = "size=" + std::to_string(opt.tmpfsKib) + "k";
        if (opt.tmpfsInodes > 0) mountOpts += ",nr_inodes=" + std::to_string(opt.tmpfsInodes);
        shell = "mount -t tmpfs -o " + mountOpts + " tmpfs " + Quote(c) + " && cp -a " + Quote(seed + "/.") +
                " " + Quote(c) + (opt.tmpfsReadOnly ? " && mount -o remount,ro " + Quote(c) : "") +
                " || exit 97; " + program + "; rc=$?; cd " + Quote(c) +
                " && find . -mindepth 1 \\( -type f -printf 'f %s %P\\n' \\) -o -printf '%y %P\\n' | "
                "LC_ALL=C sort > " +
                Quote(run + "/tmpfs.txt") + "; exit $rc";
        shell = "unshare -m --propagation private sh -c " + Quote(shell);
    }
    shell += " >" + Quote(run + "/out.txt") + " 2>" + Quote(run + "/err.txt") + " </dev/null";
    // 3. In its own process group, so that a kill reaches everything.
    pid_ = fork();
    if (pid_ == 0) {
        setpgid(0, 0);
        if (chdir(run.c_str()) != 0) _exit(96);
        execl("/bin/sh", "sh", "-c", shell.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
}

// A test that leaves early, as after a failed ASSERT, never gets to Finish; the run is then killed
// and reaped here.
LiveRun::~LiveRun() {
    if (!done_ && pid_ > 0) {
        kill(-pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

namespace {

// Waits until the program has made path; false when it ended first or
// the time ran out.
bool WaitFor(const std::string& path, pid_t pid, bool& ended, int& status) {
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < deadline) {
        if (access(path.c_str(), F_OK) == 0) return true;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

}  // namespace

bool LiveRun::Reached(const std::string& name) {
    int status = 0;
    bool ended = false;
    bool ok = !done_ && WaitFor(HoldShot(tree_.Path("run"), name, 'a'), pid_, ended, status);
    if (ended) {
        done_ = true;
        result_.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return ok;
}

bool LiveRun::Release(const std::string& name) {
    int status = 0;
    bool ended = false;
    const std::string run = tree_.Path("run");
    bool ok = !done_ && std::ofstream(HoldGo(run, name)).good() &&
              WaitFor(HoldShot(run, name, 'b'), pid_, ended, status);
    if (ended) {
        done_ = true;
        result_.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return ok;
}

// Every hold must have been released before, or the program stays blocked and is killed after 60
// seconds. If Reached or Release already saw the end, the exit code they stored is used.
dlgtest::RunResult LiveRun::Finish() {
    if (!done_) {
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        int status = 0;
        while (waitpid(pid_, &status, WNOHANG) != pid_) {
            if (Clock::now() > deadline) {
                kill(-pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        done_ = true;
        // A run killed at the deadline dies of signal 9 and so reports 128 + 9 = 137.
        result_.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    // Read only after the process has been reaped, when the redirected output is complete.
    result_.Out = Slurp(tree_.Path("run/out.txt"));
    result_.Err = Slurp(tree_.Path("run/err.txt"));
    return result_;
}

// For scripts without hold lines, as nothing here would release them.
dlgtest::RunResult Play(dlgtest::DialogRun& tree, const Lines& script,
                        const std::vector<std::string>& extra) {
    LiveOptions opt;
    opt.extra = extra;
    LiveRun live(tree, script, opt);
    return live.Finish();
}

// The shell writes this list after the program ends, and only in a run with tmpfsKib above 0, so
// call it after Finish.
std::string LiveRun::TmpfsListing() const {
    return Slurp(tree_.Path("run/tmpfs.txt"));
}

}  // namespace hostile
