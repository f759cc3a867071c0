#!/usr/bin/env bash
# CPU time of a door waiting 10 seconds at the first question, and how fast
# it is gone after SIGTERM. Usage: bench/idle_cpu.sh [path/to/gravlok]
# Fails when the wait costs more than 20 ms of CPU or the exit takes more than 250 ms.
set -euo pipefail

# Make a game folder with DOOR.SYS, small screens, newday.dat and a player file; link the program in.
make_game() {
  local binary=$1 dir=$2
  printf '%s\r\n' "COM1:" "2400" "8" "1" "2400" "Y" "Y" "Y" "Y" "BENCH" "Nowhere" \
    "555-1212" "555-1212" "NOPASS" "10" "1" "12/21/26" "3600" "60" "GR" "24" >"$dir/DOOR.SYS"
  printf 'WELCOME\r\n' >"$dir/welcome.ans"
  printf 'BASE ONE\r\n' >"$dir/base1.ans"
  printf '1\r\n' >"$dir/newday.dat"
  printf '%s\r\n' "Blaze" "land1" "1" "0" "0" "10000" "t" "1" "0" "0" "0" "0" "0" "0" "BENCH" \
    >"$dir/BENCH.dat"
  ln -s "$(realpath "$binary")" "$dir/gravlok"
}

# Start the door in dir over FOSSIL=stdio: input from a FIFO held open, output to a file.
# Sets DOOR_PID. The door gets a session of its own, so it finds no terminal to draw on.
start_door() {
  local dir=$1
  mkfifo "$dir/in"
  exec 3<>"$dir/in"
  local detach=()
  command -v setsid >/dev/null && detach=(setsid)
  (cd "$dir" && FOSSIL=stdio exec "${detach[@]}" ./gravlok <&3 >"$dir/out" 2>"$dir/err") &
  DOOR_PID=$!
}

# Wait (at most 30 s) until the door has asked its first question.
wait_for_question() {
  local dir=$1
  for _ in $(seq 300); do
    grep -q 'Have you ever used Gravlok Before' "$dir/out" 2>/dev/null && return 0
    kill -0 "$DOOR_PID" 2>/dev/null || { echo "the door ended early:" >&2; cat "$dir/err" >&2; return 1; }
    sleep 0.1
  done
  echo "the door never asked its question" >&2
  return 1
}

# CPU time of a process so far, in microseconds (scheduler statistics, else clock ticks).
cpu_us() {
  local pid=$1
  if [ -r "/proc/$pid/schedstat" ]; then
    awk '{ printf "%d\n", $1 / 1000 }' "/proc/$pid/schedstat"
  else
    local hz
    hz=$(getconf CLK_TCK)
    awk -v hz="$hz" '{ sub(/^.*\) /, ""); printf "%d\n", ($12 + $13) * 1000000 / hz }' "/proc/$pid/stat"
  fi
}

# Stop a door still running and remove the game folder.
cleanup() {
  if [ -n "${DOOR_PID:-}" ]; then kill -9 "$DOOR_PID" 2>/dev/null || true; fi
  if [ -n "${BENCH_DIR:-}" ]; then rm -rf "$BENCH_DIR"; fi
}

# Nanoseconds of the wall clock.
now_ns() { date +%s%N; }

main() {
  local binary=${1:-build/gravlok}
  BENCH_DIR=$(mktemp -d /tmp/gravlok-bench-XXXXXX)
  local dir=$BENCH_DIR
  trap cleanup EXIT
  make_game "$binary" "$dir"
  start_door "$dir"
  wait_for_question "$dir"

  local before after spent total
  before=$(cpu_us "$DOOR_PID")
  sleep 10
  after=$(cpu_us "$DOOR_PID")
  spent=$((after - before))
  total=$((after / 1000))
  echo "idle wait of 10 s at the question: $((spent / 1000)).$(printf '%03d' $((spent % 1000))) ms of CPU (whole run so far: ${total} ms)"

  local t0 t1 code=0 latency
  t0=$(now_ns)
  kill -TERM "$DOOR_PID"
  wait "$DOOR_PID" || code=$?
  t1=$(now_ns)
  DOOR_PID=
  latency=$(((t1 - t0) / 1000000))
  echo "SIGTERM to exit: ${latency} ms, exit code ${code}"

  local failed=0
  [ "$spent" -le 20000 ] || { echo "FAIL: the idle wait used more than 20 ms of CPU" >&2; failed=1; }
  [ "$latency" -le 250 ] || { echo "FAIL: the door took more than 250 ms to go" >&2; failed=1; }
  [ "$code" -eq 1 ] || { echo "FAIL: exit code $code after SIGTERM, not 1" >&2; failed=1; }
  return $failed
}

if [[ "${BASH_SOURCE[0]}" == "$0" ]]; then main "$@"; fi
