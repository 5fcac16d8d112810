# The start every whole-program script here shares, sourced right after its
# `set -euo pipefail` with the script's name and its own arguments:
#   . "$(dirname "${BASH_SOURCE[0]}")/common.bash" NAME "$@"
# It sets build and src (BUILD_DIR and SOURCE_DIR made absolute), tmp (a
# scratch directory fdlg-NAME-XXXXXX in $TMPDIR or /tmp, removed at exit),
# figures (mount options that fix a drive's disk figures, for runs whose
# pictures are compared: a large disk, all free) and fail MESSAGE (prints
# FAIL: MESSAGE, exit 1). Not a test itself: CTest runs the *.sh.
build=$(cd "$2" && pwd)
src=$(cd "$3" && pwd)
tmp=$(mktemp -d "${TMPDIR:-/tmp}/fdlg-$1-XXXXXX")
figures=,size=4G,free=4G
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
