// The sd-bus side of the back end. A method call is answered later, when
// its dialog ends: the handler keeps a reference to the call, starts one
// fdialog child with --print0 and returns, so the bus is never blocked and
// requests in parallel each have their own window. sd-event watches each
// child (a child source) and the pipe it answers on (an I/O source); the
// child's end becomes the reply. Request.Close, or the caller leaving the
// bus, ends the child with SIGTERM and answers 2 at once.
//
// [SECTION] Requests
// [SECTION] Reading the options
// [SECTION] The reply
// [SECTION] The child
// [SECTION] Method handlers
// [SECTION] Start
#include "portal/backend.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <systemd/sd-event.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "portal/drives.h"
#include "portal/files.h"
#include "portal/mime.h"
#include "portal/request.h"
#include "portal/state.h"
#include "portal/text.h"
#include "portal/uri.h"

// Runs one sd-event loop that turns file chooser calls from the bus into fdialog processes and
// their output into replies. OnFileChooser reads a call into a RequestInput, gets a Plan from
// PlanDialog and has StartChild run its argv. OnOutput gathers what the child prints, and
// OnChildEnd turns that and the exit status into an Answer, which Finish sends before it drops the
// request. These callbacks share a Request by raw pointer, so a started one stays on the Backend's
// list until its child ends or the loop is over. RunBackend must block the signals before a child
// is watched.
extern char** environ;

