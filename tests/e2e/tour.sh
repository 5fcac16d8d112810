# The tour of examples/tour.txt on a fresh sample disk: it must end by
# picking GAMES\CHESS.EXE (printed as a host path) and leave its screenshots.
# Usage: bash tour.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
out=$(mktemp -d "${TMPDIR:-/tmp}/fdlg-tour-XXXXXX")
trap 'chmod -R u+w "$out"; rm -rf "$out"' EXIT

picked=$(FDIALOG_BUILD_DIR=$build bash "$src/tools/make-samples.sh" --tour "$out" 2>"$out/err.txt") || {
  echo "tour failed:"; cat "$out/err.txt"; exit 1; }
[ "$picked" = "$out/disk/GAMES/CHESS.EXE" ] || { echo "picked: '$picked'"; exit 1; }
for n in 01-start 02-panel 03-rename 04-renamed 05-message; do
  [ -s "$out/tour-$n.png" ] || { echo "missing tour-$n.png"; exit 1; }
done
# The rename of the tour happened on the sample disk, and only there.
[ -f "$out/disk/DOCS/todo.txt" ] && [ ! -e "$out/disk/DOCS/NOTES.TXT" ] || { ls -l "$out/disk/DOCS"; exit 1; }
echo "tour ok"
