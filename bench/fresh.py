#!/usr/bin/env python3
"""fdialog as a user meets it: every figure from processes started afresh.

  listing  launch to the first frame of a headless run whose start directory
           (drive C:, the one the dialog lists) holds 10,000 or 100,000
           entries, less the same run in an empty directory, against the bare
           host work (opendir, readdir, one fstatat an entry) over the same
           directory in a process of its own; on /tmp and on /dev/shm
  memory   peak resident memory per entry of one run that walks 40
           directories of 2,000 entries (that of one directory is printed
           with the listing); --walk-dirs 40,80 walks 40, then 80, so that
           memory which grows with the walk shows
  window   under a private Xvfb: launch to a mapped window, to its first
           picture and, for fdialog, to its list drawn (the list box standing
           still with a picture, not the empty box under the hourglass), and
           the processor time of an idle window, beside zenity
           --file-selection (its first window: mapped, and its first picture)

Usage: fresh.py --build BUILD_DIR [--against OTHER_BUILD_DIR] [--tmp DIR] [--reps N]
                [--parts listing,memory,window] [--walk-dirs N[,N...]] [--shm DIR]
--against also runs another build's fdialog (say, one made before a change)
in the same rounds, interleaved with the first, and prints its listing,
memory and window start-up figures beside; both must draw the same views.
Set FDIALOG_BENCH_KEEP=DIR to keep the views the runs saved.
"""
import argparse
import os
import random
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HEAP = "976"  # KiB, the largest heap: 10,000 entries fit the listing, 100,000 do not
LONG_STEMS = ("quarterly report ", "Holiday photo ", "meeting-notes.", "LongFileName_")
WALK_DIRS, WALK_ENTRIES = 40, 2000
# fdialog's list box (columns 97 to 163, rows 20 to 182 of the 320 x 200
# picture) in fractions of its window, which shows the picture whole.
LIST_BOX = "%.4f,%.4f,%.4f,%.4f" % (97 / 320, 20 / 200, 164 / 320, 183 / 200)
SETTLE_S = 3.5  # after the trees are made, before the first round


def log(*a):
    print(*a, flush=True)


# [SECTION] Trees

