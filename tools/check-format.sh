#!/usr/bin/env bash
# Formatting check: every .cpp and .h of the project's own code against
# .clang-format, without changing a file.
#   tools/check-format.sh          exit 1 and name each file that differs
#   tools/check-format.sh --fix    reformats those files in place (tools/dev format)
# The files are those git tracks or would track (build output and generated
# sources are ignored); outside a git checkout, every .cpp and .h outside build*/.
# CLANG_FORMAT names the program (default clang-format-14, else clang-format):
# one version, since versions format some lines differently.
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"

fix=false
case "${1:-}" in
  "") ;;
  --fix) fix=true ;;
  -h|--help) sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
  *) echo "check-format.sh: unknown argument '$1' (try --help)" >&2; exit 2 ;;
esac

cf=${CLANG_FORMAT:-}
if [ -z "$cf" ]; then
  for c in clang-format-14 clang-format; do
    if command -v "$c" >/dev/null 2>&1; then cf=$c; break; fi
  done
fi
if [ -z "$cf" ] || ! command -v "$cf" >/dev/null 2>&1; then
  echo "check-format.sh: no clang-format found (apt-get install clang-format-14)" >&2
  exit 2
fi

files=()
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  while IFS= read -r f; do [ -f "$f" ] && files+=("$f"); done < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' | sort -u)
else
  while IFS= read -r f; do files+=("${f#./}"); done < <(find . -path './build*' -prune -o -path ./.git -prune \
    -o \( -name '*.cpp' -o -name '*.h' \) -type f -print | sort)
fi

if $fix; then
  "$cf" -i --style=file "${files[@]}"
  echo "format: ${#files[@]} files formatted with $("$cf" --version | head -1)"
  exit 0
fi

differ=()
for f in "${files[@]}"; do
  if ! "$cf" --dry-run -Werror --style=file "$f" >/dev/null 2>&1; then differ+=("$f"); fi
done
for f in "${differ[@]}"; do
  echo "$f: differs from .clang-format in $("$cf" --dry-run --style=file "$f" 2>&1 | grep -c 'warning:') place(s)" >&2
done
echo "format: ${#files[@]} files checked, ${#differ[@]} differ"
[ ${#differ[@]} -eq 0 ] || { echo "tools/dev format reformats them" >&2; exit 1; }
