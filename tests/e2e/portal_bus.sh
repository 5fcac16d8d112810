# The portal back end on a private session bus, called as the portal's
# front end calls it (gdbus in its place, for what GTK 3 never sends), its
# fdialog windows under a private Xvfb driven with xdotool: Open in the
# folder asked for, answered as a percent-encoded file:// URI; Open without
# a folder in the last answer's folder; Cancel; Request.Close of an open
# dialog, and of a handle that is not open; a caller leaving the bus; two
# requests at once, each with its window and its own answer; more requests
# than the back end opens windows for; hostile options (folders off the
# drives, missing or of megabytes, names with "/" and control bytes,
# unknown filter types, wrong types, a parent window that does not parse),
# each given a sound default or failing with response 2 and a journal line,
# never a dialog outside the drives. Save, folders and filters.
# Usage: bash portal_bus.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/portal.bash" portal-bus "$@"

# C: is the home; Z: is removed, so $tmp/outside lies on no drive; Y: holds
# fdialog's font.
mkdir -p "$home/sub" "$tmp/outside"
echo a >"$home/alpha.txt"
echo b >"$home/beta.txt"
echo 1 >"$home/sub/one.txt"
echo 2 >"$home/sub/two words.txt"
echo s >"$tmp/outside/secret.txt"
printf '# the test drives\nZ:=none\nY:=%s,ro\nQ:=%s/missing\n' "$build" "$tmp" >"$XDG_CONFIG_HOME/fdialog/portal.conf"
state="$XDG_STATE_HOME/fdialog/portal-last-folder"
start_backend

# call METHOD HANDLE OPTIONS [TITLE] [PARENT]: the method in the background;
# answer HANDLE waits for its reply and sets reply.
declare -A callers
call() {
  local out="$tmp/reply-${2//\//_}"
  if [[ "$3${4:-}" == *@BIG@* ]]; then   # too big for a command line
    "$python" "$src/tests/e2e/portal_call.py" "$1" "$2" "${4:-}" "$3" >"$out" 2>&1 &
    callers[$2]=$!
    return
  fi
  gdbus call --session --timeout 120 --dest org.freedesktop.impl.portal.desktop.fdialog \
    --object-path /org/freedesktop/portal/desktop --method "org.freedesktop.impl.portal.FileChooser.$1" \
    "$2" test.app "${5:-}" "${4:-}" "$3" >"$out" 2>&1 &
  callers[$2]=$!
}
answer() {
  local pid=${callers[$1]}
  waitfor 60 bash -c "! kill -0 $pid 2>/dev/null" || fail "request $1 got no reply"
  wait "$pid" || true
  reply=$(cat "$tmp/reply-${1//\//_}")
}
close() {
  gdbus call --session --dest org.freedesktop.impl.portal.desktop.fdialog --object-path "$1" \
    --method org.freedesktop.impl.portal.Request.Close 2>&1
}
expect() {   # expect TEXT WHAT: the last reply is TEXT
  [ "$reply" = "$1" ] || fail "$2: the reply is $reply, not $1"
}
uri() { python3 -c 'import sys, urllib.parse; print("file://" + urllib.parse.quote(sys.argv[1], safe="/-._~"))' "$1"; }
alive() { kill -0 "$bpid" 2>/dev/null || fail "the back end is gone after: $1"; }
dialogs() { windows fdialog | wc -l; }

# [SECTION] Open in a folder, then in the last answer's folder; Cancel

# Rows in C:\SUB: \.., ONE.TXT, TWOWOR~1.TXT.
call OpenFile /t/open1 "{'current_folder': <b'$home/sub'>, 'accept_label': <'_Open'>}"
await_window fdialog
pick 3
answer /t/open1
expect "(uint32 0, {'uris': <['$(uri "$home/sub/two words.txt")']>})" "Open in current_folder"
[ "$(cat "$state")" = "$home/sub" ] || fail "the last folder kept is '$(cat "$state")'"
# Without a folder it starts where the last answer was: row 2 is ONE.TXT.
call OpenFile /t/open2 "{}"
await_window fdialog
pick 2
answer /t/open2
expect "(uint32 0, {'uris': <['$(uri "$home/sub/one.txt")']>})" "Open in the last folder"
call OpenFile /t/cancel "{}"
await_window fdialog
keys alt+c
answer /t/cancel
expect "(uint32 1, @a{sv} {})" "Cancel"
grep -q 'portal.conf line 4 "Q:=.*/missing" names no existing directory; left out' "$log" ||
  fail "the bad line of portal.conf was not noted"

# [SECTION] Request.Close, and a Close for no open request

