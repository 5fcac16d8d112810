#!/usr/bin/env bash
# Prints every performance figure of fdialog, each measured in this run:
#   dir       ReadDirectory against the bare host work (readdir once, one
#             fstatat per entry), 1k to 10k entries, three creation orders,
#             on /tmp and on a tmpfs (/dev/shm); growth per entry
#   headless  start-up to the first frame, frames per second (idle and
#             busy), peak memory, with /usr/bin/time
#   window    start-up to the first presented frame in the window, CPU of an
#             idle dialog over 10 s (two states), peak memory; under Xvfb
#   fresh     as a user meets it, each run a new process (bench/fresh.py):
#             the first listing of 10k and 100k entries against the bare host
#             work, on /tmp and /dev/shm; resident memory per entry, of one
#             directory and of a walk over 40; launch to a mapped window and
#             to its first picture, and the idle window's processor time,
#             beside zenity --file-selection; under a private Xvfb
# Usage: bench/run.sh [BUILD_DIR [dir|headless|window|fresh ...]]
#   BUILD_DIR defaults to build-bench (configured here with -DFDIALOG_BENCH=ON).
set -euo pipefail
src=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$src/build-bench}
[ $# -gt 0 ] && shift
parts=${*:-dir headless window fresh}

cmake -S "$src" -B "$build" -DFDIALOG_BENCH=ON >/dev/null
cmake --build "$build" -j4 --target fdialog bench_dirread bench_firstframe bench_barelist bench_wakes >/dev/null
cmake --build "$build" -j4 --target bench_mapwait >/dev/null 2>&1 || true   # only where Xlib is found
build=$(cd "$build" && pwd)
fdialog=$build/fdialog

tmp=$(mktemp -d /tmp/fdlg-bench-XXXXXX)
xpid= fpid=
cleanup() {
  [ -n "$fpid" ] && kill "$fpid" 2>/dev/null
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null && wait "$xpid" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# A small drive for the whole-program runs, and the program's own directory
# (for the font) mounted read-only.
mkdir -p "$tmp/d/sub" "$tmp/run"
for i in $(seq 1 40); do echo "file $i" >"$tmp/d/file$i.txt"; done
drives=(--mount C:=none --mount Z:=none --mount "D:=$tmp/d" --mount "Y:=$build,ro")

# [SECTION] Directory reading

dir_figures() {
  local fs
  for fs in /tmp /dev/shm; do
    [ -d "$fs" ] && [ -w "$fs" ] || continue
    echo "== ReadDirectory on $fs ($(df -T "$fs" | awk 'NR == 2 { print $2 }'))"
    FDIALOG_BENCH_DIR=$fs "$build/bench/bench_dirread" --benchmark_repetitions=7 \
        --benchmark_enable_random_interleaving=true --benchmark_min_time=0.1 \
        --benchmark_format=json 2>/dev/null >"$tmp/dir.json"
    python3 - "$tmp/dir.json" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
med = {}
for r in runs:
    if r.get("aggregate_name") == "median":
        kind, order, n = r["run_name"].split("/")
        med[(kind, order, int(n))] = r
print("%-8s %6s %10s %10s %10s %7s %7s %10s %10s" % ("order", "count", "bare_us", "read_us", "first_us",
      "ratio", "first", "user_us", "sys_us"))
for order in ("sorted", "reverse", "random", "mixed"):
    for n in (1000, 2000, 4000, 8000, 10000):
        b = med[("BM_BareHost", order, n)]
        r = med[("BM_ReadDirectory", order, n)]
        f = med[("BM_ReadDirectoryFirst", order, n)]
        print("%-8s %6d %10.0f %10.0f %10.0f %6.2fx %6.2fx %10.0f %10.0f" % (order, n, b["cpu_time"], r["cpu_time"],
              f["cpu_time"], r["cpu_time"] / b["cpu_time"], f["cpu_time"] / b["cpu_time"], r["user_us"], r["sys_us"]))
print("growth, cost per entry against 1k (linear = 1.00): the bare host work, the repeated read, its")
print("user-space part (our own work) and the first read:")
for order in ("sorted", "reverse", "random", "mixed"):
    base = med[("BM_ReadDirectory", order, 1000)]["cpu_time"] / 1000
    first = med[("BM_ReadDirectoryFirst", order, 1000)]["cpu_time"] / 1000
    ubase = med[("BM_ReadDirectory", order, 1000)]["user_us"] / 1000
    bbase = med[("BM_BareHost", order, 1000)]["cpu_time"] / 1000
    print("  %-8s bare %s" % (order, " ".join("%dk %.2f" % (n // 1000, med[("BM_BareHost", order, n)]["cpu_time"] / n / bbase) for n in (1000, 2000, 4000, 8000))))
    print("  %-8s read %s   user %s   first read %s" % ("",
          " ".join("%dk %.2f" % (n // 1000, med[("BM_ReadDirectory", order, n)]["cpu_time"] / n / base) for n in (1000, 2000, 4000, 8000)),
          " ".join("%dk %.2f" % (n // 1000, med[("BM_ReadDirectory", order, n)]["user_us"] / n / ubase) for n in (1000, 2000, 4000, 8000)),
          " ".join("%dk %.2f" % (n // 1000, med[("BM_ReadDirectoryFirst", order, n)]["cpu_time"] / n / first) for n in (1000, 2000, 4000, 8000))))
PY
  done
}

# [SECTION] Headless runs

# timed_run NAME SCRIPT-LINES...: one headless run under /usr/bin/time;
# prints "elapsed user sys maxrss_kib".
timed_run() {
  local name=$1; shift
  printf '%s\n' "$@" >"$tmp/run/$name.txt"
  (cd "$tmp/run" && /usr/bin/time -f '%e %U %S %M' -o "$tmp/run/$name.time" \
      "$fdialog" --headless --script "$tmp/run/$name.txt" "${drives[@]}" >/dev/null 2>&1) || true
  cat "$tmp/run/$name.time"
}

# first_frame [SETTINGS...]: milliseconds from the start of the process to
# the view its script saves at the first frame of the dialog (frame 0 is the
# black screen before the program draws), and to the end of the whole run
# (Alt+C half a second later); medians of seven runs, with peak memory.
first_frame() {
  local i out firsts=() totals=() rss=()
  printf '%s\n' "wait 1" "view $tmp/run/first.png" "wait 35" "key alt+c" "wait 35" >"$tmp/run/first.txt"
  for i in 1 2 3 4 5 6 7; do
    out=$(cd "$tmp/run" && "$build/bench/bench_firstframe" "$tmp/run/first.png" -- "$fdialog" "$@" \
        --script "$tmp/run/first.txt" "${drives[@]}" </dev/null 2>/dev/null) || { echo "run failed"; return; }
    firsts+=("$(echo "$out" | awk '{ print $2 }')")
    totals+=("$(echo "$out" | awk '{ print $4 }')")
    rss+=("$(echo "$out" | awk '{ print $6 }')")
  done
  echo "first frame $(printf '%s\n' "${firsts[@]}" | median) ms (runs: ${firsts[*]});" \
       "whole run of 36 frames $(printf '%s\n' "${totals[@]}" | median) ms; peak RSS $(printf '%s\n' "${rss[@]}" | median) KiB"
  local t0=$EPOCHREALTIME
  for i in 1 2 3 4 5 6 7 8 9 10; do "$fdialog" --help >/dev/null; done
  echo "  (for comparison, fdialog --help, which loads the program and its libraries and stops:" \
       "$(awk -v a="$t0" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", (b - a) * 100 }') ms)"
}

headless_figures() {
  echo "== Headless"
  echo "start-up: $(first_frame --headless)"
  local frames=7000000 t
  t=$(timed_run idle "wait $frames" "key alt+c" "wait 5")
  echo "idle frames (prompt focused, caret blinking): $frames frames in $(echo "$t" | awk '{ print $1 }') s:" \
       "$(echo "$t" | awk -v f=$frames '{ printf "%.0f frames/s, user %s s, sys %s s, peak RSS %d KiB", f / ($1 > 0 ? $1 : 0.01), $2, $3, $4 }')"
  # Busy: the button held on the list and the pointer moving a row every frame,
  # so every frame highlights another row and redraws the panel.
  local lines=("wait 3" "move 120 24" "down left") y
  for i in $(seq 1 5000); do
    for y in 24 31 38 45 52 59 66; do lines+=("move 120 $y" "wait 1"); done
  done
  lines+=("up left" "wait 3" "key alt+c" "wait 5")
  t=$(timed_run busy "${lines[@]}")
  echo "busy frames (drag over the list): 35000 frames in $(echo "$t" | awk '{ print $1 }') s:" \
       "$(echo "$t" | awk '{ printf "%.0f frames/s, user %s s, sys %s s, peak RSS %d KiB", 35000 / ($1 > 0 ? $1 : 0.01), $2, $3, $4 }')"
}

# [SECTION] The window under Xvfb

start_x() {
  command -v Xvfb >/dev/null || return 1
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$tmp/display" 2>/dev/null &
  xpid=$!
  for _ in $(seq 100); do grep -q . "$tmp/display" 2>/dev/null && break; sleep 0.1; done
  grep -q . "$tmp/display" || return 1
  export DISPLAY=":$(head -n1 "$tmp/display")"
  unset WAYLAND_DISPLAY SDL_VIDEODRIVER
}

# Processor time (user + system) of a process so far, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# idle_cpu LABEL [click]: the dialog in the window (after a click on its
# first file, with click), left alone for 10 s after a 2 s settling time; its
# processor time and Xvfb's, and its peak memory.
idle_cpu() {
  local label=$1 click=${2:-}
  (cd "$tmp/run" && exec /usr/bin/time -f '%M' -o "$tmp/run/window.rss" "$fdialog" "${drives[@]}" \
      </dev/null >/dev/null 2>&1) &
  local tpid=$!
  local wid
  wid=$(timeout 15 xdotool search --sync --onlyvisible --name '^fdialog$' | head -n1)
  fpid=$(pgrep -P "$tpid" -x fdialog || true)
  [ -n "$fpid" ] || { echo "no fdialog process"; return; }
  if [ -n "$click" ]; then   # screen pixel 120,31 of the 960 x 720 window
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    xdotool mousemove --sync $((X + 361)) $((Y + 113)) sleep 0.3 click 1
  fi
  xdotool mousemove 1270 1010   # the pointer leaves the window
  sleep 2
  local hz a b xa xb
  hz=$(getconf CLK_TCK)
  a=$(cpu_ticks "$fpid"); xa=$(cpu_ticks "$xpid")
  sleep 10
  b=$(cpu_ticks "$fpid"); xb=$(cpu_ticks "$xpid")
  kill "$fpid"; wait "$tpid" 2>/dev/null || true; fpid=
  awk -v a="$a" -v b="$b" -v xa="$xa" -v xb="$xb" -v hz="$hz" -v l="$label" -v rss="$(tail -n1 "$tmp/run/window.rss" 2>/dev/null)" \
    'BEGIN { printf "idle 10 s, %s: fdialog %.2f %% of one core, Xvfb %.2f %%; peak RSS %s KiB\n", l, (b - a) * 100 / hz / 10, (xb - xa) * 100 / hz / 10, rss }'
}

window_figures() {
  echo "== Window (Xvfb 1280x1024x24, scale 3)"
  if ! start_x; then echo "no X server can be started here: window figures left out"; return; fi
  echo "start-up: $(first_frame)"
  idle_cpu "the prompt focused (caret blinking)"
  # A click on the first file takes the focus from the prompt: nothing moves.
  idle_cpu "a file clicked (nothing moves)" click
}

# [SECTION] Fresh processes

# FDIALOG_BENCH_REPS=N sets the number of runs of each listing (default 21).
fresh_figures() {
  python3 "$src/bench/fresh.py" --build "$build" --tmp "$tmp/fresh" ${FDIALOG_BENCH_REPS:+--reps "$FDIALOG_BENCH_REPS"}
}

echo "fdialog figures, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) processors," \
     "$(lscpu | sed -n 's/^Model name: *//p'), load $(cut -d' ' -f1-3 /proc/loadavg)"
for p in $parts; do "${p}_figures"; done
