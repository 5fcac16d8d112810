# The window as another application's dialog, under a private Xvfb: one
# fdialog window stands for the application (--window-title names it); a
# second, started with --parent-window x11:XID of the first, must carry
# WM_TRANSIENT_FOR naming it, and its own --window-title. A parent that
# does not exist, or a handle that does not parse, is ignored with a line
# on standard error: the dialog runs all the same and Cancel ends it.
# Skipped only where no X server can be started.
# Usage: bash window_parent.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)

. "$(dirname "${BASH_SOURCE[0]}")/xvfb.bash"
for tool in xdotool xprop; do
  command -v $tool >/dev/null || { echo "needs $tool (tools/dev test installs it)"; exit 1; }
done

tmp=$(mktemp -d "${TMPDIR:-/tmp}/fdlg-parent-XXXXXX")
xpid= ppid_= cpid=
cleanup() {
  [ -n "$cpid" ] && kill "$cpid" 2>/dev/null
  [ -n "$ppid_" ] && kill "$ppid_" 2>/dev/null
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null && wait "$xpid" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

start_xvfb 1280x1024x24

mkdir -p "$tmp/d" "$tmp/run"
fail() {
  echo "FAIL: $*"
  echo "--- child's stderr:"; cat "$tmp/err" 2>/dev/null || true
  exit 1
}

# dialog NAME SCRIPT-LINE SETTINGS...: fdialog in its window, in the
# background, with only drive D: (and its own directory for the font).
dialog() {
  local name=$1 line=$2; shift 2
  printf '%s\n' "$line" 'key alt+c' 'wait 5' >"$tmp/run/$name.script"
  (cd "$tmp/run" && exec timeout 60 "$build/fdialog" --mount C:=none --mount Z:=none --mount "D:=$tmp/d" \
      --mount "Y:=$build,ro" --script "$tmp/run/$name.script" --print "$@" </dev/null >"$tmp/out" 2>"$tmp/err") &
}
# The window called exactly TITLE, in decimal; fails when none appears.
window_called() {
  timeout 15 xdotool search --sync --onlyvisible --name "^$1\$" | head -n1
}
# ends: the child ends by its script's Cancel with exit code 1, nothing printed.
ends() {
  local rc=0
  wait "$cpid" || rc=$?
  cpid=
  [ "$rc" = 1 ] || fail "$1: exit code $rc"
  [ ! -s "$tmp/out" ] || fail "$1: printed $(cat "$tmp/out")"
}

# [SECTION] The application's window and its dialog

dialog parent "wait 7000" --window-title "Some Editor"
ppid_=$!
parent=$(window_called "Some Editor") || fail "no window called Some Editor: --window-title"
hex=$(printf '%x' "$parent")

dialog child "wait 350" --save --window-title "Save notes" --parent-window "x11:$hex"
cpid=$!
child=$(window_called "Save notes") || fail "no window called Save notes"
prop=$(xprop -id "$child" WM_TRANSIENT_FOR)
case "$prop" in
  *"window id # 0x$hex") ;;
  *) fail "the dialog is not transient for x11:$hex: $prop" ;;
esac
ends "the dialog of a parent"

# [SECTION] Parents that cannot be had

dialog gone "wait 140" --window-title "No parent" --parent-window x11:7ffffff0
cpid=$!
child=$(window_called "No parent") || fail "a parent that does not exist stopped the dialog"
prop=$(xprop -id "$child" WM_TRANSIENT_FOR)
case "$prop" in
  *"0x7ffffff0"*) fail "transient for a window that does not exist: $prop" ;;
esac
ends "a parent that does not exist"
grep -q "x11:7ffffff0 does not exist; ignored" "$tmp/err" || fail "no note of the missing parent"

dialog odd "wait 140" --window-title "Odd handle" --parent-window "wayland:abc"
cpid=$!
window_called "Odd handle" >/dev/null || fail "a handle of another display stopped the dialog"
ends "a handle of another display"
grep -q 'is not x11:XID' "$tmp/err" || fail "no note of the odd handle"

kill "$ppid_" 2>/dev/null || true
wait "$ppid_" 2>/dev/null || true
ppid_=
echo "parent ok"
