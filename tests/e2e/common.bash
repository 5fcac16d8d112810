# The start every whole-program script here shares, sourced right after its
# `set -euo pipefail` with the script's name and its own arguments:
#   . "$(dirname "${BASH_SOURCE[0]}")/common.bash" NAME "$@"
# It sets build and src (BUILD_DIR and SOURCE_DIR made absolute), tmp (a
# scratch directory /tmp/fdlg-NAME-XXXXXX, removed at exit) and fail MESSAGE
# (prints FAIL: MESSAGE, exit 1). Not a test itself: CTest runs the *.sh.
build=$(cd "$2" && pwd)
src=$(cd "$3" && pwd)
tmp=$(mktemp -d "/tmp/fdlg-$1-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
