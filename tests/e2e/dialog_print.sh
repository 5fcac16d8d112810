# fdialog as a file picker in a shell script: with --print standard output
# carries the chosen file's host path alone (every other line goes to
# standard error), and the exit code tells a pick (0) from nothing chosen
# (1) and from a failure (255). A link out of the drive and a path holding a
# control character are refused; --print0 writes any path, NUL-terminated.
# Only temporary trees are mounted as C:, the default Z: is removed.
# Usage: bash dialog_print.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/common.bash" print "$@"
mkdir -p "$tmp/c/SUB" "$tmp/run" "$tmp/links/c" "$tmp/names/c"
echo hello >"$tmp/c/SUB/PICK.ME"
echo secret >"$tmp/links/secret"
ln -s ../secret "$tmp/links/c/out.txt"        # leads out of C:
echo inside >"$tmp/links/c/real.txt"
ln -s real.txt "$tmp/links/c/same.txt"        # stays inside: followed
printf 'one\n' >"$tmp/names/c/trail"
printf 'two\n' >"$tmp/names/c/trail"$'\n'     # $(...) would make it "trail"
printf 'esc\n' >"$tmp/names/c/x"$'\e'"[2J"    # an escape sequence in the name

# pick C-DIR ARGS -- SCRIPT-LINES...: runs the dialog on C-DIR; sets rc,
# leaves standard output in $tmp/out and standard error in $tmp/err.
pick() {
  local c=$1; shift
  local args=()
  while [ "$1" != -- ]; do args+=("$1"); shift; done
  shift
  printf '%s\n' "wait 3" "$@" "wait 5" >"$tmp/run/script"   # start-up frames; the last key fires
  set +e
  (cd "$tmp/run" && "$build/fdialog" --headless --script "$tmp/run/script" "${args[@]}" \
      --mount "C:=$c" --mount Z:=none --mount "Y:=$build,ro") >"$tmp/out" 2>"$tmp/err"
  rc=$?
  set -e
}
expect() {   # expect RC STDOUT WHAT: the last run's exit code and exact output
  [ "$rc" = "$1" ] || fail "$3: exit $rc, not $1; stderr: $(cat "$tmp/err")"
  [ "$(cat "$tmp/out"; echo .)" = "$2." ] || fail "$3: printed '$(cat -A "$tmp/out")'"
}
said() {     # said TEXT WHAT: standard error holds TEXT
  grep -qF -- "$1" "$tmp/err" || fail "$2: stderr lacks '$1': $(cat -A "$tmp/err")"
}
row() { echo "dblclick 120 $((17 + 7 * $1))"; }   # a double click on list row N

# A pick: enter SUB with a click on its row, then double-click the file.
# The option line and everything else but the path goes to standard error,
# so $(...) holds exactly one line.
pick "$tmp/c" --print /VGA -- "click 120 24" "wait 30" "$(row 2)"
expect 0 "$tmp/c/SUB/PICK.ME"$'\n' "pick"
said "VGA detection overrid." "pick"
chosen=$(cd "$tmp/run" && "$build/fdialog" --headless --script "$tmp/run/script" --print /VGA /S3 \
    --mount "C:=$tmp/c" --mount Z:=none --mount "Y:=$build,ro" 2>/dev/null)
[ "$chosen" = "$tmp/c/SUB/PICK.ME" ] || fail "\$(...) held '$chosen'"
[ "$(cat "$chosen")" = hello ]

# Without --print the console stays on standard output and the code is 0.
pick "$tmp/c" /VGA -- "click 120 24" "wait 30" "$(row 2)"
expect 0 $'VGA detection overrid.\n' "pick without --print"

# Cancel with Alt+C and with the Cancel button: nothing printed, exit code 1.
pick "$tmp/c" --print -- "wait 2" "key alt+c"
expect 1 "" "alt+c"
[ ! -s "$tmp/err" ] || fail "a cancel said: $(cat "$tmp/err")"
pick "$tmp/c" --print0 -- "wait 2" "click 79 74"
expect 1 "" "cancel button"

# An accepted name that is no existing file: a note, exit code 1.
pick "$tmp/c" --print -- "wait 2" "key end" "key backspace" "key backspace" "key backspace" \
    "type NOPE.TXT" "key alt+o"
expect 1 "" "no such file"
said '"NOPE.TXT" names no existing file' "no such file"

