# The whole path of an application's file chooser: a GTK 3 program
# (portal_client.py, Gtk.FileChooserNative with GTK_USE_PORTAL=1) asks
# Debian's xdg-desktop-portal front end, which routes the request to
# build/fdialog-portal by a .portal file (UseIn=fdialog, as on 1.16); the
# fdialog window is driven with xdotool under a private Xvfb and the
# application must get the answer. Open starts in the home folder, then in
# the last answer's; Cancel; a titled dialog is named by its title and
# transient for the application's window; Save a new name; Save over an
# existing name (asked first); a folder; filters by glob and by MIME type;
# then a GTK 4 program: Open in the folder it names, Save under the name it
# suggests.
# Usage: bash portal_gtk.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/portal.bash" portal-gtk "$@"

front=
for f in /usr/libexec/xdg-desktop-portal /usr/lib/xdg-desktop-portal; do [ -x "$f" ] && front=$f && break; done
[ -n "$front" ] || skip "xdg-desktop-portal is not installed (tools/dev test installs it)"

mkdir -p "$home/sub" "$home/pics" "$tmp/portals"
echo a >"$home/alpha.txt"
echo b >"$home/beta.txt"
echo 1 >"$home/sub/one.txt"
echo 2 >"$home/sub/two words.txt"
for n in a.txt b.jpeg c.png; do echo "$n" >"$home/pics/$n"; done
cp "$build/portal/fdialog.portal" "$tmp/portals/"
export XDG_DESKTOP_PORTAL_DIR="$tmp/portals" XDG_CURRENT_DESKTOP=fdialog GTK_USE_PORTAL=1
start_backend
"$front" -r >"$tmp/front.log" 2>&1 &
waitfor 30 has_name org.freedesktop.portal.Desktop || fail "the front end took no bus name: $(cat "$tmp/front.log")"

# client ARGS...: the application in the background; result waits for it
# and sets got to its line ("accept PATH" or "cancel N").
cpid=
client() {
  "$python" "$src/tests/e2e/portal_client.py" "$@" >"$tmp/client.out" 2>"$tmp/client.err" &
  cpid=$!
}
result() {
  waitfor 60 bash -c "! kill -0 $cpid 2>/dev/null" || fail "the application got no answer"
  wait "$cpid" || fail "the application failed: $(cat "$tmp/client.err")"
  got=$(cat "$tmp/client.out")
}
expect() { [ "$got" = "$1" ] || fail "$2: the application got '$got', not '$1'; it said: $(tail -n 3 "$tmp/client.err")"; }

# [SECTION] Open, in the home folder and then the last one; Cancel

# An untitled dialog without a parent sends neither: today's fdialog serves
# it. C:\ lists \PICS, \SUB, ALPHA.TXT, BETA.TXT.
client open --title "" --no-parent
await_window fdialog
pick 2                      # into \SUB: \.., ONE.TXT, TWOWOR~1.TXT
sleep 0.5
pick 3
result
expect "accept $home/sub/two words.txt" "Open from home"
grep -a 'from ' "$log" | tail -n 1 | grep -qF "\"--start=$home\"" || fail "the first Open did not start at home"
client open --title "" --no-parent
await_window fdialog
pick 2
result
expect "accept $home/sub/one.txt" "Open in the last folder"
client open --title "" --no-parent
await_window fdialog
keys alt+c
result
expect "cancel -6" "Cancel"

# [SECTION] A dialog with a title and a parent, as applications send it

if needs --window-title --parent-window "a titled dialog, transient for the application"; then
  client open --title "Pick a file"
  await_window "Pick a file"
  parent=$(windows "portal client" | head -n1)
  xprop -id "$wid" WM_TRANSIENT_FOR | grep -qi "$(printf '0x%x' "$parent")" ||
    fail "the dialog is not transient for the application: $(xprop -id "$wid" WM_TRANSIENT_FOR)"
  keys alt+c
  result
  expect "cancel -6" "a titled dialog, cancelled"
fi

# [SECTION] Save

# GTK 3 sends no current_name (only the folder): the name is typed into the
# prompt, which holds the pattern *.* at first.
typename() { keys End BackSpace BackSpace BackSpace; xdotool type --delay 60 "$1"; sleep 0.3; }
if needs --save --window-title --parent-window "Save a new name"; then
  client save --title "Save it" --folder "$home/sub"
  await_window "Save it"
  typename new.txt
  keys Return               # a plain name: Enter accepts it
  result
  expect "accept $home/sub/new.txt" "Save a new name"
  [ ! -e "$home/sub/new.txt" ] || fail "Save created the file"
fi
if needs --save --window-title --parent-window "Save over an existing name, asked first"; then
  client save --title "Save it" --folder "$home"
  await_window "Save it"
  typename alpha.txt
  keys Return               # "File exists. Replace?"
  sleep 1
  kill -0 "$cpid" 2>/dev/null || fail "Save over alpha.txt answered without asking: $(cat "$tmp/client.out")"
  shot replace
  keys Return               # Ok
  result
  expect "accept $home/alpha.txt" "Save over an existing name"
  [ "$(cat "$home/alpha.txt")" = a ] || fail "Save over alpha.txt changed the file"
fi

# [SECTION] A folder, and filters

# GTK 3 sends no folder for Open: these start in the last answer's folder,
# home after the Save over alpha.txt. Folders only: \PICS, \SUB; a click
# enters \PICS, the accept button (Select, Alt+S) answers it.
if needs --directory --window-title --parent-window "Select a folder"; then
  client folder --title "Which folder"
  await_window "Which folder"
  xdotool mousemove $(at $(row 1)) sleep 0.3 click 1
  sleep 0.5
  keys alt+s
  result
  expect "accept $home/pics" "Select a folder"
fi
# Then in \PICS, which lists \.., A.TXT, B.JPE (an alias), C.PNG without a filter.
if needs --filter --window-title --parent-window "a filter by globs"; then
  client open --title "Pictures" --filter "Pictures:*.JPEG,*.png"
  await_window "Pictures"
  pick 2                    # b.jpeg: a.txt is not shown
  result
  expect "accept $home/pics/b.jpeg" "a filter by globs"
fi
if needs --filter --window-title --parent-window "a filter by MIME type"; then
  client open --title "Pictures" --mime-filter "PNG:image/png"
  await_window "Pictures"
  pick 2                    # c.png alone
  result
  expect "accept $home/pics/c.png" "a filter by MIME type"
fi

# [SECTION] GTK 4

# GTK 4, like GTK 3, sends no folder for Open (the dialog starts in the last
# answer's, \PICS); for Save it sends the suggested name: a long name shows
# as the short name the drive would give it, and is answered whole.
"$python" -c 'import gi; gi.require_version("Gtk", "4.0")' 2>/dev/null ||
  skip "no GTK 4 for python3 here (gir1.2-gtk-4.0: tools/dev test installs it)"
export GDK_DEBUG=portals GSK_RENDERER=cairo
client open --gtk 4 --title "Four"
await_window "Four"
pick 2                      # \.., A.TXT, B.JPE, C.PNG
result
expect "accept $home/pics/a.txt" "GTK 4: Open"
client save --gtk 4 --title "Save four" --folder "$home/sub" --name "quarterly report.txt"
await_window "Save four"
keys Return
result
expect "accept $home/sub/quarterly report.txt" "GTK 4: Save under the suggested name"
[ ! -e "$home/sub/quarterly report.txt" ] || fail "GTK 4: Save created the file"
finish
