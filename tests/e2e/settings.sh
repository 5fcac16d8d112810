# The settings a user can get wrong, and the ones a calling script relies
# on, with the real program on temporary trees: a start directory that is
# gone, relative and missing mounts, removable drives, --start, --title,
# --pattern, the least heap, -h and --version.
# Usage: bash settings.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/common.bash" settings "$@"

# run DIR [settings...]: runs the program headless from DIR with the script
# in $tmp/script, Y: the program's directory for the font; sets out, err, rc.
run() {
  local dir=$1; shift
  set +e
  out=$(cd "$dir" && "$build/fdialog" --headless --script "$tmp/script" --mount "Y:=$build,ro" "$@" \
        2>"$tmp/err" </dev/null)
  rc=$?
  set -e
  err=$(cat "$tmp/err")
}
script() { printf '%s\n' "wait 3" "$@" "wait 5" >"$tmp/script"; }
expect_refused() {   # expect_refused WHAT PIECE: exit code 2, PIECE on stderr, nothing on stdout
  [ "$rc" = 2 ] || fail "$1: exit $rc, $err"
  [[ "$err" == *"$2"* ]] || fail "$1 said: $err"
  [ -z "$out" ] || fail "$1 printed: $out"
}

mkdir -p "$tmp/tree/data/SUB" "$tmp/tree/docs" "$tmp/elsewhere"
echo a >"$tmp/tree/data/A.TXT"
echo b >"$tmp/tree/data/B.DAT"
echo r >"$tmp/tree/docs/report.txt"
echo o >"$tmp/tree/docs/other.txt"
echo l >"$tmp/tree/docs/long file name.txt"
echo x >"$tmp/elsewhere/X.TXT"
script "key alt+c"

# A start directory removed before the start: never the host's root as C:
# (which listed /bin, /etc and let MkDir write there).
mkdir "$tmp/gone"
set +e
out=$(cd "$tmp/gone" && rmdir "$tmp/gone" && "$build/fdialog" --headless --script "$tmp/script" \
      --mount "Y:=$build,ro" 2>"$tmp/err")
rc=$?
set -e
err=$(cat "$tmp/err")
expect_refused "gone start directory" "the start directory \"$tmp/gone (deleted)\" cannot be resolved"

# ... nor for a relative mount path.
mkdir "$tmp/gone"
set +e
out=$(cd "$tmp/gone" && rmdir "$tmp/gone" && "$build/fdialog" --headless --script "$tmp/script" \
      --mount "Y:=$build,ro" --mount C:=data 2>"$tmp/err")
rc=$?
set -e
err=$(cat "$tmp/err")
expect_refused "relative mount from a gone directory" '--mount "C:=data" is relative'

# A relative mount from a start directory that exists is taken against it.
script "dblclick 120 31"   # row 2: A.txt, after \SUB
run "$tmp/tree" --mount C:=data --mount Z:=none --print
[ "$rc" = 0 ] || fail "relative mount: exit $rc, $err"
[ "$out" = "$tmp/tree/data/A.TXT" ] || fail "relative mount chose: $out"

# Mounts on a missing directory or on a file are refused; ,removable
# accepts a drive whose directory is absent (not ready).
script "key alt+c"
run "$tmp/tree" --mount Z:=none --mount "D:=$tmp/no/such/dir"
expect_refused "missing mount" "--mount \"D:=$tmp/no/such/dir\": No such file or directory"
[[ "$err" == *",removable"* ]] || fail "the message does not name ,removable: $err"
run "$tmp/tree" --mount Z:=none --mount "D:=$tmp/tree/data/A.TXT"
expect_refused "mount on a file" "not a directory"
run "$tmp/tree" --mount Z:=none --mount "A:=$tmp/no/floppy,removable"
[ "$rc" = 0 ] || fail "removable mount: exit $rc, $err"

# --start DIR: the dialog opens there; row 2 is the first file.
script "dblclick 120 31"
run "$tmp/tree" --mount Z:=none --start docs --print
[ "$rc" = 0 ] || fail "--start DIR: exit $rc, $err"
[ "$out" = "$tmp/tree/docs/long file name.txt" ] || fail "--start DIR chose: $out"

# --start FILE: its DOS name is in the prompt, so Open returns it, an alias
# as well as a plain name. Z: holds the path too; C: is nearer.
script "key alt+o"
for f in report.txt "long file name.txt"; do
  run "$tmp/tree" --start "docs/$f" --print
  [ "$rc" = 0 ] || fail "--start $f: exit $rc, $err"
  [ "$out" = "$tmp/tree/docs/$f" ] || fail "--start $f chose: $out"
done

# C: before Z:: MkDir works on C: (Z: is read-only), so the directory made
# in the start place is there.
script "key alt+m" "wait 2" "type NEWDIR" "key enter" "wait 5" "key alt+c"
run "$tmp/tree" --start docs
[ "$rc" = 0 ] || fail "MkDir after --start: exit $rc, $err"
[ -d "$tmp/tree/docs/newdir" ] || fail "--start docs did not start on C: in docs"

# A path outside every drive, or missing, is a bad setting.
script "key alt+c"
run "$tmp/tree" --mount Z:=none --start "$tmp/elsewhere/X.TXT"
expect_refused "--start outside the drives" "lies on no drive"
run "$tmp/tree" --start "$tmp/tree/nothing"
expect_refused "--start missing" "No such file or directory"

# --title: the accept button's caption; Alt plus its first letter accepts,
# or its first letter no other button has (Choose: Alt+H).
script "key alt+p"
run "$tmp/tree" --title Pick --start docs/report.txt --print
[ "$out" = "$tmp/tree/docs/report.txt" ] || fail "--title Pick, Alt+P chose: '$out' ($err)"
script "key alt+h"
run "$tmp/tree" --title Choose --start docs/report.txt --print
[ "$out" = "$tmp/tree/docs/report.txt" ] || fail "--title Choose, Alt+H chose: '$out' ($err)"

# --pattern: the initial pattern; row 2 is now the first .TXT file.
script "dblclick 120 31"
run "$tmp/tree" --mount C:=data --mount Z:=none --pattern '*.dat' --print
[ "$out" = "$tmp/tree/data/B.DAT" ] || fail "--pattern *.dat chose: '$out' ($err)"
run "$tmp/tree" --pattern 'data/*.*'
expect_refused "--pattern with a directory" "--pattern wants"

# The least heap: one KiB less is refused and names the least.
script "key alt+c"
least=$(sed -n 's/.*MinHeapKib = \([0-9]*\);.*/\1/p' "$src/platform/host/start/settings.h")
run "$tmp/tree" --heap "$((least - 1))"
expect_refused "--heap $((least - 1))" "at least $least KiB"
run "$tmp/tree" --mount Z:=none --heap "$least"
[ "$rc" = 0 ] || fail "--heap $least: exit $rc, $err"

# -h is --help; --version is the project's version, shown by --help too.
version=$(sed -n 's/^project(fdialog VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
[ "$("$build/fdialog" --version)" = "fdialog $version" ] || fail "--version: $("$build/fdialog" --version)"
[ "$("$build/fdialog" -h)" = "$("$build/fdialog" --help)" ] || fail "-h is not --help"
# The text is read whole first: a reader that stops early (head, grep -q)
# would end the writer with SIGPIPE, and pipefail would take that for a fault.
help=$("$build/fdialog" --help)
[ "${help%%$'\n'*}" = "fdialog $version" ] || fail "--help does not show the version"
for code in 0 1 2 3 255; do
  grep -Eq "^  $code +[a-z]" <<<"$help" || fail "--help does not list exit code $code"
done
echo "settings ok"
