# The program's start and end as a user meets them: the font found beside
# the program from any current directory, the messages for a missing or
# broken font file, the start-up option lines, a background that follows
# the clock, and the normal end after a cancel.
# Usage: bash startup.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/common.bash" start "$@"

# run DIR EXE [args...]: runs EXE headless from DIR with the script in
# $tmp/script; sets out and rc.
run() {
  local dir=$1 exe=$2; shift 2
  set +e
  out=$(cd "$dir" && "$exe" --headless --script "$tmp/script" "$@" 2>"$tmp/err")
  rc=$?
  set -e
}
mkdir -p "$tmp/elsewhere" "$tmp/bin"
printf 'wait 3\nkey alt+c\nwait 5\n' >"$tmp/script"

# 1. Started from a directory without the font: found beside the program.
run "$tmp/elsewhere" "$build/fdialog"
[ "$rc" = 0 ] || fail "cancel from elsewhere: exit $rc, $(cat "$tmp/err")"
[ -z "$out" ] || fail "unexpected output: $out"

# 2. A copy of the program with no font anywhere it looks (C: is the start
# directory, Z: removed): two lines and exit code 1, before any frame.
cp "$build/fdialog" "$tmp/bin/fdialog"
run "$tmp/elsewhere" "$tmp/bin/fdialog" --mount Z:=none --mount "C:=$tmp"
[ "$rc" = 1 ] || fail "missing font: exit $rc"
[ "$out" = $'Error: Program file 5x7font.DAT not found.\nProgram Aborted.' ] || fail "missing font said: $out"

# 3. A font file of the wrong size beside the copy: the size report, with
# the path the locator found, upper-cased.
head -c 1119 "$src/data/5x7font.DAT" >"$tmp/bin/5x7font.dat"
run "$tmp/elsewhere" "$tmp/bin/fdialog" --mount Z:=none --mount "C:=$tmp"
[ "$rc" = 1 ] || fail "short font: exit $rc"
expected=$'Internal Error: Illegal font file. Size mismatch.\nFilename: C:\\BIN\\5X7FONT.DAT\nFile Size: 1119 bytes (1.1K).\nRequired file Size: 1120 bytes (1.1K).\nProgram terminated.'
[ "$out" = "$expected" ] || fail "short font said: $out"

# 4. The right font beside the copy works the same way.
cp "$src/data/5x7font.DAT" "$tmp/bin/5x7font.dat"
run "$tmp/elsewhere" "$tmp/bin/fdialog" --mount Z:=none --mount "C:=$tmp"
[ "$rc" = 0 ] || fail "font beside the copy: exit $rc, $(cat "$tmp/err")"

# 5. Options in any case and order: their lines in the order of the passes.
run "$tmp/elsewhere" "$build/fdialog" /s3 README /Cpu /SYSFONTS /vga
[ "$rc" = 0 ] || fail "options: exit $rc"
[ "$out" = $'Finding System Font Pointers overrid.\nVGA detection overrid.\nCPU detection overrid.\nS3 detection overrid.' ] ||
  fail "options said: $out"

# 6. The background follows the clock: the same time twice gives the same
# picture, another time another one.
shot() {   # shot TIME FILE
  printf 'clock %s\nwait 2\nshot %s\nkey alt+c\nwait 5\n' "$1" "$2" >"$tmp/script"
  run "$tmp/elsewhere" "$build/fdialog" --mount "C:=.$figures"
  [ "$rc" = 0 ] || fail "shot at $1: exit $rc, $(cat "$tmp/err")"
}
shot 10:00:00 "$tmp/a.png"
shot 10:00:00 "$tmp/b.png"
shot 10:00:01 "$tmp/c.png"
cmp -s "$tmp/a.png" "$tmp/b.png" || fail "same clock, different background"
cmp -s "$tmp/a.png" "$tmp/c.png" && fail "a second later, the same background"
echo "startup ok"