call OpenFile /t/closed "{}"
await_window fdialog
fdialog_pid=$(pgrep -P "$bpid" fdialog) || fail "no fdialog child"
[ "$(close /t/closed)" = "()" ] || fail "Close was not answered"
answer /t/closed
expect "(uint32 2, @a{sv} {})" "Request.Close"
waitfor 20 bash -c "! kill -0 $fdialog_pid 2>/dev/null" || fail "Close left the dialog running"
waitfor 20 bash -c "[ \$(xdotool search --onlyvisible --name '^fdialog\$' | wc -l) = 0 ]" || fail "Close left a window"
for h in /t/closed /t/never /; do
  out=$(close "$h") && fail "Close of $h, which is not open, answered $out"
  echo "$out" | grep -q 'org.freedesktop.DBus.Error.Unknown' || fail "Close of $h: $out"
done
alive "Close of handles that are not open"

# A caller that leaves the bus takes its dialog with it.
call OpenFile /t/gone "{}"
await_window fdialog
kill "${callers[/t/gone]}"
waitfor 20 bash -c "[ \$(xdotool search --onlyvisible --name '^fdialog\$' | wc -l) = 0 ]" ||
  fail "the dialog stayed after its caller left"
grep -q 'request "/t/gone": its caller left the bus' "$log" || fail "no note of the caller leaving"
alive "a caller leaving"

# [SECTION] Two at once, answered in the other order

call OpenFile /t/first "{'current_folder': <b'$home'>}"
await_window fdialog 1
first=$wid
call OpenFile /t/second "{'current_folder': <b'$home/sub'>}"
await_window fdialog 2
[ "$wid" != "$first" ] || fail "the second request has no window of its own"
pick 2                       # the second's window: ONE.TXT
answer /t/second
expect "(uint32 0, {'uris': <['$(uri "$home/sub/one.txt")']>})" "the second of two"
wid=$first
eval "$(xdotool getwindowgeometry --shell "$wid")"
pick 2                       # the first's: C:\ lists \SUB, ALPHA.TXT, BETA.TXT
answer /t/first
expect "(uint32 0, {'uris': <['$(uri "$home/alpha.txt")']>})" "the first of two"

# [SECTION] More requests than windows

# 16 dialogs open at most; two of 18 requests (whichever come last) fail
# at once, the open ones stay until they are closed.
for i in $(seq 1 18); do call OpenFile "/t/many/$i" "{}"; done
await_window fdialog 16
ended() {
  local n=0
  for i in $(seq 1 18); do kill -0 "${callers[/t/many/$i]}" 2>/dev/null || n=$((n + 1)); done
  [ "$n" -ge 2 ]
}
waitfor 30 ended || fail "no request of 18 was refused"
sleep 1
[ "$(dialogs)" = 16 ] || fail "$(dialogs) windows for 18 requests"
[ "$(grep -c 'fails: 16 dialogs are open already' "$log")" = 2 ] || fail "not two notes of refused requests"
for i in $(seq 1 18); do close "/t/many/$i" >/dev/null || true; done
for i in $(seq 1 18); do answer "/t/many/$i"; expect "(uint32 2, @a{sv} {})" "request $i of 18"; done
waitfor 30 bash -c "[ \$(xdotool search --onlyvisible --name '^fdialog\$' | wc -l) = 0 ]" || fail "windows left after closing"

# [SECTION] Hostile options: sound defaults, never a dialog off the drives

# hostile WHAT OPTIONS START: the dialog starts in START (its --start in the
# journal), is cancelled, and the reply is a cancel.
n=0
hostile() {
  n=$((n + 1))
  call OpenFile "/t/hostile/$n" "$2" "${4:-}" "${5:-}"
  await_window fdialog
  grep -a "request \"/t/hostile/$n\" from" "$log" | grep -qF "\"--start=$3\"" ||
    fail "$1: not started in $3: $(grep -a "request \"/t/hostile/$n\" from" "$log")"
  keys alt+c
  answer "/t/hostile/$n"
  expect "(uint32 1, @a{sv} {})" "$1"
  alive "$1"
}
# The last answer was in the home folder: each falls back to it.
hostile "a folder off the drives" "{'current_folder': <b'$tmp/outside'>}" "$home"
grep -q "current_folder \"$tmp/outside\" lies on no drive of the dialog; not used" "$log" || fail "no note of the folder off the drives"
hostile "a folder climbing out" "{'current_folder': <b'$home/sub/../../outside'>}" "$home"
hostile "a missing folder" "{'current_folder': <b'$home/gone'>}" "$home"
hostile "a relative folder" "{'current_folder': <b'sub'>}" "$home"
hostile "a folder of megabytes" "{'current_folder': <b'/@BIG@'>}" "$home"
hostile "a file for a folder" "{'current_folder': <b'$home/alpha.txt'>}" "$home"
hostile "a folder with a NUL inside" "{'current_folder': <[byte 0x2f, 0x00, 0x74, 0x6d, 0x70]>}" "$home"
hostile "options of the wrong types" \
  "{'current_folder': <'$tmp/outside'>, 'accept_label': <42>, 'filters': <'*'>, 'directory': <'yes'>}" "$home"
grep -q "option current_folder of type \"s\", not ay; ignored" "$log" || fail "no note of a wrong type"
hostile "an unknown filter type and an empty glob list" \
  "{'filters': <[('Odd', [(uint32 1, 'application/x-no-such-type')]), ('Empty', @a(us) [])]>}" "$home"
