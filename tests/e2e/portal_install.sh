# The portal back end installed: cmake --install into a prefix with a space
# puts the program in libexec/, the portal file, the D-Bus service file and
# the systemd user unit, the last two naming the installed program (quoted,
# for the space); the installed back end finds the installed fdialog (not
# the build's) and serves the bus with it; --help, --version and a wrong
# argument behave as on the command line everywhere.
# Usage: bash portal_install.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/common.bash" portal-install "$@"
if [ ! -x "$build/fdialog-portal" ]; then
  echo "SKIP: no $build/fdialog-portal (libsystemd-dev was not found when it was built)"
  exit 77
fi
prefix="$tmp/Install Prefix"
cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" || fail "install: $(cat "$tmp/install.log")"

back="$prefix/libexec/fdialog-portal"
[ -x "$back" ] || fail "no $back"
cmp -s "$prefix/share/xdg-desktop-portal/portals/fdialog.portal" "$src/portal/fdialog.portal" ||
  fail "the portal file is not in share/xdg-desktop-portal/portals"
grep -qx 'UseIn=fdialog' "$src/portal/fdialog.portal" || fail "the portal file is not for XDG_CURRENT_DESKTOP=fdialog"
grep -qx 'Interfaces=org.freedesktop.impl.portal.FileChooser;' "$src/portal/fdialog.portal" ||
  fail "the portal file does not name the FileChooser interface"
service="$prefix/share/dbus-1/services/org.freedesktop.impl.portal.desktop.fdialog.service"
[ "$(grep '^Exec=' "$service")" = "Exec=\"$back\"" ] || fail "the service file starts $(grep '^Exec=' "$service")"
grep -qx 'Name=org.freedesktop.impl.portal.desktop.fdialog' "$service" || fail "the service file names another bus name"
grep -qx 'SystemdService=fdialog-portal.service' "$service" || fail "the service file names no systemd unit"
unit="$prefix/lib/systemd/user/fdialog-portal.service"
[ "$(grep '^ExecStart=' "$unit")" = "ExecStart=\"$back\"" ] || fail "the unit starts $(grep '^ExecStart=' "$unit")"
grep -qx 'BusName=org.freedesktop.impl.portal.desktop.fdialog' "$unit" || fail "the unit waits for another bus name"

# The command line.
"$back" --help >"$tmp/out" 2>&1 || fail "--help: exit $?"
grep -q '^Usage: fdialog-portal' "$tmp/out" || fail "--help says: $(cat "$tmp/out")"
[ "$("$back" --version)" = "$("$build/fdialog" --version | sed 's/^fdialog/fdialog-portal/')" ] ||
  fail "--version says $("$back" --version)"
rc=0
"$back" --bogus >"$tmp/out" 2>"$tmp/err" || rc=$?
[ "$rc" = 2 ] && [ ! -s "$tmp/out" ] && grep -q -- '--bogus' "$tmp/err" || fail "a wrong argument: exit $rc, $(cat "$tmp/err")"

# On a bus of its own, the installed back end serves with the installed fdialog.
if command -v dbus-run-session >/dev/null; then
  (unset DBUS_SESSION_BUS_ADDRESS; dbus-run-session -- timeout 3 "$back") >"$tmp/out" 2>"$tmp/err" || true
  grep -qF "serves org.freedesktop.impl.portal.desktop.fdialog with \"$prefix/bin/fdialog\"" "$tmp/err" ||
    fail "the installed back end does not serve with the installed fdialog: $(cat "$tmp/err")"
else
  echo "SKIP: dbus-run-session is not installed (package dbus), so the installed back end does not meet a bus"
  exit 77
fi
# Without fdialog beside it or at ../bin, it says so and ends with 1.
mkdir -p "$tmp/alone/libexec"
cp "$back" "$tmp/alone/libexec/"
rc=0
"$tmp/alone/libexec/fdialog-portal" 2>"$tmp/err" || rc=$?
[ "$rc" = 1 ] && grep -q 'fdialog is neither at ../bin/fdialog nor beside this program' "$tmp/err" ||
  fail "without fdialog: exit $rc, $(cat "$tmp/err")"
echo "portal install ok"
