#!/usr/bin/env bash
# A close whose store fails keeps the window open with the close dialog: "Try again" closes once
# the store succeeds, "Cancel" keeps the window, "Close without saving" and a second signal close
# it without the game. Usage: close_dialog_test.sh HARNESS WAIT_SCRIPT (under a display)
set -u
harness=$1
script=$2
out=$(mktemp)
trap 'rm -f "$out"' EXIT
pid=

fail() {
  echo "FAILED: $1"
  cat "$out"
  [ -n "$pid" ] && kill -KILL "$pid" 2> /dev/null
  exit 1
}
count() { grep -c -- "$1" "$out"; }
# Waits until PATTERN has been printed COUNT times.
wait_for() {
  for _ in $(seq 900); do
    [ "$(count "$1")" -ge "$2" ] && return 0
    sleep 0.1
  done
  fail "no '$1' (x$2)"
}
# Emptied here, not by the background job's own redirection: that runs in the forked shell, which a
# loaded machine can delay past the first wait, and the last run's "end_lab called" would then
# send the signal to that shell before its exec, where it ends the shell (running this script's
# EXIT trap, which removes the output) instead of closing a window.
start() { # FAILS ANSWERS
  : > "$out"
  VELDRIN_HARNESS_CLOSE_FAILS=$1 VELDRIN_HARNESS_CLOSE_ANSWERS=$2 \
    "$harness" --self-test "$script" > "$out" 2>&1 &
  pid=$!
  wait_for "end_lab called" 1 # the page is live
}
finish() { # STATUS HOOK_RUNS
  wait "$pid"
  rc=$?
  pid=
  [ "$rc" -eq "$1" ] || fail "exit $rc, not $1"
  [ "$(count 'close hook ran')" -eq "$2" ] || fail "close hook ran $(count 'close hook ran') times, not $2"
}
dialog="close dialog: Veldrin could not save before closing | could not store the session: the harness refuses"
help="The game stays open, so nothing is lost yet. Try again once the cause is fixed, or close without saving and keep only what is said above."
unsaved="veldrin: closed without saving: could not store the session: the harness refuses"

# Try again: the second store succeeds and the window closes.
start 1 "Try again"
kill -TERM "$pid"
wait_for "pressing Try again" 1
finish 0 2
[ "$(count "$dialog")" -eq 1 ] || fail "the dialog's texts"
grep -qxF -- "$help" "$out" || fail "the dialog's help text"
[ "$(count 'closed without saving')" -eq 0 ] || fail "said closed without saving"
echo "Try again: stored and closed"

# Cancel keeps the window open; the next close asks again and closes without saving.
start 5 "Cancel,Close without saving"
kill -TERM "$pid"
wait_for "pressing Cancel" 1
sleep 1.5
kill -0 "$pid" 2> /dev/null || fail "the window closed after Cancel"
[ "$(count 'close hook ran')" -eq 1 ] || fail "the hook ran again after Cancel"
kill -TERM "$pid"
wait_for "pressing Close without saving" 1
finish 0 2
[ "$(count "$unsaved")" -eq 1 ] || fail "no 'closed without saving' line"
echo "Cancel, then Close without saving: closed without the game"

# A hang-up asks like any close; a second signal while the dialog is open closes without saving.
start 5 ""
kill -HUP "$pid"
wait_for "$dialog" 1
sleep 1
kill -0 "$pid" 2> /dev/null || fail "the window closed with the dialog open"
kill -HUP "$pid"
finish 0 1
[ "$(count "$unsaved")" -eq 1 ] || fail "no 'closed without saving' line after the second signal"
echo "SIGHUP twice: closed without the game"
