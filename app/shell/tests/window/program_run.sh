# Shared by the tests that run the real program under a display: its output file, the failure
# that ends a test (and the program it left running) and the wait for a condition.
# Sourced after setting `veldrin` and `home`; `run SCRIPT` starts the program's self-test.
out=$(mktemp)
trap 'rm -f "$out"' EXIT
pid=
fail() {
  echo "FAILED: $1"
  cat "$out"
  [ -n "$pid" ] && kill -KILL "$pid" 2> /dev/null
  exit 1
}
wait_until() { # WHAT COMMAND... (up to WAIT_TENTHS tenths of a second, 90 s unless set)
  local what=$1
  shift
  for _ in $(seq "${WAIT_TENTHS:-900}"); do
    "$@" && return 0
    kill -0 "$pid" 2> /dev/null || fail "ended before $what"
    sleep 0.1
  done
  fail "no $what"
}
run() { # SCRIPT (the output emptied first, so that a wait sees only this run's lines)
  : > "$out"
  XDG_DATA_HOME=$home "$veldrin" --self-test "$1" > "$out" 2>&1 &
  pid=$!
}
