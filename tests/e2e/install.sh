# An installed copy: cmake --install into a temporary prefix whose names DOS
# sees only under aliases (a space, long names), then the installed program
# run headless from other directories finds its font and picks a file, also
# with the host root unmounted and only the prefix on a drive; its manual
# page is there, renders without a warning and names every setting of
# --help and every command of the script language.
# Usage: bash install.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/common.bash" install "$@"
prefix="$tmp/Install Prefix"
cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" || fail "install: $(cat "$tmp/install.log")"

# What is installed, and where.
[ -x "$prefix/bin/fdialog" ] || fail "no $prefix/bin/fdialog"
cmp -s "$prefix/share/fdialog/5x7font.DAT" "$src/data/5x7font.DAT" || fail "the font is not in share/fdialog"
for f in share/doc/fdialog/README.data share/doc/fdialog/LICENSE.vgabios-LGPL-2.1 share/man/man1/fdialog.1; do
  [ -s "$prefix/$f" ] || fail "no $f"
done
cmp -s "$prefix/share/doc/fdialog/README.data" "$src/data/README" || fail "README.data is not data/README"
cmp -s "$prefix/share/doc/fdialog/LICENSE.vgabios-LGPL-2.1" "$src/data/LICENSE.vgabios-LGPL-2.1" ||
  fail "the licence text differs"

# A directory of its own to run in: FIRST.TXT and SECOND.TXT are the rows of
# the list, and the manual page's own example double-clicks the second.
mkdir -p "$tmp/work" "$tmp/elsewhere"
echo one >"$tmp/work/first.txt"
echo two >"$tmp/work/second.txt"
man=$prefix/share/man/man1/fdialog.1
grep -qF 'dblclick 110 33' "$man" ||
  fail "the manual page's script example changed; update it here too"
printf '%s\n' "wait 10" "shot $tmp/SHOT.png" "dblclick 110 33" "wait 10" >"$tmp/pick.txt"
printf '%s\n' "wait 10" "key alt+c" "wait 5" >"$tmp/cancel.txt"

# run PROGRAM DIR SCRIPT [SETTINGS...]: sets rc, leaves $tmp/out and $tmp/err.
run() {
  local prog=$1 dir=$2 script=$3; shift 3
  set +e
  (cd "$dir" && "$prog" --headless --script "$script" --print "$@") >"$tmp/out" 2>"$tmp/err"
  rc=$?
  set -e
}
expect() {   # expect RC STDOUT WHAT
  if [ "$rc" != "$1" ] && grep -q 'not found' "$tmp/err"; then
    # The program's directory has a DOS path of at most 67 characters.
    fail "$3: exit $rc, not $1; stderr: $(cat "$tmp/err")(the prefix $prefix may lie too deep" \
      "for a DOS path: try a shorter TMPDIR)"
  fi
  [ "$rc" = "$1" ] || fail "$3: exit $rc, not $1; stderr: $(cat "$tmp/err")"
  [ "$(cat "$tmp/out"; echo .)" = "$2." ] || fail "$3: printed '$(cat -A "$tmp/out")'"
}

# Run from the directory it lists: the installed copy picks SECOND.TXT and
# draws the same picture as the build's own copy.
run "$prefix/bin/fdialog" "$tmp/work" "${tmp}/pick.txt" --mount "C:=.$figures"
expect 0 "$tmp/work/second.txt"$'\n' "installed, from another directory"
mv "$tmp/SHOT.png" "$tmp/installed.png"
run "$build/fdialog" "$tmp/work" "$tmp/pick.txt" --mount "C:=.$figures"
expect 0 "$tmp/work/second.txt"$'\n' "the build's copy"
cmp -s "$tmp/installed.png" "$tmp/SHOT.png" || fail "the installed copy draws another picture"

# From other directories: the root, the prefix, an unrelated one. A cancel
# ends with 1 and says nothing; a missing font would say so and end with 255.
for dir in / "$prefix" "$prefix/share" "$tmp/elsewhere"; do
  run "$prefix/bin/fdialog" "$dir" "$tmp/cancel.txt"
  expect 1 "" "installed, started in $dir"
  [ ! -s "$tmp/err" ] || fail "started in $dir: $(cat "$tmp/err")"
done

