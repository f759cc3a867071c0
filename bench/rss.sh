#!/usr/bin/env bash
# Resident memory of a door waiting at its first question (VmHWM: the peak so
# far, VmRSS: now). Usage: bench/rss.sh [path/to/gravlok]. Fails above 8 MB.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=bench/idle_cpu.sh
source "$here/idle_cpu.sh"

# A field of /proc/<pid>/status in kB.
status_kb() { awk -v f="$2:" '$1 == f { print $2 }' "/proc/$1/status"; }

main_rss() {
  local binary=${1:-build/gravlok}
  BENCH_DIR=$(mktemp -d /tmp/gravlok-bench-XXXXXX)
  local dir=$BENCH_DIR
  trap cleanup EXIT
  make_game "$binary" "$dir"
  start_door "$dir"
  wait_for_question "$dir"
  sleep 1
  local hwm rss
  hwm=$(status_kb "$DOOR_PID" VmHWM)
  rss=$(status_kb "$DOOR_PID" VmRSS)
  echo "waiting door: VmHWM ${hwm} kB, VmRSS ${rss} kB"
  kill -TERM "$DOOR_PID"
  wait "$DOOR_PID" || true
  DOOR_PID=
  if [ "$hwm" -gt 8192 ]; then
    echo "FAIL: resident memory above 8 MB" >&2
    return 1
  fi
}

main_rss "$@"