namespace portal {

namespace {

constexpr const char* BusName = "org.freedesktop.impl.portal.desktop.fdialog";
constexpr const char* ObjectPath = "/org/freedesktop/portal/desktop";
constexpr const char* ChooserInterface = "org.freedesktop.impl.portal.FileChooser";
constexpr const char* RequestInterface = "org.freedesktop.impl.portal.Request";
// Dialogs open at once; a request beyond them fails, so that a program on
// the bus cannot fill the screen with windows.
constexpr size_t MaxDialogs = 16;
// fdialog answers one path; more output than this is no answer.
constexpr size_t MaxOutputBytes = 64 * 1024;
constexpr size_t MaxConfigBytes = 64 * 1024;

void Log(const std::string& line) {
    std::fprintf(stderr, "fdialog-portal: %s\n", line.c_str());
}

// Takes an error in either sign, since sd-bus returns negative errno values: -22 and 22 give the
// same text.
std::string ErrorText(int r) {
    return std::strerror(r < 0 ? -r : r);
}

// [SECTION] Requests

struct Backend;

// One started dialog. While call is set the request is open; once Reply has cleared it, the record
// stays only so that the child's end can still be collected. It has no destructor that releases
// its handles: DropRequest does that.
struct Request {
    Backend* backend = nullptr;
    std::string handle;
    std::string sender;              // the caller's unique name
    sd_bus_message* call = nullptr;  // the method call still to answer
    sd_bus_slot* object = nullptr;   // the Request object at handle
    sd_event_source* child = nullptr;
    // Watches fd, so it must be released before fd is closed.
    sd_event_source* output = nullptr;
    int fd = -1;  // the read end of the child's standard output
    std::string answer;
    // Set once the output passes MaxOutputBytes and not cleared again; answer then holds a cut
    // text that must not be parsed.
    bool overflow = false;
    Plan plan;
    // Path worked out when the call came in; Finish writes the last folder there after a
    // successful answer.
    std::string stateFile;
};

// State shared by the callbacks, which get its address as userdata. The requests are held by
// unique_ptr so that a Request keeps its address when the vector grows or erases; event sources
// and bus slots point at it.
struct Backend {
    sd_bus* bus = nullptr;
    sd_event* event = nullptr;
    std::string dialog;
    std::vector<std::unique_ptr<Request>> requests;  // open, or closed with their child still running
};

Request* OpenRequest(Backend& b, const std::string& handle) {
    // A request that is already answered does not match, even while its child is still ending.
    for (auto& r : b.requests)
        if (r->call && r->handle == handle) return r.get();
    return nullptr;
}

// Off the list and released: the child has ended.
void DropRequest(Request* r) {
    // Both sources are disabled, not just unreferenced: this can run inside the child source's own
    // handler, where the loop may still hold a reference. The unref calls here accept null, so a
    // half-started request can be dropped too.
    sd_event_source_disable_unref(r->child);
    sd_event_source_disable_unref(r->output);
    // Takes the Request object off the bus, so no later Close can arrive with a pointer to this
    // record.
    sd_bus_slot_unref(r->object);
    sd_bus_message_unref(r->call);
    if (r->fd >= 0) close(r->fd);
    auto& list = r->backend->requests;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == r) {
            // Destroys the Request: r dangles from here on, for the callers as well.
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
}

// [SECTION] Reading the options

int ReadFilter(sd_bus_message* m, Filter& f) {
    // Enters one filter, a name and its (kind, pattern) rules. A return of 0 means there is no
    // struct to enter, which is turned into an error here because the caller expects a filter.
    int r = sd_bus_message_enter_container(m, 'r', "sa(us)");
    if (r <= 0) return r < 0 ? r : -EINVAL;
    const char* name = nullptr;
    if ((r = sd_bus_message_read(m, "s", &name)) < 0) return r;
    f.name = name;
    if ((r = sd_bus_message_enter_container(m, 'a', "(us)")) < 0) return r;
    // at_end gives 0 while elements remain, a positive value at the end and a negative one on
    // error, so the check after the loop tells the last two apart.
    while ((r = sd_bus_message_at_end(m, false)) == 0) {
        uint32_t kind = 0;
        const char* pattern = nullptr;
        if ((r = sd_bus_message_read(m, "(us)", &kind, &pattern)) < 0) return r;
        // Rules beyond the limit are still read, only not kept; otherwise the read position would
        // stop inside the array and leaving the container would fail.
        if (f.rules.size() < MaxGlobsPerFilter) f.rules.push_back({kind, pattern});
    }
    if (r < 0 || (r = sd_bus_message_exit_container(m)) < 0) return r;
    return sd_bus_message_exit_container(m);
}

int ReadBytes(sd_bus_message* m, std::string& out) {
    const void* p = nullptr;
    size_t n = 0;
    // p points into the message, so the bytes are copied out. The length comes from n: zero bytes
    // inside or at the end are kept.
    int r = sd_bus_message_read_array(m, 'y', &p, &n);
    if (r >= 0) out.assign(static_cast<const char*>(p), n);
    return r;
}

// One option whose variant holds the signature the option wants; an option
// of another type is skipped with a note, an unknown one silently.
int ReadOption(sd_bus_message* m, const std::string& key, const std::string& sig, RequestInput& in,
               std::vector<std::string>& notes) {
    struct Known {
        const char* key;
        const char* sig;
    };
    // The signature each known option must have inside its variant. The branches below choose by
    // key or by signature, so a new entry here also needs a branch that reads its value.
    static const Known known[] = {
        {"accept_label", "s"},      {"modal", "b"},           {"multiple", "b"},
        {"directory", "b"},         {"filters", "a(sa(us))"}, {"current_filter", "(sa(us))"},
        {"choices", "a(ssa(ss)s)"}, {"current_name", "s"},    {"current_folder", "ay"},
        {"current_file", "ay"},     {"files", "aay"},
    };
    const Known* k = nullptr;
    for (const Known& e : known)
        if (key == e.key) k = &e;
    if (!k || sig != k->sig) {
        if (k) notes.push_back("option " + key + " of type " + Shown(sig) + ", not " + k->sig + "; ignored");
        // Skips the whole variant, so that the dictionary entry can be left normally and the next
        // option is read from the right place.
        return sd_bus_message_skip(m, "v");
    }
    if (key == "modal" || key == "multiple" || key == "choices") {  // one window; one file; no choices
        // Only the presence of choices is recorded; AppendResults uses the plan's flag to answer
        // with an empty list.
        if (key == "choices") in.choices = true;
        return sd_bus_message_skip(m, "v");
    }
    int r = sd_bus_message_enter_container(m, 'v', k->sig);
    if (r < 0) return r;
    // Two options have this type, accept_label and current_name, so the key only has to tell one
    // from the other. The ay branch below works the same way.
    if (sig == "s") {
        const char* s = nullptr;
        if ((r = sd_bus_message_read(m, "s", &s)) < 0) return r;
        (key == "accept_label" ? in.acceptLabel : in.currentName) = s;
    } else if (key == "directory") {
        int b = 0;
        if ((r = sd_bus_message_read(m, "b", &b)) < 0) return r;
        in.directory = b != 0;
    } else if (sig == "ay") {
        std::string bytes;
        if ((r = ReadBytes(m, bytes)) < 0) return r;
        (key == "current_folder" ? in.currentFolder : in.currentFile) = bytes;
    } else if (key == "current_filter") {
        Filter f;
        if ((r = ReadFilter(m, f)) < 0) return r;
        in.currentFilter = f;
    } else if (key == "filters") {
        if ((r = sd_bus_message_enter_container(m, 'a', "(sa(us))")) < 0) return r;
        while ((r = sd_bus_message_at_end(m, false)) == 0) {
            Filter f;
            if ((r = ReadFilter(m, f)) < 0) return r;
            if (in.filters.size() <= MaxFilters) in.filters.push_back(f);  // one more tells the plan it cut
        }
        if (r < 0 || (r = sd_bus_message_exit_container(m)) < 0) return r;
    } else if (key == "files") {
        if ((r = sd_bus_message_enter_container(m, 'a', "ay")) < 0) return r;
        while ((r = sd_bus_message_at_end(m, false)) == 0) {
            std::string bytes;
            if ((r = ReadBytes(m, bytes)) < 0) return r;
            // Like the filters, this keeps one more than the limit: with a limit of 3, sizes 0 to
            // 3 pass the test and a fourth name is stored, so the excess can be seen later.
            if (in.files.size() <= MaxSaveNames) in.files.push_back(bytes);
        }
        if (r < 0 || (r = sd_bus_message_exit_container(m)) < 0) return r;
    }
    return sd_bus_message_exit_container(m);
}

int ReadOptions(sd_bus_message* m, RequestInput& in, std::vector<std::string>& notes) {
    int r = sd_bus_message_enter_container(m, 'a', "{sv}");
    if (r < 0) return r;
    // Entering gives 1 for an entry, 0 at the end of the array and a negative value on error; the
    // last two are sorted out after the loop.
    while ((r = sd_bus_message_enter_container(m, 'e', "sv")) > 0) {
        const char* key = nullptr;
        const char* contents = nullptr;
        if ((r = sd_bus_message_read(m, "s", &key)) < 0) return r;
        // Looks at the variant's signature without consuming it, so ReadOption can still enter or
        // skip the variant as a whole.
        if ((r = sd_bus_message_peek_type(m, nullptr, &contents)) < 0) return r;
        if ((r = ReadOption(m, key, contents ? contents : "", in, notes)) < 0) return r;
        if ((r = sd_bus_message_exit_container(m)) < 0) return r;
    }
    if (r < 0) return r;
    return sd_bus_message_exit_container(m);
}

// [SECTION] The reply

int AppendFilter(sd_bus_message* m, const Filter& f) {
    // Writes the same (sa(us)) shape that ReadFilter reads. After a failure the remaining steps
    // are passed over and the first error is returned.
    int r = sd_bus_message_open_container(m, 'r', "sa(us)");
    if (r >= 0) r = sd_bus_message_append(m, "s", f.name.c_str());
    if (r >= 0) r = sd_bus_message_open_container(m, 'a', "(us)");
    for (const FilterRule& rule : f.rules)
        if (r >= 0) r = sd_bus_message_append(m, "(us)", rule.kind, rule.pattern.c_str());
    if (r >= 0) r = sd_bus_message_close_container(m);
    if (r >= 0) r = sd_bus_message_close_container(m);
    return r;
}

// The results vardict of a response.
int AppendResults(sd_bus_message* m, const Plan& plan, const Answer& ans) {
    int r = sd_bus_message_open_container(m, 'a', "{sv}");
    // Any response other than 0 gets an empty dictionary, which the reply's signature still
    // requires.
    if (r >= 0 && ans.response == 0) {
        std::vector<std::string> uris;
        for (const std::string& p : ans.paths) uris.push_back(FileUri(p));
        // Pointers are taken only after uris is complete: a push_back that reallocates would move
        // the strings and could leave earlier pointers dangling. The list ends in a null pointer,
        // as append_strv expects.
        std::vector<char*> strv;
        for (std::string& u : uris) strv.push_back(u.data());
        strv.push_back(nullptr);
        r = sd_bus_message_open_container(m, 'e', "sv");
        if (r >= 0) r = sd_bus_message_append(m, "s", "uris");
        if (r >= 0) r = sd_bus_message_open_container(m, 'v', "as");
        if (r >= 0) r = sd_bus_message_append_strv(m, strv.data());
        if (r >= 0) r = sd_bus_message_close_container(m);
        if (r >= 0) r = sd_bus_message_close_container(m);
        // Tells the caller which filter the dialog was shown with; without one in the plan the key
        // is left out.
        if (r >= 0 && plan.shownFilter) {
            r = sd_bus_message_open_container(m, 'e', "sv");
            if (r >= 0) r = sd_bus_message_append(m, "s", "current_filter");
            if (r >= 0) r = sd_bus_message_open_container(m, 'v', "(sa(us))");
            if (r >= 0) r = AppendFilter(m, *plan.shownFilter);
            if (r >= 0) r = sd_bus_message_close_container(m);
            if (r >= 0) r = sd_bus_message_close_container(m);
        }
        // The trailing 0 is the element count of the a(ss) array inside the variant, so the value
        // is an empty list and no further arguments follow.
        if (r >= 0 && plan.choices) r = sd_bus_message_append(m, "{sv}", "choices", "a(ss)", 0);
    }
    if (r >= 0) r = sd_bus_message_close_container(m);
    return r;
}

// Answers the call (once) and lets it go.
void Reply(sd_bus_message*& call, const Plan& plan, const Answer& ans) {
    // An empty call means the answer has gone out already. This is what lets Close, the caller's
    // exit and the child's end all come here without a second reply.
    if (!call) return;
    sd_bus_message* reply = nullptr;
    int r = sd_bus_message_new_method_return(call, &reply);
    if (r >= 0) r = sd_bus_message_append(reply, "u", ans.response);
    if (r >= 0) r = AppendResults(reply, plan, ans);
    // With a null bus the message goes out on the bus it was created for.
    if (r >= 0) r = sd_bus_send(nullptr, reply, nullptr);
    if (r < 0) Log("the reply could not be sent: " + ErrorText(r));
    sd_bus_message_unref(reply);
    // The unref returns null, and that marks the request as answered, even if sending failed;
    // there is no retry.
    call = sd_bus_message_unref(call);
}

// A request that fails before any dialog: response 2, and why in the journal.
int Refuse(sd_bus_message* m, const std::string& handle, const std::string& why) {
    Log("request " + Shown(handle) + " fails: " + why);
    // Reply releases the call it is given, so it gets a reference of its own and the handler's
    // message stays valid. The return value 1 tells sd-bus that the call has been handled.
    sd_bus_message* call = sd_bus_message_ref(m);
    Reply(call, Plan{}, Answer{});
    return 1;
}

// [SECTION] The child

void Finish(Request* r, const Answer& ans) {
    // A closed request's child ends by the SIGTERM it was sent: no news.
    if (r->call && !ans.note.empty()) Log("request " + Shown(r->handle) + ": " + ans.note);
    // The folder is kept only for a request that is still open and succeeded. Failing to store it
    // is logged and does not change the answer.
    if (r->call && ans.response == 0) {
        std::string err;
        if (!SaveLastFolder(r->stateFile, ans.folder, err)) Log("the last folder is not kept: " + err);
    }
    // The reply reads the plan inside r, so it must come before the drop that destroys it.
    Reply(r->call, r->plan, ans);
    DropRequest(r);
}

void DrainOutput(Request* r) {
    char buf[4096];
    for (;;) {
        ssize_t n = read(r->fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        // Stops at end of file and on errors, including the EAGAIN of an empty non-blocking pipe,
        // which is the normal way out while the child runs.
        if (n <= 0) break;
        // Exactly 65536 bytes still fit: 61440 held plus 4096 read passes, and one byte more sets
        // overflow. Reading goes on after that, with the data thrown away, so the child does not
        // block on a full pipe.
        if (r->answer.size() + static_cast<size_t>(n) > MaxOutputBytes) r->overflow = true;
        if (!r->overflow) r->answer.append(buf, static_cast<size_t>(n));
    }
}

int OnOutput(sd_event_source*, int, uint32_t, void* userdata) {
    DrainOutput(static_cast<Request*>(userdata));
    return 0;
}

int OnChildEnd(sd_event_source*, const siginfo_t* si, void* userdata) {
    auto* r = static_cast<Request*>(userdata);
    // The child's end can be handled before the pipe's last readiness event, so the rest of the
    // output is fetched here before it is judged.
    DrainOutput(r);
    bool exited = si->si_code == CLD_EXITED;
    // si_status is an exit code only if the child exited; otherwise it is a signal number, hence
    // the exited flag. Output that overflowed is passed as empty, so a cut path cannot be taken
    // for an answer.
    Answer ans = ReadAnswer(r->plan, exited, si->si_status, r->overflow ? std::string_view() : r->answer);
    if (r->overflow) ans.note = "fdialog answered more than " + std::to_string(MaxOutputBytes) + " bytes";
    Finish(r, ans);
    return 0;
}

// Starts the plan's fdialog with its standard output on a pipe; 0 or -errno.
int StartChild(Request* r, const std::string& home) {
    int pipefd[2];
    // Both ends close on exec, so other children do not inherit them. The dup2 below gives this
    // child a copy as standard output without that flag.
    if (pipe2(pipefd, O_CLOEXEC) != 0) return -errno;
    posix_spawn_file_actions_t fa;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&fa);
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_adddup2(&fa, pipefd[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&fa, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The dialog runs in the home directory, where its own defaults would look.
    posix_spawn_file_actions_addchdir_np(&fa, IsDirectory(home) ? home.c_str() : "/");
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    // Blocked and ignored signals carry over an exec. The back end blocks SIGCHLD, SIGTERM and
    // SIGINT and ignores SIGPIPE; without this reset the dialog would start with SIGTERM blocked
    // and CloseRequest could not end it that way.
    for (int sig : {SIGCHLD, SIGTERM, SIGINT, SIGHUP, SIGPIPE}) sigaddset(&defaults, sig);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::vector<char*> argv;
    for (std::string& a : r->plan.argv) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // argv[0] is used as a path, with no search of PATH. The error is the return value and not
    // errno, so it is negated below.
    int err = posix_spawn(&pid, argv[0], &fa, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);
    // The parent's copy of the write end must go, or the read end would not see end of file after
    // the child exits.
    close(pipefd[1]);
    if (err != 0) {
        close(pipefd[0]);
        return -err;
    }
    r->fd = pipefd[0];
    // Makes only the read end non-blocking, so DrainOutput returns when the pipe is empty; the
    // child's end keeps ordinary blocking writes.
    fcntl(r->fd, F_SETFL, fcntl(r->fd, F_GETFL) | O_NONBLOCK);
    int rc = sd_event_add_child(r->backend->event, &r->child, pid, WEXITED, OnChildEnd, r);
    if (rc >= 0) rc = sd_event_add_io(r->backend->event, &r->output, r->fd, EPOLLIN, OnOutput, r);
    if (rc < 0) {  // not watched: it must not run unanswered
        kill(pid, SIGKILL);
        // If the child source exists, the loop collects the killed child and OnChildEnd drops the
        // request. If not, nothing else would reap it, so it is waited for here.
        if (!r->child) waitpid(pid, nullptr, 0);
    }
    return rc;
}

// Ends the dialog of an open request: the call is answered 2 now, the
// child gets SIGTERM, and its end drops the request.
void CloseRequest(Request* r, const char* why) {
    Log("request " + Shown(r->handle) + ": " + why);
    // Clears the call, so the later OnChildEnd sends no second reply, logs no note and stores no
    // folder. The Request itself stays on the list, which lets callers loop over the list while
    // closing.
    Reply(r->call, r->plan, Answer{});
    if (r->child) sd_event_source_send_child_signal(r->child, SIGTERM, nullptr, 0);
}

// [SECTION] Method handlers

int OnClose(sd_bus_message* m, void* userdata, sd_bus_error*) {
    auto* r = static_cast<Request*>(userdata);
    // A repeated Close, while the child is still ending, finds no call and just gets its empty
    // reply.
    if (r->call) CloseRequest(r, "closed");
    return sd_bus_reply_method_return(m, "");
}

const sd_bus_vtable RequestVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Close", "", "", OnClose, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

int OnFileChooser(sd_bus_message* m, Backend& b, Method method) {
    const char* handle = nullptr;
    const char* appId = nullptr;
    const char* parent = nullptr;
    const char* title = nullptr;
    int r = sd_bus_message_read(m, "osss", &handle, &appId, &parent, &title);
    if (r < 0) return r;
    RequestInput in;
    in.method = method;
    in.parentWindow = parent;
    in.title = title;
    std::vector<std::string> notes;
    if ((r = ReadOptions(m, in, notes)) < 0)
        return Refuse(m, handle, "its options do not read: " + ErrorText(r));
    if (OpenRequest(b, handle)) return Refuse(m, handle, "a request with this handle is open");
    // The count includes closed requests whose child has not ended: 14 open dialogs and 2 that are
    // closing already refuse the next call.
    if (b.requests.size() >= MaxDialogs)
        return Refuse(m, handle, std::to_string(MaxDialogs) + " dialogs are open already");

    // What the dialog is made of: the drives, the last folder, the MIME globs.
    Setting s;
    s.dialog = b.dialog;
    const char* home = std::getenv("HOME");
    // A HOME that is unset or not absolute counts as empty; StartChild then falls back to the root
    // directory if the empty path is no directory.
    s.home = home && home[0] == '/' ? home : "";
    s.drives = DefaultDrives(s.home);
    std::string conf;
    if (ReadSmallFile(ConfigFile(std::getenv("XDG_CONFIG_HOME"), s.home), MaxConfigBytes, conf))
        ApplyConfig(s.drives, conf, s.home, notes);
    std::string stateFile = StateFile(std::getenv("XDG_STATE_HOME"), s.home);
    s.lastFolder = ReadLastFolder(stateFile);
    // The shared MIME data is loaded only if some rule has kind 1, a MIME type; with patterns
    // alone the file reads are saved.
    bool wantsMime = false;
    for (const Filter& f : in.filters)
        for (const FilterRule& rule : f.rules) wantsMime = wantsMime || rule.kind == 1;
    if (in.currentFilter)
        for (const FilterRule& rule : in.currentFilter->rules) wantsMime = wantsMime || rule.kind == 1;
    MimeGlobs mime;
    if (wantsMime) mime = LoadSharedMime(std::getenv("XDG_DATA_HOME"), std::getenv("XDG_DATA_DIRS"), s.home);
    // Points at a local, so the setting is good only until this function returns; PlanDialog is
    // called well within that.
    s.mime = &mime;

    auto req = std::make_unique<Request>();
    req->backend = &b;
    req->handle = handle;
    const char* sender = sd_bus_message_get_sender(m);
    req->sender = sender ? sender : "";
    req->plan = PlanDialog(in, s);
    req->stateFile = stateFile;
    for (const std::string& n : notes) req->plan.notes.insert(req->plan.notes.begin(), n);
    for (const std::string& n : req->plan.notes) Log("request " + Shown(handle) + ": " + n);
    // Up to here the request is owned by req alone and holds no bus or event handles, so returning
    // simply frees it.
    if (!req->plan.ok) return Refuse(m, handle, req->plan.failure);
    // The object must exist before the dialog starts, so that the caller can close it by its
    // handle. The userdata pointer stays good when req moves into the list, because only the
    // unique_ptr moves.
    r = sd_bus_add_object_vtable(b.bus, &req->object, handle, RequestInterface, RequestVtable, req.get());
    if (r < 0) return Refuse(m, handle, "its Request object cannot be made: " + ErrorText(r));
    std::string line;
    for (const std::string& a : req->plan.argv) line += " " + Shown(a);
    Log("request " + Shown(handle) + " from " + Shown(appId) + ":" + line);
    Request* raw = req.get();
    // On the list before the start: DropRequest finds the request there, both after a failed start
    // and at the child's end.
    b.requests.push_back(std::move(req));
    if ((r = StartChild(raw, s.home)) < 0) {
        Log("request " + Shown(raw->handle) + " fails: fdialog does not start: " + ErrorText(r));
        raw->call = sd_bus_message_ref(m);
        Reply(raw->call, raw->plan, Answer{});
        // A child source means that the loop still has to collect the killed child with this
        // record as userdata; dropping it now would lose that.
        if (!raw->child) DropRequest(raw);  // else its end drops it
        return 1;
    }
    // This reference keeps the message alive after the handler returns, and it makes the request
    // open for OnClose and OnNameOwnerChanged. No callback can run before it is set, since the
    // loop is not entered in between.
    raw->call = sd_bus_message_ref(m);
    return 1;  // answered when the dialog ends
}

int OnOpenFile(sd_bus_message* m, void* userdata, sd_bus_error*) {
    return OnFileChooser(m, *static_cast<Backend*>(userdata), Method::OpenFile);
}
int OnSaveFile(sd_bus_message* m, void* userdata, sd_bus_error*) {
    return OnFileChooser(m, *static_cast<Backend*>(userdata), Method::SaveFile);
}
int OnSaveFiles(sd_bus_message* m, void* userdata, sd_bus_error*) {
    return OnFileChooser(m, *static_cast<Backend*>(userdata), Method::SaveFiles);
}

// The input signature is checked by sd-bus before a handler runs, so OnFileChooser can read the
// fixed arguments directly. All three methods share one shape and differ only in the Method they
// pass on.
const sd_bus_vtable ChooserVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD_WITH_NAMES("OpenFile", "osssa{sv}",
                             SD_BUS_PARAM(handle) SD_BUS_PARAM(app_id) SD_BUS_PARAM(parent_window)
                                 SD_BUS_PARAM(title) SD_BUS_PARAM(options),
                             "ua{sv}", SD_BUS_PARAM(response) SD_BUS_PARAM(results), OnOpenFile,
                             SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD_WITH_NAMES("SaveFile", "osssa{sv}",
                             SD_BUS_PARAM(handle) SD_BUS_PARAM(app_id) SD_BUS_PARAM(parent_window)
                                 SD_BUS_PARAM(title) SD_BUS_PARAM(options),
                             "ua{sv}", SD_BUS_PARAM(response) SD_BUS_PARAM(results), OnSaveFile,
                             SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD_WITH_NAMES("SaveFiles", "osssa{sv}",
                             SD_BUS_PARAM(handle) SD_BUS_PARAM(app_id) SD_BUS_PARAM(parent_window)
                                 SD_BUS_PARAM(title) SD_BUS_PARAM(options),
                             "ua{sv}", SD_BUS_PARAM(response) SD_BUS_PARAM(results), OnSaveFiles,
                             SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

// A caller that leaves the bus takes its dialogs with it.
int OnNameOwnerChanged(sd_bus_message* m, void* userdata, sd_bus_error*) {
    auto& b = *static_cast<Backend*>(userdata);
    const char* name = nullptr;
    const char* was = nullptr;
    const char* now = nullptr;
    // An empty new owner means the name is gone; a name that appears or changes hands is ignored.
    // Callers are stored by unique name, so that is the one that matches here.
    if (sd_bus_message_read(m, "sss", &name, &was, &now) < 0 || now[0] != '\0') return 0;
    for (auto& r : b.requests)
        if (r->call && r->sender == name) CloseRequest(r.get(), "its caller left the bus");
    return 0;
}

int OnStop(sd_event_source* s, const struct signalfd_siginfo*, void* userdata) {
    auto& b = *static_cast<Backend*>(userdata);
    // Open requests are answered and their children signalled, but the loop does not wait for
    // those children; RunBackend drops the records after it ends.
    for (auto& r : b.requests) CloseRequest(r.get(), "the back end stops");
    return sd_event_exit(sd_event_source_get_event(s), 0);
}

}  // namespace

// [SECTION] Start

int RunBackend(const std::string& dialog) {
    Backend b;
    b.dialog = dialog;
    sigset_t mask;
    sigemptyset(&mask);
    for (int sig : {SIGCHLD, SIGTERM, SIGINT}) sigaddset(&mask, sig);
    sigprocmask(SIG_BLOCK, &mask, nullptr);  // child and signal sources want them blocked
    // Writing to a closed pipe or socket then returns an error instead of ending the back end and
    // every dialog's request with it.
    signal(SIGPIPE, SIG_IGN);

    int r = sd_event_default(&b.event);
    if (r >= 0) r = sd_event_add_signal(b.event, nullptr, SIGTERM, OnStop, &b);
    if (r >= 0) r = sd_event_add_signal(b.event, nullptr, SIGINT, OnStop, &b);
    if (r >= 0) r = sd_bus_open_user(&b.bus);
    if (r < 0) {
        Log("no session bus: " + ErrorText(r));
        return 1;
    }
    r = sd_bus_add_object_vtable(b.bus, nullptr, ObjectPath, ChooserInterface, ChooserVtable, &b);
    if (r >= 0)
        r = sd_bus_match_signal(b.bus, nullptr, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                "org.freedesktop.DBus", "NameOwnerChanged", OnNameOwnerChanged, &b);
    // From here the event loop reads and writes the bus, so method calls, signals and child events
    // are all handled in one thread, one at a time.
    if (r >= 0) r = sd_bus_attach_event(b.bus, b.event, SD_EVENT_PRIORITY_NORMAL);
    if (r >= 0) r = sd_bus_set_exit_on_disconnect(b.bus, true);
    // The name is claimed last, when the object and the signal match are in place, so that a
    // caller who finds the name also finds the interface. With flags 0 it fails if another process
    // owns the name.
    if (r >= 0) r = sd_bus_request_name(b.bus, BusName, 0);
    if (r < 0) {
        Log(std::string("cannot serve ") + BusName + ": " + ErrorText(r));
        return 1;
    }
    Log("serves " + std::string(BusName) + " with " + Shown(dialog));
    // Runs until OnStop or a lost bus connection ends it. The requests left are dropped next,
    // while the bus and the event loop that their handles belong to still exist.
    r = sd_event_loop(b.event);
    while (!b.requests.empty()) DropRequest(b.requests.back().get());
    // Sends what is still queued, such as the answers OnStop has just given, before the connection
    // closes.
    sd_bus_flush_close_unref(b.bus);
    sd_event_unref(b.event);
    return r < 0 ? 1 : 0;
}

}  // namespace portal
