# The set-up commands never mislead: a build folder configured without the
# tests after it had them keeps no list of old test programs for ctest to
# run; tools/dev refuses a job count that is no number; the build's output
# of tools/dev goes to standard error, never into a captured answer.
# Usage: bash dev.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/common.bash" dev "$@"

# 1. Tests on, then off, in one folder (configured only, nothing built).
cmake -S "$src" -B "$tmp/b" -DFDIALOG_TESTS=ON >/dev/null 2>&1 || fail "configure with the tests"
[ -f "$tmp/b/tests/CTestTestfile.cmake" ] || fail "no test list with the tests on"
cmake -S "$src" -B "$tmp/b" -DFDIALOG_TESTS=OFF >/dev/null 2>&1 || fail "configure without the tests"
listed=$(cd "$tmp/b" && ctest -N 2>/dev/null | sed -n 's/^Total Tests: //p')
[ "${listed:-0}" = 0 ] || fail "a folder without the tests still lists $listed of them"

# 2. A job count that is no number stops before anything is built.
for bad in 0 x -3 "2 4" ""; do
  set +e
  out=$(FDIALOG_JOBS=$bad bash "$src/tools/dev" nothing 2>"$tmp/err")
  rc=$?
  set -e
  if [ -n "$bad" ]; then
    [ "$rc" = 2 ] || fail "FDIALOG_JOBS='$bad': exit $rc"
    grep -q 'FDIALOG_JOBS wants a number' "$tmp/err" || fail "FDIALOG_JOBS='$bad' said: $(cat "$tmp/err")"
  fi
  [ -z "$out" ] || fail "FDIALOG_JOBS='$bad' wrote on standard output: $out"
done

# 3. Every build command of tools/dev sends its output to standard error.
if grep -nE '^\s*cmake --build' "$src/tools/dev" | grep -v '>&2'; then
  fail "a build in tools/dev writes on standard output"
fi
echo "dev ok"