grep -a 'request "/t/hostile/9" from' "$log" | grep -q -- '--filter' && fail "a filter that matches nothing was passed on"
hostile "a parent window that does not parse" "{}" "$home" "" "x11:not-hex"
grep -q 'parent_window "x11:not-hex" is no X11 window; ignored' "$log" || fail "no note of the parent window"
hostile "a caption of megabytes with control bytes" "{'accept_label': <'_Go\u001b[2J@BIG@'>}" "$home"
grep -a 'request "/t/hostile/11" from' "$log" | grep -q '"--title=Go\\x1b' && fail "a control byte reached the caption"
# A handle in use is refused; the first request goes on.
call OpenFile /t/twice "{}"
await_window fdialog
call OpenFile /t/twice "{}"
sleep 0.5
answer /t/twice
expect "(uint32 2, @a{sv} {})" "a second request with an open handle"
grep -q 'request "/t/twice" fails: a request with this handle is open' "$log" || fail "no note of the handle in use"
close /t/twice >/dev/null
waitfor 20 bash -c "[ \$(xdotool search --onlyvisible --name '^fdialog\$' | wc -l) = 0 ]" || fail "the first /t/twice stayed"

# SaveFiles with a name that climbs out fails before any dialog.
call SaveFiles /t/savefiles_bad "{'files': <[b'ok.txt', b'../evil']>, 'current_folder': <b'$home'>}"
answer /t/savefiles_bad
expect "(uint32 2, @a{sv} {})" "SaveFiles with ../evil"
[ "$(dialogs)" = 0 ] || fail "SaveFiles with a bad name opened a dialog"

# [SECTION] Save, folders, filters: the settings of the new modes

# Save with a hostile current_name: the dialog starts in the folder, with no
# name suggested; accepting a new typed name answers it.
if needs --save "Save with a name holding / (current_name)"; then
  call SaveFile /t/save_bad "{'current_folder': <b'$home/sub'>, 'current_name': <'../x/evil.txt'>}"
  await_window fdialog
  grep -a 'request "/t/save_bad" from' "$log" | grep -qF "\"--start=$home/sub\"" || fail "Save with ../x/evil.txt: $(tail -n 2 "$log")"
  keys alt+c
  answer /t/save_bad
  expect "(uint32 1, @a{sv} {})" "Save with a bad name, cancelled"
fi
# Save with a suggested long name: the prompt shows its short form, and
# accepting it unchanged (Enter) answers the long name.
if needs --save "Save with a suggested name (current_name)"; then
  call SaveFile /t/save_name "{'current_folder': <b'$home/sub'>, 'current_name': <'new file.txt'>, 'accept_label': <'_Save'>}"
  await_window fdialog
  keys Return
  answer /t/save_name
  expect "(uint32 0, {'uris': <['$(uri "$home/sub/new file.txt")']>})" "Save with a suggested name"
  [ ! -e "$home/sub/new file.txt" ] || fail "Save created the file"
fi
# SaveFiles: a folder is picked (the one the dialog starts in, accepted
# with the button's hot key), the names come back beside each other, the
# taken one made free.
if needs --directory "SaveFiles into a folder"; then
  call SaveFiles /t/savefiles "{'files': <[b'alpha.txt', b'new.txt']>, 'current_folder': <b'$home'>, 'accept_label': <'_Here'>}"
  await_window fdialog
  keys alt+h
  answer /t/savefiles
  expect "(uint32 0, {'uris': <['$(uri "$home/alpha (2).txt")', '$(uri "$home/new.txt")']>})" "SaveFiles"
fi
if needs --directory "Open a folder (directory)"; then
  call OpenFile /t/folder "{'directory': <true>, 'current_folder': <b'$home/sub'>, 'accept_label': <'_Pick'>}"
  await_window fdialog
  keys alt+p
  answer /t/folder
  expect "(uint32 0, {'uris': <['$(uri "$home/sub")']>})" "Open with directory"
fi
if needs --filter "a filter by MIME type and its current_filter in the results"; then
  call OpenFile /t/filter "{'current_folder': <b'$home'>, 'filters': <[('Text', [(uint32 1, 'text/plain')])]>}"
  await_window fdialog
  pick 2   # \SUB, then ALPHA.TXT (plain text by its name)
  answer /t/filter
  expect "(uint32 0, {'uris': <['$(uri "$home/alpha.txt")']>, 'current_filter': <('Text', [(uint32 1, 'text/plain')])>})" "a MIME filter"
  grep -a 'request "/t/filter" from' "$log" | grep -q '"--filter=Text | \*.txt' || fail "text/plain gave no *.txt"
fi

# [SECTION] The end

alive "every request"
kill -TERM "$bpid"
rc=0
wait "$bpid" || rc=$?
bpid=
[ "$rc" = 0 ] || fail "SIGTERM ended the back end with $rc"
finish
