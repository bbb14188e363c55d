#!/usr/bin/env bash
# The real program's window close: a hang-up stores the live session; a close whose store fails
# keeps the window open (the table said why on Exit), and a second signal closes it without
# saving, the history folder as it was. Usage: close_store_test.sh VELDRIN HANGUP_SCRIPT
# UNSAVED_SCRIPT DATA_HOME (under a display)
set -u
veldrin=$1
hangup=$2
unsaved=$3
home=$4
folder=$home/com.brenhold.veldrin
. "$(dirname "$0")/program_run.sh"

rm -rf "$home"
run "$hangup"
wait_until "played hand" test -f "$folder/tournament_history.json"
kill -HUP "$pid"
wait "$pid" || fail "exit $? after SIGHUP"
pid=
# One record (one "ts_ms" in the compact list) with a hand played.
list=$folder/session_history.json
[ -f "$list" ] || fail "no session history"
records=$(grep -o '"ts_ms":' "$list" | wc -l)
hands=$(grep -o '"hands_played":[0-9]*' "$list" | head -1 | cut -d: -f2)
[ "$records" -eq 1 ] && [ "${hands:-0}" -ge 1 ] || fail "stored: $records records, $hands hands"
echo "SIGHUP: the session was stored"

rm -rf "$home"
mkdir -p "$folder/history.lock"
run "$unsaved"
wait_until "the script's answer" grep -q '^{"reason":' "$out"
sleep 2
kill -0 "$pid" 2> /dev/null || fail "the window closed though its session was not stored"
# The reason, and what closing without saving keeps: the hands on disk, which the next start stores.
grep -qE "^veldrin: the window stays open: could not store the session: cannot lock $folder/history.lock: it is a folder, not a regular file; its [0-9]+ finished hands? stays? kept, and the next start stores (it|them)$" "$out" ||
  fail "no line on the held close"
kill -TERM "$pid" # the dialog is open: a second request closes without saving
wait "$pid" || fail "exit $? after closing without saving"
pid=
grep -q "^veldrin: closed without saving: could not store the session: " "$out" || fail "no 'closed without saving' line"
# The page's own storage aside, nothing but the refused lock is there, and the live session's kept
# file, which the next start stores once the lock can be taken.
left=$(ls -A "$folder" | grep -vx webview | grep -vx 'kept-session-[0-9]*-[0-9]*-[0-9a-f]*\.json')
[ "$left" = "history.lock" ] && [ -z "$(ls -A "$folder/history.lock")" ] || fail "the folder changed: $left"
[ "$(ls -A "$folder" | grep -c '^kept-session-')" -eq 1 ] || fail "no kept session: $(ls -A "$folder")"
echo "a failed store: the window stayed open, then closed without saving"
