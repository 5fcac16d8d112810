#!/usr/bin/env bash
# Makes a fresh tree of sample files for trying the file dialog, and can run
# the headless tour over it.
#   tools/make-samples.sh DIR            the samples in DIR/disk (replaced if present)
#   tools/make-samples.sh --tour [DIR]   samples in DIR (default build/tour), then the
#                                        tour of examples/tour.txt; screenshots in DIR
#                                        (builds build/fdialog first when it is missing)
# The tour mounts only DIR/disk (C:, read-write), a drive without a disk (A:) and
# the program's own directory (Y:, read-only, for the font): never your files.
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${FDIALOG_BUILD_DIR:-$top/build}   # where fdialog and its font are

make_samples() {   # make_samples DIR
  local disk=$1/disk
  # Only a disk this script made is ever replaced.
  if [ -e "$disk" ] && [ ! -e "$1/.fdialog-samples" ]; then
    echo "$disk exists and was not made by $0; choose another directory" >&2
    exit 2
  fi
  rm -rf "$disk"
  touch "$1/.fdialog-samples"
  mkdir -p "$disk/DOCS" "$disk/GAMES" "$disk/PICTURES"
  printf 'Welcome to the fdialog sample disk.\r\n' >"$disk/README.TXT"
  printf '@ECHO OFF\r\nPATH C:\\;C:\\GAMES\r\n' >"$disk/AUTOEXEC.BAT"
  printf 'FILES=30\r\nBUFFERS=20\r\n' >"$disk/CONFIG.SYS"
  head -c 54645 /dev/zero >"$disk/COMMAND.COM"
  printf 'album\n' >"$disk/PICTURES/.album"      # hidden: a leading dot
  printf 'Dear reader,\r\n' >"$disk/DOCS/LETTER.TXT"
  printf 'Buy milk.\r\n' >"$disk/DOCS/NOTES.TXT"
  head -c 20480 /dev/zero >"$disk/DOCS/REPORT.DOC"
  head -c 123456 /dev/zero >"$disk/GAMES/CHESS.EXE"
  for i in $(seq -w 1 30); do printf 'level %s\n' "$i" >"$disk/GAMES/LEVEL$i.DAT"; done
  head -c 64000 /dev/zero >"$disk/PICTURES/SUNSET.BMP"
  chmod a-w "$disk/COMMAND.COM"                 # read-only: delete refuses it
  # Fixed dates, so the panel shows the same figures every time.
  find "$disk" -exec touch -h -d '1994-05-31 09:05:00' {} +
  touch -d '1999-03-07 13:45:00' "$disk/README.TXT" "$disk/DOCS/LETTER.TXT"
}

if [ "${1:-}" = "--tour" ]; then
  if [ ! -x "$build/fdialog" ] && [ -z "${FDIALOG_BUILD_DIR:-}" ]; then
    "$top/tools/dev" build >&2   # a fresh clone: build first
  fi
  out=${2:-$build/tour}
  mkdir -p "$out"
  out=$(cd "$out" && pwd)
  make_samples "$out"
  rm -f "$out"/tour-*.png
  status=0
  (cd "$out" && "$build/fdialog" --headless --script "$top/examples/tour.txt" \
      --mount "C:=$out/disk,label=SAMPLES" --mount "A:=$out/no-disk,removable" --mount Z:=none \
      --mount "Y:=$build,ro" --print) || status=$?
  echo "Tour screenshots: $out/tour-*.png (exit code $status)" >&2
  exit $status
fi

[ $# -eq 1 ] || { sed -n '2,9p' "$0" >&2; exit 2; }
mkdir -p "$1"
make_samples "$1"
echo "Samples in $1/disk" >&2