def make_tree(path, count, kind):
    """count entries in random order: every hundredth a directory dNNNNNN,
    the others files fNNNNNN.txt (valid 8.3 names); with kind "half" every
    other one instead a long name that needs an alias."""
    os.makedirs(path)
    names = []
    for i in range(count):
        if i % 100 == 99:
            names.append(("d%06d" % i, True))
        elif kind == "half" and i % 2:
            names.append(("%s%06d.text" % (LONG_STEMS[(i // 2) % 4], i), False))
        else:
            names.append(("f%06d.txt" % i, False))
    random.Random(count).shuffle(names)
    for name, is_dir in names:
        p = os.path.join(path, name)
        if is_dir:
            os.mkdir(p)
        else:
            os.close(os.open(p, os.O_CREAT | os.O_WRONLY, 0o644))


def fs_type(path):
    out = subprocess.run(["df", "--output=fstype", path], capture_output=True, text=True).stdout.split()
    return out[-1] if out else "?"


# [SECTION] Runs

def parse_pairs(text):
    f = text.split()
    return {f[i]: float(f[i + 1]) for i in range(0, len(f) - 1, 2)}


class Bench:
    def __init__(self, build, tmp, against=None):
        self.build = build
        self.fdialog = os.path.join(build, "fdialog")
        self.programs = {"fd": self.fdialog}  # kind -> the fdialog it runs
        if against:
            self.programs["fd2"] = os.path.join(against, "fdialog")
        self.tmp = tmp
        self.run = os.path.join(tmp, "run")
        os.makedirs(self.run, exist_ok=True)
        self.keep = os.environ.get("FDIALOG_BENCH_KEEP")
        self.views = {}       # case -> bytes of its first view
        self.view_faults = set()

    def script(self, name, lines):
        p = os.path.join(self.run, name + ".txt")
        with open(p, "w") as f:
            f.write("\n".join(lines) + "\n")
        return p

    def headless(self, cwd, script, view, case, kind="fd"):
        """One headless run started in cwd: bench_firstframe's figures. The
        view each case saves must be the same in every run (the clock, and
        with it the background, is fixed), so a run that listed otherwise
        is noticed."""
        out = subprocess.run([os.path.join(self.build, "bench", "bench_firstframe"), view, "--",
                              self.programs[kind], "--headless", "--heap", HEAP, "--script", script],
                             cwd=cwd, capture_output=True, text=True, stdin=subprocess.DEVNULL)
        if out.returncode != 0:
            sys.exit("fdialog run in %s failed: %s" % (cwd, out.stderr.strip()))
        with open(view, "rb") as f:
            picture = f.read()
        if case not in self.views:
            self.views[case] = picture
            if self.keep:
                os.makedirs(self.keep, exist_ok=True)
                shutil.copy(view, os.path.join(self.keep, case + ".png"))
        elif self.views[case] != picture:
            self.view_faults.add(case)
        return parse_pairs(out.stdout)

    def bare(self, path):
        out = subprocess.run([os.path.join(self.build, "bench", "bench_barelist"), path],
                             capture_output=True, text=True, check=True)
        return parse_pairs(out.stdout)


# [SECTION] First listing and memory of one directory

CASES = (("empty", 0, "short"), ("short10k", 10000, "short"), ("half10k", 10000, "half"),
         ("half100k", 100000, "half"))
MILLION = ("half1m", 1000000, "half")  # with --million
CASE_TEXT = {"empty": "empty directory", "short10k": "10k, all 8.3 names",
             "half10k": "10k, half long names", "half100k": "100k, half long names",
             "half1m": "1M, half long names"}


def big_reps(reps, case="half100k"):
    return (reps + 1) // 2 if case == "half100k" else max(3, (reps + 3) // 4)


def listing(b, places, reps):
    view = os.path.join(b.run, "first.png")
    script = b.script("first", ["clock 12:00:00", "wait 1", "view " + view, "key alt+c", "wait 5"])
    fds = tuple(b.programs)
    jobs = [(fs, kind, case) for fs in places for case, _, _ in CASES
            for kind in (fds if case == "empty" else fds + ("bare",))]
    res = {j: [] for j in jobs}
    for rep in range(reps):
        # The 100k runs take ten times as long; half as many of them suffice
        # (a quarter of the 1M runs).
        order = [j for j in jobs if not j[2].startswith("half1") or rep < big_reps(reps, j[2])]
        random.Random(rep).shuffle(order)
        for j in order:
            fs, kind, case = j
            d = os.path.join(places[fs], case)
            if kind != "bare":
                res[j].append(b.headless(d, script, view, "%s-%s" % (os.path.basename(fs), case), kind))
            else:
                res[j].append(b.bare(d))
    return res


def med(runs, key):
    return statistics.median(r[key] for r in runs)


def report_listing(res, places, reps, programs):
    """Per place (and per build, with --against): the table of the four
    directories, the growth per entry from 10k to 100k and the memory per
    entry."""
    figures = {}
    for fs, prog in ((fs, prog) for fs in places for prog in programs):
        log("== First listing in a fresh process, %s (%s): medians of %d runs (100k: %d, 1M: %d), interleaved at"
            " random%s" % (fs, fs_type(places[fs]), reps, big_reps(reps), big_reps(reps, "half1m"),
               "" if len(programs) == 1 else "; fdialog of " + os.path.dirname(programs[prog])))
        log("   fdialog --headless --heap %s started in the directory (drive C:, the one it lists): launch to the"
            " first frame, less the empty directory's run;" % HEAP)
        log("   bare: opendir, readdir, fstatat in a process of its own. ratio = less_empty / bare (of the medians),"
            " its quartiles paired run by run;")
        log("   cpu: the same with processor time (fdialog's up to the first frame, the bare loop's)")
        log("%-24s %7s %8s %8s %7s %7s %11s %7s %7s %7s %9s" % (
            "directory", "entries", "fdlg_ms", "less_e", "bare_ms", "ratio", "quartiles", "cpu_ms", "bare", "ratio",
            "peak_KiB"))
        e_runs = res[(fs, prog, "empty")]
        empty, empty_cpu, empty_rss = med(e_runs, "first_frame_ms"), med(e_runs, "first_cpu_ms"), med(e_runs, "maxrss_kib")
        log("%-24s %7d %8.1f %8s %7s %7s %11s %7.1f %7s %7s %9.0f" % (
            CASE_TEXT["empty"], 0, empty, "", "", "", "", empty_cpu, "", "", empty_rss))
        per = {}
        for case, n, _ in CASES[1:]:
            if (fs, prog, case) not in res:
                continue
            f_runs, b_runs = res[(fs, prog, case)], res[(fs, "bare", case)]
            fd, rss = med(f_runs, "first_frame_ms") - empty, med(f_runs, "maxrss_kib") - empty_rss
            cpu = med(f_runs, "first_cpu_ms") - empty_cpu
            bare, bare_cpu = med(b_runs, "bare_us") / 1000, med(b_runs, "cpu_us") / 1000
            paired = [(f["first_frame_ms"] - e["first_frame_ms"]) / (r["bare_us"] / 1000)
                      for f, e, r in zip(f_runs, e_runs, b_runs)]
            q = statistics.quantiles(paired, n=4) if len(paired) > 1 else paired * 3
            per[case] = {"wall": fd / n * 1000, "bare": bare / n * 1000, "cpu": cpu / n * 1000,
                         "bare_cpu": bare_cpu / n * 1000, "rss": rss * 1024 / n}
            figures[(fs, prog, case)] = {"ratio": fd / bare, "cpu_ratio": cpu / bare_cpu, **per[case]}
            log("%-24s %7d %8.1f %8.1f %7.1f %6.2fx %4.2f-%.2fx %7.1f %7.1f %6.2fx %9.0f" % (
                CASE_TEXT[case], n, fd + empty, fd, bare, fd / bare, q[0], q[2], cpu + empty_cpu, bare_cpu,
                cpu / bare_cpu, rss + empty_rss))
        p10 = per["half10k"]
        for big in (c for c in ("half100k", "half1m") if c in per):
            pb = per[big]
            log("cost per entry, half long names, 10k -> %s, us: fdialog %s; bare %s; fdialog's extra over bare %s" % (
                CASE_TEXT[big].split(",")[0], *(
                    ", ".join("%s %.2f -> %.2f (%+.0f %%)" % (label, p10[k], pb[k], (pb[k] / p10[k] - 1) * 100)
                              for label, k in pair) for pair in ((("wall", "wall"), ("cpu", "cpu")),
                                                                 (("wall", "bare"), ("cpu", "bare_cpu")))),
                "%.2f -> %.2f (%+.0f %%)" % (p10["wall"] - p10["bare"], pb["wall"] - pb["bare"],
                                             ((pb["wall"] - pb["bare"]) / (p10["wall"] - p10["bare"]) - 1) * 100)))
        log("resident memory per entry (peak RSS less the empty directory's run): %s"
            % ", ".join("%s %.0f bytes" % (CASE_TEXT[c], per[c]["rss"]) for c in per))
    return figures


# [SECTION] Memory of a walk over many directories

def walk_script(b, name, view, dirs):
    """Enters C:\\W01 to C:\\Wnn (dirs of them) in turn through the pattern
    prompt (a click gives it the focus, End and Backspace empty it, the path
    and Enter)."""
    lines = ["clock 12:00:00", "wait 1"]
    for i in range(1, dirs + 1):
        lines += ["click 150 11", "wait 20", "key end"] + ["key backspace"] * 12
        lines += ["type C:\\W%02d\\*.*" % i, "key enter", "wait 1"]
    lines += ["view " + view, "key alt+c", "wait 5"]
    return b.script(name, lines)


def walk(b, root, reps, dirs):
    view = os.path.join(b.run, "walk%d.png" % dirs)
    script = walk_script(b, "walk%d" % dirs, view, dirs)
    res = {(fd, kind): [] for fd in b.programs for kind in ("full", "empty")}
    for _ in range(reps):
        for fd, kind in res:
            case = "walk%d-%s" % (dirs, kind)
            res[(fd, kind)].append(b.headless(os.path.join(root, "walk-" + kind), script, view, case, fd))
    seen = dirs * WALK_ENTRIES
    log("== Resident memory of a walk: %d directories of %d entries (half long names) entered in one run,"
        " medians of %d runs" % (dirs, WALK_ENTRIES, reps))
    per = {}
    for fd in b.programs:
        full = statistics.median(r["maxrss_kib"] for r in res[(fd, "full")])
        empty = statistics.median(r["maxrss_kib"] for r in res[(fd, "empty")])
        per[fd] = (full - empty) * 1024 / seen
        log("%speak RSS %.0f KiB, the same walk over empty directories %.0f KiB: %.0f bytes per entry seen"
            % ("" if len(b.programs) == 1 else os.path.dirname(b.programs[fd]) + ": ", full, empty, per[fd]))
    return per


# [SECTION] The window

class Xvfb:
    def __init__(self):
        r, w = os.pipe()
        self.proc = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1280x1024x24", "-br",
                                      "-noreset", "-nolisten", "tcp"], pass_fds=(w,), stderr=subprocess.DEVNULL)
        os.close(w)
        with os.fdopen(r) as f:
            num = f.readline().strip()
        if not num:
            raise OSError("Xvfb did not start")
        self.display = ":" + num

    def stop(self):
        self.proc.terminate()
        self.proc.wait()


def cpu_ns(pid):
    """Processor time of every thread of pid so far, nanoseconds."""
    total = 0
    for tid in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, tid)) as f:
                total += int(f.read().split()[0])
        except OSError:
            pass
    return total


def wakes(pid):
    """Times every thread of pid went to sleep of its own accord so far (each
    sleep ends in a wake-up)."""
    total = 0
    for tid in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/status" % (pid, tid)) as f:
                for line in f:
                    if line.startswith("voluntary_ctxt_switches:"):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total


def idle_cpu(cmd, cwd, env, xpid, seconds=10):
    """The program's and Xvfb's processor time over seconds, after 3 s to
    start and settle, the pointer outside every window; % of one core; and
    the program's wake-ups a second."""
    subprocess.run(["xdotool", "mousemove", "1270", "1010"], env=env, check=False)
    p = subprocess.Popen(cmd, cwd=cwd, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL)
    time.sleep(3)
    if p.poll() is not None:
        return None
    a, xa, wa, t0 = cpu_ns(p.pid), cpu_ns(xpid), wakes(p.pid), time.monotonic()
    time.sleep(seconds)
    b, xb, wb, t1 = cpu_ns(p.pid), cpu_ns(xpid), wakes(p.pid), time.monotonic()
    p.send_signal(signal.SIGTERM)
    p.wait()
    wall = (t1 - t0) * 1e9
    return (b - a) * 100 / wall, (xb - xa) * 100 / wall, (wb - wa) * 1e9 / wall


# The window part's programs run as a user, not as root: run as root, they
# run as nobody, with a home of their own in the scratch directory (libX11,
# for one, keeps its compose tables in a cache for users other than root).
USER_ID = 65534


def as_user(b, env):
    """The command prefix and the environment that run a program as a user."""
    if os.geteuid() != 0 or not shutil.which("setpriv"):
        return [], env
    home = os.path.join(b.tmp, "home")
    os.chmod(b.tmp, 0o755)  # the trees in it are the user's to read
    if not os.path.isdir(home):
        os.makedirs(home)
        os.chown(home, USER_ID, USER_ID)
    env = dict(env, HOME=home, USER="nobody", LOGNAME="nobody")
    env.pop("XDG_CACHE_HOME", None)
    env.pop("XDG_RUNTIME_DIR", None)
    return ["setpriv", "--reuid=%d" % USER_ID, "--regid=%d" % USER_ID, "--clear-groups"], env


def window(b, places, reps):
    if not shutil.which("Xvfb") or not os.path.exists(os.path.join(b.build, "bench", "bench_mapwait")):
        log("== Window: no Xvfb or no bench_mapwait (Xlib): left out")
        return {}
    zenity = shutil.which("zenity")
    x = Xvfb()
    env = dict(os.environ, DISPLAY=x.display)
    env.pop("WAYLAND_DISPLAY", None)
    env.pop("SDL_VIDEODRIVER", None)
    user, env = as_user(b, env)
    figures = {}
    try:
        ext4 = places["/tmp"]
        dirs = (("empty", os.path.join(ext4, "empty")), ("half10k", os.path.join(ext4, "half10k")))
        # fdialog is timed until its list box has stood still, with a
        # picture, for a second: the list drawn.
        listed = ["--settled", LIST_BOX]
        progs = [("fdialog", lambda d: listed + ["--", b.fdialog, "--heap", HEAP])]
        if "fd2" in b.programs:  # --against: the other build in the same rounds
            progs.append(("fdialog --against", lambda d: listed + ["--", b.programs["fd2"], "--heap", HEAP]))
        if zenity:
            progs.append(("zenity", lambda d: ["--", zenity, "--file-selection", "--filename=" + d + "/"]))
        jobs = [(p, d) for p in progs for d in dirs]
        res = {(p[0], d[0]): [] for p, d in jobs}
        subprocess.run(["xdotool", "mousemove", "1270", "1010"], env=env, check=False)
        # One run of each first, not counted: the caches a user's second start
        # finds (the kernel's, the compose table's) are filled.
        for rep in range(-1, reps):
            order = jobs[:]
            random.Random(rep).shuffle(order)
            for (pname, cmd), (dname, d) in order:
                out = subprocess.run(user + [os.path.join(b.build, "bench", "bench_mapwait")] + cmd(d), cwd=d,
                                     env=env, capture_output=True, text=True)
                if out.returncode == 0 and rep >= 0:
                    res[(pname, dname)].append(parse_pairs(out.stdout))
        log("== Window start-up under Xvfb (no window manager, /tmp), medians of %d runs, interleaved at random%s"
            % (reps, ", as nobody" if user else ""))
        log("   launch to the window mapped, to its first picture (pixels no longer all alike), to the list drawn")
        log("   (fdialog: its list box stood still with a picture for 1 s; the time it first showed so); blank ="
            " mapped to first picture")
        log("%-30s %-24s %10s %11s %9s %9s" % ("program", "directory", "mapped_ms", "picture_ms", "blank_ms",
                                               "listed_ms"))
        keys = ("mapped_ms", "picture_ms", "blank_ms", "settled_ms")
        for (pname, dname), runs in res.items():
            if not runs:
                log("%-30s %-24s no window" % (pname, CASE_TEXT[dname]))
                continue
            m = {k: statistics.median(r[k] for r in runs) for k in keys if k in runs[0]}
            figures[(pname, dname)] = m
            log("%-30s %-24s %10.1f %11.1f %9.1f %9s" % (
                pname if pname.startswith("fdialog") else "zenity --file-selection", CASE_TEXT[dname],
                m["mapped_ms"], m["picture_ms"], m["blank_ms"],
                "%.1f" % m["settled_ms"] if "settled_ms" in m else "-"))
        for dname, _ in dirs:
            z = figures.get(("zenity", dname))
            for pname in ("fdialog", "fdialog --against"):
                f = figures.get((pname, dname))
                if f and z:
                    log("%s / zenity, %s: to a mapped window %.2f, to its first picture %.2f; fdialog's list drawn"
                        " over zenity's first window mapped %.2f, over its first picture %.2f"
                        % (pname, CASE_TEXT[dname], f["mapped_ms"] / z["mapped_ms"], f["picture_ms"] / z["picture_ms"],
                           f["settled_ms"] / z["mapped_ms"], f["settled_ms"] / z["picture_ms"]))
        small = os.path.join(b.tmp, "small")
        os.makedirs(small, exist_ok=True)
        for i in range(1, 41):
            open(os.path.join(small, "file%d.txt" % i), "w").close()
        log("== Idle window, 40 files, the pointer outside: processor time of all threads over 10 s after 3 s"
            " (schedstat), % of one core; order fdialog, zenity, zenity, fdialog" + ("" if zenity else " (no zenity)"))
        idle = {"fdialog": [], "zenity": []}
        names = ["fdialog", "zenity", "zenity", "fdialog"] if zenity else ["fdialog", "fdialog"]
        for name in names:
            cmd = [b.fdialog, "--heap", HEAP] if name == "fdialog" else [zenity, "--file-selection",
                                                                        "--filename=" + small + "/"]
            r = idle_cpu(user + cmd, small, env, x.proc.pid)
            if r:
                idle[name].append(r)
        for name, runs in idle.items():
            if runs:
                label = "fdialog (pattern prompt focused, caret blinking)" if name == "fdialog" else "zenity --file-selection"
                log("%-50s %s; Xvfb %s; wake-ups a second %s" % (
                    label, ", ".join("%.2f %%" % r[0] for r in runs), ", ".join("%.2f %%" % r[1] for r in runs),
                    ", ".join("%.0f" % r[2] for r in runs)))
                figures["idle-" + name] = statistics.mean(r[0] for r in runs)
        if idle["fdialog"] and idle["zenity"]:
            log("fdialog / zenity, idle: %.2f" % (figures["idle-fdialog"] / figures["idle-zenity"]))
        # The floor: a process that does nothing but wake as often as a frame
        # loop does (every frame, and every BIOS tick).
        wakes_prog = os.path.join(b.build, "bench", "bench_wakes")
        if os.path.exists(wakes_prog):
            for per_second in (70, 18):
                runs = [idle_cpu(user + [wakes_prog, str(per_second)], small, env, x.proc.pid) for _ in range(2)]
                runs = [r for r in runs if r]
                if runs:
                    log("%-50s %s" % ("a process that only wakes %d times a second" % per_second,
                                      ", ".join("%.2f %%" % r[0] for r in runs)))
    finally:
        x.stop()
    return figures


# [SECTION] Main

def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--build", required=True)
    ap.add_argument("--against", help="another build whose fdialog runs in the same rounds")
    ap.add_argument("--tmp", help="scratch directory on /tmp (made and removed when not given)")
    ap.add_argument("--shm", help="a directory on /dev/shm to make the tmpfs scratch directory in")
    ap.add_argument("--reps", type=int, default=21)
    ap.add_argument("--parts", default="listing,memory,window")
    ap.add_argument("--million", action="store_true", help="also a directory of 1,000,000 entries (half long names)")
    ap.add_argument("--walk-dirs", default=str(WALK_DIRS),
                    help="directories the memory walk enters, or several counts (40,80): one walk each")
    a = ap.parse_args()
    walks = [int(n) for n in a.walk_dirs.split(",")]
    global CASES
    if a.million:
        CASES = CASES + (MILLION,)
    parts = a.parts.split(",")
    build = os.path.abspath(a.build)
    own_tmp = a.tmp is None
    tmp = tempfile.mkdtemp(prefix="fdlg-fresh-", dir="/tmp") if own_tmp else os.path.abspath(a.tmp)
    b = Bench(build, tmp, os.path.abspath(a.against) if a.against else None)
    places = {"/tmp": os.path.join(tmp, "trees")}
    shm = None
    shm_in = os.path.abspath(a.shm) if a.shm else "/dev/shm"
    if "listing" in parts and os.path.isdir(shm_in) and os.access(shm_in, os.W_OK):
        shm = tempfile.mkdtemp(prefix="fdlg-fresh-", dir=shm_in)
        places["/dev/shm"] = shm
    try:
        t0 = time.monotonic()
        for fs, root in places.items():
            for case, n, kind in CASES:
                if fs == "/tmp" or "listing" in parts:
                    make_tree(os.path.join(root, case), n, kind)
        if "memory" in parts:
            for kind in ("full", "empty"):
                w = os.path.join(places["/tmp"], "walk-" + kind)
                os.makedirs(w)
                for i in range(1, max(walks) + 1):
                    if kind == "full":
                        make_tree(os.path.join(w, "W%02d" % i), WALK_ENTRIES, "half")
                    else:
                        os.mkdir(os.path.join(w, "W%02d" % i))
        log("(trees made in %.1f s)" % (time.monotonic() - t0))
        # A directory changed in the last 3 seconds is read a second time by
        # the first listing (docs/dos.md); a user's directory seldom is.
        time.sleep(SETTLE_S)
        if "listing" in parts:
            report_listing(listing(b, places, a.reps), places, a.reps, b.programs)
        if "memory" in parts:
            for dirs in walks:
                walk(b, places["/tmp"], 3, dirs)
        if "window" in parts:
            window(b, places, max(3, a.reps // 3))
        if b.view_faults:
            log("WARNING: these runs saved different views from run to run: " + ", ".join(sorted(b.view_faults)))
        log("(%.0f s)" % (time.monotonic() - t0))
    finally:
        if shm:
            shutil.rmtree(shm, ignore_errors=True)
        if own_tmp:
            shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
