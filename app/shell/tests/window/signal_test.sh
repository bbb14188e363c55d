#!/usr/bin/env bash
# SIGTERM, SIGINT and SIGHUP close the window by the normal close path: the close hook runs, exit 0.
# Usage: signal_test.sh HARNESS WAIT_SCRIPT (under a display)
set -u
harness=$1
script=$2
for signal in TERM INT HUP; do
  out=$(mktemp)
  "$harness" --self-test "$script" > "$out" 2>&1 &
  pid=$!
  # A loaded machine can take a while to bring the page up; signal only once it is live.
  ready=0
  for _ in $(seq 900); do
    grep -q "end_lab called" "$out" && ready=1 && break
    sleep 0.1
  done
  if [ "$ready" -ne 1 ]; then
    echo "SIG$signal: the page never came up"
  fi
  kill -"$signal" "$pid"
  wait "$pid"
  rc=$?
  cat "$out"
  if [ "$rc" -ne 0 ] || ! grep -q "close hook ran" "$out"; then
    echo "SIG$signal: exit $rc, close hook $(grep -c 'close hook ran' "$out") times"
    rm -f "$out"
    exit 1
  fi
  rm -f "$out"
  echo "SIG$signal: closed normally"
done

# Started to outlive a hang-up (nohup leaves SIGHUP ignored), the window stays; SIGTERM closes it.
out=$(mktemp)
(trap '' HUP && exec "$harness" --self-test "$script") > "$out" 2>&1 &
pid=$!
for _ in $(seq 900); do
  grep -q "end_lab called" "$out" && break
  sleep 0.1
done
kill -HUP "$pid"
sleep 1
if ! kill -0 "$pid" 2> /dev/null; then
  cat "$out"
  echo "an ignored SIGHUP closed the window"
  rm -f "$out"
  exit 1
fi
kill -TERM "$pid"
wait "$pid"
rc=$?
if [ "$rc" -ne 0 ] || [ "$(grep -c 'close hook ran' "$out")" -ne 1 ]; then
  cat "$out"
  echo "after an ignored SIGHUP: exit $rc, close hook $(grep -c 'close hook ran' "$out") times"
  rm -f "$out"
  exit 1
fi
rm -f "$out"
echo "an ignored SIGHUP: the window stayed, SIGTERM closed it"
