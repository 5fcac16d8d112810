# The real window under a private Xvfb, used as a person uses it: xdotool
# moves the pointer, clicks a file, renames another (Alt+R, a click, a new
# name, Enter) and accepts the clicked one with Alt+O; a second run types
# characters whose codes are control keys into the delete prompt (nothing
# happens) and ends with a double click on a file; on a longer list the wheel (buttons 4 and 5),
# PgDn and Ctrl+End scroll before a double click. The files on disk and the --print results must
# follow. While the picture is still, a dump of the window scaled back to
# 320 x 200 must equal the view the same run saved; with --aspect square
# every window pixel must be its screen pixel of the view. The window's
# title is the name of the program that opened it (fdialog, guidemo).
# Skipped only where no X server can be started.
# Usage: bash window_dialog.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
# xdotool type decodes its argument by the locale: a UTF-8 one, whatever
# the caller's (C.UTF-8 is part of every glibc).
export LC_ALL=C.UTF-8
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)

. "$(dirname "${BASH_SOURCE[0]}")/xvfb.bash"
for tool in xdotool xwd python3; do
  command -v $tool >/dev/null || { echo "needs $tool (tools/dev test installs it)"; exit 1; }
done

tmp=$(mktemp -d "${TMPDIR:-/tmp}/fdlg-window-XXXXXX")
xpid= fpid=
cleanup() {   # FDIALOG_KEEP=DIR keeps the pictures to look at
  [ -n "${FDIALOG_KEEP:-}" ] && cp "$tmp"/*.png "$FDIALOG_KEEP"/ 2>/dev/null
  [ -n "$fpid" ] && kill "$fpid" 2>/dev/null
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null && wait "$xpid" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

# [SECTION] The X server, on a display number it picks itself

start_xvfb 1280x1024x24

# [SECTION] The drive and the program

d="$tmp/d"
mkdir -p "$d/sub" "$tmp/run"
for n in alpha.txt beta.txt gamma.doc notes.txt; do echo "$n" >"$d/$n"; done

fail() {
  echo "FAIL: $*"
  echo "--- fdialog stderr:"; cat "$tmp/err" 2>/dev/null || true
  exit 1
}
# waitfor SECONDS CONDITION...: polls every 50 ms until CONDITION holds
waitfor() {
  local n=$(( $1 * 20 )); shift
  for _ in $(seq "$n"); do "$@" && return 0; sleep 0.05; done
  return 1
}

# start_dialog SCRIPT-LINES...: fdialog in its window with only drive D: (and
# its own directory, read-only, for the font); waits for the window and sets
# wid, X, Y, WIDTH, HEIGHT. $settings holds more settings, $size the
# window's size (default 960x720).
settings=() size=960x720
start_dialog() {
  printf '%s\n' "$@" >"$tmp/run/script"
  (cd "$tmp/run" && exec timeout 60 "$build/fdialog" --mount C:=none --mount Z:=none --mount "D:=$d" \
      --mount "Y:=$build,ro" --script "$tmp/run/script" --print "${settings[@]}" </dev/null >"$tmp/out" 2>"$tmp/err") &
  fpid=$!
  wid=$(timeout 15 xdotool search --sync --onlyvisible --name '^fdialog$' | head -n1) ||
    fail "the window did not appear"
  eval "$(xdotool getwindowgeometry --shell "$wid")"   # X Y WIDTH HEIGHT
  [ "${WIDTH}x$HEIGHT" = "$size" ] || fail "window is ${WIDTH}x$HEIGHT, not $size"
}

# end_dialog PATH: the dialog ends with exit code 0 and prints PATH.
end_dialog() {
  waitfor 10 bash -c "! kill -0 $fpid 2>/dev/null" || fail "the dialog did not end"
  local rc=0
  wait "$fpid" || rc=$?
  fpid=
  [ "$rc" = 0 ] || fail "exit code $rc"
  [ "$(cat "$tmp/out")" = "$1" ] || fail "printed '$(cat "$tmp/out")', not $1"
}

# at PX PY: the root point at the centre of screen pixel PX,PY (4:3 picture, centred)
at() {
  local pw=$WIDTH ph=$(( WIDTH * 3 / 4 ))
  if [ "$ph" -gt "$HEIGHT" ]; then ph=$HEIGHT; pw=$(( HEIGHT * 4 / 3 )); fi
  echo "$(( X + (WIDTH - pw) / 2 + (2 * $1 + 1) * pw / 640 )) $(( Y + (HEIGHT - ph) / 2 + (2 * $2 + 1) * ph / 400 ))"
}
# The list's rows are 7 pixels apart; row 1 (\SUB) is at y 24, then the files in order.
row() { echo "120 $(( 24 + 7 * ($1 - 1) ))"; }

# [SECTION] A click on a file, then the still picture against the view

# The script saves views of the still picture after six and seven seconds.
start_dialog "wait 420" "view $tmp/still1.png" "wait 70" "view $tmp/still2.png"
xdotool mousemove $(at $(row 3)) sleep 0.3 click 1   # Beta.txt: its name goes into the prompt
xdotool mousemove $(at 250 185)                     # rest the pointer on the panel
waitfor 20 test -s "$tmp/still2.png" || fail "the script's views were not saved"
sleep 0.2
xwd -silent -id "$wid" >"$tmp/window.xwd"
cmp -s "$tmp/still1.png" "$tmp/still2.png" || fail "the picture was not still between the two views"
python3 "$src/tests/e2e/window_compare.py" "$tmp/window.xwd" "$tmp/still2.png" "$tmp/window.png" ||
  fail "the window does not show the view"

# [SECTION] Rename: Alt+R, a click on Alpha.txt, a new name, Enter

xdotool key alt+r sleep 0.3 mousemove $(at $(row 2)) sleep 0.3 click 1
sleep 0.5
# The prompt holds "Alpha.txt" with the caret at its start.
xdotool key --delay 40 Delete Delete Delete Delete Delete Delete Delete Delete Delete
xdotool type --delay 40 renamed.txt
xdotool key Return
waitfor 10 test -f "$d/renamed.txt" || fail "alpha.txt was not renamed; the drive holds: $(ls "$d")"
[ ! -e "$d/alpha.txt" ] || fail "alpha.txt is still there"
[ "$(cat "$d/renamed.txt")" = alpha.txt ] || fail "renamed.txt does not hold alpha.txt's text"

# Alt+O (Open) accepts the prompt, which still holds the clicked Beta.txt.
sleep 0.5
xdotool key alt+o
end_dialog "$d/beta.txt"

# [SECTION] Typed text in the delete prompt is never Enter, then a double click on Gamma.doc

# The list reads \SUB, Beta.txt, Gamma.doc, Notes.txt, Renamed.txt. Alt+D and
# a click on Notes.txt open the delete prompt; the glyph of code 13 typed
# there is no key (it would be Enter and delete the file). Esc twice closes it.
start_dialog
sleep 0.5
xdotool key alt+d sleep 0.3 mousemove $(at $(row 4)) sleep 0.3 click 1
sleep 0.5
xdotool type --delay 40 '♪◘←'
sleep 1
[ -e "$d/notes.txt" ] || fail "typing ♪ in the delete prompt deleted notes.txt"
xdotool key --delay 100 Escape Escape
sleep 0.5
xdotool mousemove $(at $(row 3)) sleep 0.3 click --repeat 2 --delay 100 1
end_dialog "$d/gamma.doc"
[ "$(ls "$d" | tr '\n' ' ')" = "beta.txt gamma.doc notes.txt renamed.txt sub " ] || fail "the drive holds: $(ls "$d")"

# [SECTION] The wheel and the page keys on a long list

# With F00.TXT .. F79.TXT the list reads \SUB, Beta.txt, F00.txt .. F79.txt,
# Gamma.doc, Notes.txt, Renamed.txt: 85 entries, 23 rows. Two notches
# towards the user over the list (button 5) scroll 6 entries, PgDn 22 more,
# a notch away (button 4) 3 back: row 1 is entry 26, F23.txt.
for i in $(seq -w 0 79); do echo "f$i" >"$d/f$i.txt"; done
start_dialog
sleep 0.5
xdotool mousemove $(at $(row 10)) sleep 0.3 click 5 sleep 0.2 click 5 sleep 0.3 key Next sleep 0.3 click 4
sleep 0.5
xdotool mousemove $(at $(row 1)) sleep 0.3 click --repeat 2 --delay 100 1
end_dialog "$d/f23.txt"
# Ctrl+End shows the last page: row 23 is Renamed.txt.
start_dialog
sleep 0.5
xdotool key ctrl+End
sleep 0.5
xdotool mousemove $(at $(row 23)) sleep 0.3 click --repeat 2 --delay 100 1
end_dialog "$d/renamed.txt"

# [SECTION] Square pixels: every window pixel against the view

# --aspect square at scale 2: a 640 x 400 window, each screen pixel a 2 x 2
# block. A click on a file takes the focus from the prompt (no caret
# blinks); the pointer then rests over the list, part of the picture.
settings=(--aspect square --scale 2) size=640x400
start_dialog "wait 210" "view $tmp/square1.png" "wait 70" "view $tmp/square2.png" "wait 35" "key alt+c" "wait 5"
xdotool mousemove $(( X + 2 * 120 + 1 )) $(( Y + 2 * $(row 3 | cut -d' ' -f2) + 1 )) sleep 0.3 click 1
xdotool mousemove $(( X + 2 * 150 + 1 )) $(( Y + 2 * 60 + 1 ))
waitfor 20 test -s "$tmp/square2.png" || fail "the square run's views were not saved"
xwd -silent -id "$wid" >"$tmp/square.xwd"
cmp -s "$tmp/square1.png" "$tmp/square2.png" || fail "the square picture was not still between the two views"
python3 "$src/tests/e2e/window_compare.py" --square "$tmp/square.xwd" "$tmp/square2.png" ||
  fail "the square window does not show the view pixel for pixel"
waitfor 10 bash -c "! kill -0 $fpid 2>/dev/null" || fail "the square dialog did not end"
wait "$fpid" || true
fpid=

# [SECTION] The title names the program

if [ -x "$build/guidemo" ]; then
  (cd "$tmp/run" && exec timeout 30 "$build/guidemo" --mount C:=none --mount Z:=none \
      --mount "Y:=$build,ro" </dev/null >/dev/null 2>"$tmp/err") &
  fpid=$!
  timeout 15 xdotool search --sync --onlyvisible --name '^guidemo$' >/dev/null ||
    fail "no window called guidemo: $(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null)"
  kill "$fpid" 2>/dev/null
  wait "$fpid" 2>/dev/null || true
  fpid=
fi
echo "window ok"
