#!/usr/bin/env bash
# The real window killed with SIGKILL in mid-session (bots, the hero, a solve or a keeping write
# under way): the next start stores the session with the hands kept on disk, once, and the home
# screen says so. Usage: kept_kill_test.sh VELDRIN PLAY_SCRIPT NOTICE_SCRIPT DATA_HOME (under a
# display)
set -u
veldrin=$1
play=$2
notice=$3
home=$4
folder=$home/com.brenhold.veldrin
WAIT_TENTHS=1200
. "$(dirname "$0")/program_run.sh"
kept_files() { find "$folder" -maxdepth 1 -name 'kept-session-*.json' 2> /dev/null; }
kept_hands() { # the hands of the one kept session, 0 without one
  local file
  file=$(kept_files | head -1)
  [ -n "$file" ] && grep -o '"hands_played":[0-9]*' "$file" | head -1 | cut -d: -f2 || echo 0
}
kept_at_least() { [ "$(kept_hands)" -ge "$1" ]; }
stored() { # records and the head's hands of the stored list
  local list=$folder/session_history.json
  [ -f "$list" ] || { echo "0 0"; return; }
  echo "$(grep -o '"ts_ms":' "$list" | wc -l) $(grep -o '"hands_played":[0-9]*' "$list" | head -1 | cut -d: -f2)"
}

rm -rf "$home"
target=$((2 + RANDOM % 4))
run "$play"
wait_until "$target kept hands" kept_at_least "$target"
kill -KILL "$pid"
wait "$pid"
[ $? -eq 137 ] || fail "not ended by the kill"
pid=
[ "$(kept_files | wc -l)" -eq 1 ] || fail "kept files: $(kept_files)"
kept=$(kept_hands)
echo "killed with $kept hands kept (waited for $target)"
[ "$(stored)" = "0 0" ] || fail "stored before the next start: $(stored)"

run "$notice"
wait_until "the script's answer" grep -q '^{"recovered":' "$out"
wait "$pid" || fail "exit $? after the notice"
pid=
want="{\"recovered\":[\"Your last session was still open when the program stopped. Its $kept hands are kept in the Session Log.\"]}"
grep -qxF "$want" "$out" || fail "the notice is not $want"
[ "$(stored)" = "1 $kept" ] || fail "stored: $(stored), kept $kept"
[ -z "$(kept_files)" ] || fail "kept files left: $(kept_files)"
# A later start stores nothing again.
XDG_DATA_HOME=$home "$veldrin" --command session_history > /dev/null 2>&1 || fail "the later start"
[ "$(stored)" = "1 $kept" ] || fail "stored again: $(stored)"
echo "the session was stored once, with its $kept hands, and the home screen said so"
