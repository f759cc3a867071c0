#!/usr/bin/env bash
# CPU time of a door whose local screen is a terminal (LOCALTTY, a
# pseudo-terminal whose other side is read), waiting 30 seconds at the first
# question with the caller on standard I/O. Usage: bench/idle_tty.sh [path/to/gravlok]
# Fails when the wait costs more than 30 ms of CPU.
set -euo pipefail
here=$(dirname "$0")
# shellcheck source=bench/idle_cpu.sh
source "$here/idle_cpu.sh"

# A pseudo-terminal held open and read (its output dropped); prints its name.
# Sets PTY_PID.
start_pty() {
  local fifo=$1
  /usr/bin/python3 -c '
import os, sys
master, slave = os.openpty()
print(os.ttyname(slave), flush=True)
while True:
    try:
        if not os.read(master, 65536):
            break
    except OSError:
        break
' >"$fifo" &
  PTY_PID=$!
}

main_tty() {
  local binary=${1:-build/gravlok}
  BENCH_DIR=$(mktemp -d /tmp/gravlok-bench-XXXXXX)
  local dir=$BENCH_DIR
  trap 'cleanup; [ -n "${PTY_PID:-}" ] && kill "$PTY_PID" 2>/dev/null || true' EXIT
  make_game "$binary" "$dir"
  start_pty "$dir/pty"
  for _ in $(seq 50); do [ -s "$dir/pty" ] && break; sleep 0.1; done
  LOCALTTY=$(head -1 "$dir/pty")
  export LOCALTTY
  start_door "$dir"
  wait_for_question "$dir"
  if [ -s "$dir/err" ]; then echo "FAIL: the door took no local screen:" >&2; cat "$dir/err" >&2; return 1; fi
  sleep 1  # the first paint of the question
  local before after spent
  before=$(cpu_us "$DOOR_PID")
  sleep 30
  after=$(cpu_us "$DOOR_PID")
  spent=$((after - before))
  echo "idle wait of 30 s with a terminal as local screen ($LOCALTTY): $((spent / 1000)).$(printf '%03d' $((spent % 1000))) ms of CPU"
  [ "$spent" -le 30000 ] || { echo "FAIL: more than 30 ms of CPU" >&2; return 1; }
}

main_tty "$@"