# Without the host root no built-in directory on Z: can serve: the prefix
# mounted read-only is the only way to the font, through the program's own
# directory (Y:\BIN\ gives Y:\SHARE\FDIALOG).
run "$prefix/bin/fdialog" "$tmp/work" "$tmp/pick.txt" --mount Z:=none --mount "Y:=$prefix,ro"
expect 0 "$tmp/work/second.txt"$'\n' "installed, only the prefix on a drive"
run "$prefix/bin/fdialog" "$tmp/work" "$tmp/pick.txt" --mount Z:=none
expect 255 "" "installed, on no drive"
grep -qF "Error: Program file 5x7font.DAT not found." "$tmp/err" || fail "on no drive: $(cat "$tmp/err")"

# The manual page: the version of this build, no warning from groff or man.
version=$("$prefix/bin/fdialog" --version)
grep -qF "\"$version\"" "$man" || fail "the manual page's header lacks \"$version\""
if ! command -v groff >/dev/null || ! command -v man >/dev/null; then
  echo "SKIP: groff or man is not installed (package man-db), so the manual page is not rendered"
  exit 0
fi
groff -man -Tutf8 -ww -z "$man" 2>"$tmp/warn" || fail "groff failed: $(cat "$tmp/warn")"
[ ! -s "$tmp/warn" ] || fail "groff warns: $(cat "$tmp/warn")"
MANWIDTH=80 man --warnings -l "$man" >"$tmp/man.txt" 2>"$tmp/warn" || fail "man -l failed: $(cat "$tmp/warn")"
[ ! -s "$tmp/warn" ] || fail "man -l warns: $(cat "$tmp/warn")"
for section in NAME SYNOPSIS DESCRIPTION SETTINGS OPTIONS SCRIPTS "EXIT STATUS" FILES EXAMPLES; do
  grep -q "^$section\$" "$tmp/man.txt" || fail "the manual page has no $section section"
done

# Everything --help lists and every command of the script language
# (docs/display.md) is in the manual page, as plain text.
groff -man -Tascii -P-cbou "$man" >"$tmp/man.txt" 2>/dev/null
if ! command -v python3 >/dev/null; then
  echo "SKIP: python3 is not installed, so the manual page is not held against --help"
  exit 0
fi
"$build/fdialog" --help >"$tmp/help.txt"
python3 - "$tmp/help.txt" "$src/docs/display.md" "$tmp/man.txt" <<'EOF'
import re, sys
help_text, display, man = (open(p, encoding="utf-8").read() for p in sys.argv[1:])
words, codes = set(), set()
for line in help_text.splitlines():
    m = re.match(r"  ((?:-|/)\S*.*?)(?:\s{2,}|$)", line)
    if m:  # an entry's first column: settings, their forms, the options
        words.update(re.findall(r"--?[a-z][a-z0-9-]*|/[A-Z][A-Z0-9]+|,[a-z]+=?|[A-Z]:=none|^--$", m.group(1)))
    m = re.match(r"  (\d+)\s{2,}", line)
    if m:
        codes.add(m.group(1))
status = re.search(r"^EXIT STATUS\n(.*?)^\S", man, re.S | re.M)
if not status or not codes:
    sys.exit("no exit codes in --help or no EXIT STATUS in the manual page")
missing_codes = sorted(c for c in codes if not re.search(r"^ +" + c + r" ", status.group(1), re.M))
table = re.search(r"\| command \| effect \|\n\|[-|]+\|\n((?:\|.*\n)+)", display)
if not table:
    sys.exit("docs/display.md has no table of script commands")
for row in table.group(1).splitlines():
    first = re.match(r"\| `([a-z]+)", row)
    if first:
        words.add(first.group(1))
    if first and first.group(1) == "key":  # the key names
        names = re.search(r"or `([a-z+ -]+)`", row)
        if not names:
            sys.exit("the key command's row names no keys")
        words.update(names.group(1).split())
def named(w):  # as a word of its own: -h is not the start of -hx or the end of --h
    return re.search(r"(?<![\w-])" + re.escape(w) + (r"(?!\w)" if w[-1].isalnum() else ""), man)
missing = sorted(w for w in words if not named(w))
if missing or missing_codes:
    sys.exit("the manual page lacks: " + " ".join(missing + ["exit code " + c for c in missing_codes]))
print(f"the manual page names all {len(words)} settings, options, commands and keys, and {len(codes)} exit codes")
EOF
