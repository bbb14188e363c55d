#!/usr/bin/env bash
# A window started while its display is still coming up waits for it: the harness is started on a
# display that appears only once the harness is running (its start trace's first line), and its
# self-test must still run to its end.
# Usage: display_wait_test.sh HARNESS WAIT_SCRIPT
set -u
harness=$1
script=$2
# A display number nobody holds (its lock file absent); the X server's own lock settles a race.
for n in $(shuf -i 400-899 -n 50); do
  [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || break
done
out=$(mktemp)
DISPLAY=:$n VELDRIN_TRACE_START=1 "$harness" --self-test "$script" > "$out" 2>&1 &
pid=$!
for _ in $(seq 900); do
  grep -q "^veldrin-trace .* shell entered$" "$out" && break
  kill -0 "$pid" 2> /dev/null || break
  sleep 0.1
done
Xvfb ":$n" -noreset -nolisten tcp -screen 0 1920x1080x24 > /dev/null 2>&1 &
server=$!
ready=0
for _ in $(seq 900); do
  grep -q "end_lab called" "$out" && ready=1 && break
  kill -0 "$pid" 2> /dev/null || break
  sleep 0.1
done
kill -TERM "$pid" 2> /dev/null
wait "$pid"
rc=$?
kill "$server"
wait "$server" 2> /dev/null
cat "$out"
rm -f "$out"
if [ "$ready" -ne 1 ] || [ "$rc" -ne 0 ]; then
  echo "display :$n: the page ran: $ready, exit $rc"
  exit 1
fi
echo "display :$n: waited for, page ran, closed normally"
