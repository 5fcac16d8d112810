# The start the portal back end's whole-program scripts share, sourced
# right after `set -euo pipefail` with the script's name and its arguments:
#   . "$(dirname "${BASH_SOURCE[0]}")/portal.bash" NAME "$@"
# The script runs again inside a private session bus (dbus-run-session),
# with its own Xvfb display, a home, configuration and state directories
# under a scratch directory, and build/fdialog-portal serving the bus. It
# sets build, src, tmp, home, log (the back end's journal); gives fail,
# waitfor, the window helpers and the skips, and `needs`, which fails the
# test when fdialog lacks a setting the back end passes. Exit 77 is CTest's
# skip.
build=$(cd "$2" && pwd)
src=$(cd "$3" && pwd)
name=$1
skip() { echo "SKIP: $*"; exit 77; }
. "$(dirname "${BASH_SOURCE[0]}")/xvfb.bash"

[ -x "$build/fdialog-portal" ] || skip "no $build/fdialog-portal (libsystemd-dev was not found when it was built)"
for tool in dbus-run-session gdbus Xvfb xdotool xprop; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (tools/dev test installs it)"
done
if [ -z "${FDLG_PORTAL_BUS:-}" ]; then
  # No bus of the user's, ever: the script again, on a bus of its own.
  unset DBUS_SESSION_BUS_ADDRESS
  exec env FDLG_PORTAL_BUS=1 dbus-run-session -- bash "${BASH_SOURCE[1]}" "$2" "$3" 2> >(grep -v 'Failed to set fd limit' >&2)
fi

tmp=$(mktemp -d "${TMPDIR:-/tmp}/fdlg-$name-XXXXXX")
xpid= bpid=
cleanup() {
  [ -n "${FDIALOG_KEEP:-}" ] && cp "$tmp"/*.xwd "$tmp"/*.log "$FDIALOG_KEEP"/ 2>/dev/null
  [ -n "$bpid" ] && kill "$bpid" 2>/dev/null && wait "$bpid" 2>/dev/null
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null && wait "$xpid" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  echo "--- the back end's journal:"; tail -n 40 "$log" 2>/dev/null || true
  exit 1
}
# waitfor SECONDS CONDITION...: polls every 50 ms until CONDITION holds
waitfor() {
  local n=$(( $1 * 20 )); shift
  for _ in $(seq "$n"); do "$@" && return 0; sleep 0.05; done
  return 1
}

# needs SETTING... CASE: true when this build's fdialog has every setting
# the case passes to it; a setting it lacks fails the test (the back end
# relies on each).
needs() {
  local what=${*: -1} missing=()
  for s in "${@:1:$#-1}"; do
    grep -q -- "$s" "$tmp/help" || missing+=("$s")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "FAIL: fdialog lacks ${missing[*]}, which the back end passes: $what" >&2
  exit 1
}
# Ends the script: every case passed.
finish() {
  echo "$name ok"
  exit 0
}

# [SECTION] The display, the home and the back end

start_xvfb 1920x1200x24
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" XDG_STATE_HOME="$tmp/state" XDG_RUNTIME_DIR="$tmp/run"
export XDG_CACHE_HOME="$tmp/cache" XDG_DATA_HOME="$tmp/data" NO_AT_BRIDGE=1 LC_ALL=C
mkdir -p "$HOME" "$XDG_CONFIG_HOME/fdialog" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
home=$HOME
python=
for p in python3 /usr/bin/python3; do
  if "$p" -c 'import gi; gi.require_version("Gtk", "3.0"); from gi.repository import Gtk' 2>/dev/null; then
    python=$(command -v "$p")
    break
  fi
done
[ -n "$python" ] || skip "no python3 with GTK 3 here (python3-gi, gir1.2-gtk-3.0: tools/dev test installs them)"
"$build/fdialog" --help >"$tmp/help" 2>&1 || true

log="$tmp/backend.log"
has_name() {
  gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.NameHasOwner "$1" 2>/dev/null | grep -q true
}
start_backend() {
  "$build/fdialog-portal" 2>>"$log" &
  bpid=$!
  waitfor 20 has_name org.freedesktop.impl.portal.desktop.fdialog || fail "the back end took no bus name"
}

# [SECTION] The dialog's windows

# windows NAME: the visible windows called NAME, one id a line.
windows() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null || true; }
# await_window NAME [COUNT]: waits until COUNT (default 1) windows are
# called NAME; sets wid to the newest and X Y WIDTH HEIGHT to its place.
await_window() {
  local want=${2:-1}
  waitfor 30 bash -c "[ \$(xdotool search --onlyvisible --name '^$1\$' 2>/dev/null | wc -l) -ge $want ]" ||
    fail "no $want window(s) called '$1'; there are: $(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | tr '\n' ',')"
  wid=$(windows "$1" | tail -n1)
  sleep 0.5   # the first frames
  eval "$(xdotool getwindowgeometry --shell "$wid")"
}
# at PX PY: the root point at the centre of screen pixel PX,PY of the
# window (its 4:3 picture centred in it)
at() {
  local pw=$WIDTH ph=$(( WIDTH * 3 / 4 ))
  if [ "$ph" -gt "$HEIGHT" ]; then ph=$HEIGHT; pw=$(( HEIGHT * 4 / 3 )); fi
  echo "$(( X + (WIDTH - pw) / 2 + (2 * $1 + 1) * pw / 640 )) $(( Y + (HEIGHT - ph) / 2 + (2 * $2 + 1) * ph / 400 ))"
}
# The list's rows are 7 pixels apart from y 24; the directories come first.
row() { echo "120 $(( 24 + 7 * ($1 - 1) ))"; }
# pick N: a double click on row N of the newest window.
pick() { xdotool mousemove $(at $(row "$1")) sleep 0.3 click --repeat 2 --delay 100 1; }
# keys KEY...: the keys to the newest window (the pointer over it gives it the keyboard).
keys() { xdotool mousemove $(at 250 185) sleep 0.3 key --delay 80 "$@"; }
# shot FILE: the newest window's picture, kept with FDIALOG_KEEP.
shot() { xwd -silent -id "$wid" >"$tmp/$1.xwd" 2>/dev/null || true; }
