# fdialog as a file picker in a shell script: --print writes the chosen file's
# host path after the return to text mode; a cancel prints nothing. Only a
# temporary tree is mounted (C:), the default Z: is removed.
# Usage: bash dialog_print.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
tmp=$(mktemp -d /tmp/fdlg-print-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/c/SUB" "$tmp/run"
echo hello >"$tmp/c/SUB/PICK.ME"

pick() {   # pick SCRIPT-LINES...: runs the dialog, prints what it printed
  printf '%s\n' "wait 3" "$@" "wait 5" >"$tmp/run/script"   # start-up frames; the last key fires
  (cd "$tmp/run" && "$build/fdialog" --headless --script "$tmp/run/script" --print \
      --mount "C:=$tmp/c" --mount Z:=none --mount "Y:=$build,ro")
}

# Enter SUB with a click on its row, then double-click the file (row 2).
chosen=$(pick "click 120 24" "wait 30" "dblclick 120 31")
[ "$chosen" = "$tmp/c/SUB/PICK.ME" ] || { echo "chosen: '$chosen'"; exit 1; }
[ "$(cat "$chosen")" = hello ]

# A cancel: exit code 0, nothing on standard output.
chosen=$(pick "wait 2" "key alt+c")
[ -z "$chosen" ] || { echo "cancel printed '$chosen'"; exit 1; }
echo "print ok"
