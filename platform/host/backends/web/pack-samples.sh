#!/usr/bin/env bash
# Makes the sample disk of the browser build: tools/make-samples.sh in DIR,
# then DIR/disk.lst, one line per file and directory of DIR/disk with its
# mode and local time ("MODE YYYY-MM-DD HH:MM:SS.fraction ZONE ./PATH"),
# which the page gives back to the in-memory copy (the packager keeps
# neither).
#   pack-samples.sh DIR
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../../.." && pwd)
dir=$1
"$top/tools/make-samples.sh" "$dir" 2>/dev/null
(cd "$dir/disk" && find . -exec stat -c '%a %y %n' {} +) | LC_ALL=C sort -k4 >"$dir/disk.lst"