# Links: one into the drive is printed as chosen; one out of it is refused.
# Rows: OUT.TXT, REAL.TXT, SAME.TXT.
pick "$tmp/links/c" --print -- "$(row 3)"
expect 0 "$tmp/links/c/same.txt"$'\n' "a link inside the drive"
for form in --print --print0; do
  pick "$tmp/links/c" "$form" -- "$(row 1)"
  expect 1 "" "a link out of the drive ($form)"
  said "leads out of its drive" "a link out of the drive ($form)"
done

# Control characters. Rows: TRAIL, TRAIL~1 (trail + LF), then the name with ESC.
pick "$tmp/names/c" --print -- "$(row 1)"
expect 0 "$tmp/names/c/trail"$'\n' "trail"
pick "$tmp/names/c" --print -- "$(row 2)"
expect 1 "" "trail + LF"
said "$tmp/names/c/trail\\x0a\"" "trail + LF"
said "--print0" "trail + LF"
pick "$tmp/names/c" --print -- "$(row 3)"
expect 1 "" "escape in the name"
said "$tmp/names/c/x\\x1b[2J\"" "escape in the name"
! grep -q $'\e' "$tmp/err" || fail "an escape reached standard error raw"
pick "$tmp/names/c" --print0 -- "$(row 2)"
[ "$rc" = 0 ] || fail "--print0 trail + LF: exit $rc"
printf '%s\n\0' "$tmp/names/c/trail" | cmp -s - "$tmp/out" || fail "--print0 wrote '$(cat -A "$tmp/out")'"
IFS= read -r -d '' got <"$tmp/out"
[ "$(cat "$got")" = two ] || fail "--print0's path does not name trail + LF"

# Failures are told apart from a cancel: 255 with --print, 1 without; the
# reports go to standard error. A missing font, then a broken one.
mkdir -p "$tmp/bin"
cp "$build/fdialog" "$tmp/bin/fdialog"
nofont() {   # nofont ARGS...: the copy without a font beside it
  printf 'wait 3\nkey alt+c\nwait 5\n' >"$tmp/run/script"
  set +e
  (cd "$tmp/run" && "$tmp/bin/fdialog" --headless --script "$tmp/run/script" "$@" \
      --mount "C:=$tmp/bin" --mount Z:=none) >"$tmp/out" 2>"$tmp/err"
  rc=$?
  set -e
}
nofont --print /CPU
expect 255 "" "missing font"
[ "$(cat "$tmp/err")" = $'CPU detection overrid.\nError: Program file 5x7font.DAT not found.\nProgram Aborted.' ] ||
  fail "missing font said: $(cat "$tmp/err")"
nofont
expect 1 $'Error: Program file 5x7font.DAT not found.\nProgram Aborted.\n' "missing font without --print"
head -c 1119 "$src/data/5x7font.DAT" >"$tmp/bin/5x7font.dat"
nofont --print0
expect 255 "" "short font"
said "Internal Error: Illegal font file. Size mismatch." "short font"

# A run-time error (a SIGTERM while the dialog waits): 255 with --print.
# Without a display the program runs invisibly, in real time.
printf 'wait 2000\n' >"$tmp/run/script"
for form in --print ""; do
  (cd "$tmp/run" && exec env -u DISPLAY -u WAYLAND_DISPLAY "$build/fdialog" --script "$tmp/run/script" \
      $form /VGA --mount "C:=$tmp/c" --mount Z:=none --mount "Y:=$build,ro") >"$tmp/out" 2>"$tmp/err" &
  pid=$!
  for _ in $(seq 100); do grep -q overrid "$tmp/out" "$tmp/err" && break; sleep 0.05; done
  kill -TERM "$pid"
  set +e; wait "$pid"; rc=$?; set -e
  if [ -n "$form" ]; then
    expect 255 "" "SIGTERM with --print"
    said "Runtime error 255 at program termination." "SIGTERM with --print"
  else
    [ "$rc" = 1 ] || fail "SIGTERM without --print: exit $rc"
    grep -q "Runtime error 255" "$tmp/out" || fail "SIGTERM without --print: $(cat "$tmp/out")"
  fi
done

# 2 and 3 stay: a bad setting, and a script that runs out.
pick "$tmp/c" --print --heap 0 -- "wait 1"
expect 2 "" "bad setting"
pick "$tmp/c" --print -- "wait 1"   # no key: the script runs out
expect 3 "" "script ran out"
echo "print ok"
