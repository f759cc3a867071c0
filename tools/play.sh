#!/usr/bin/env bash
# Plays a local game in this terminal: a play folder made from kit/ on first
# use (and kept afterwards), a local-mode DOOR.SYS for the login name, ANSI
# on, 60 minutes.
set -euo pipefail
binary=$(realpath "$1")
play=$2
here=$(cd "$(dirname "$0")/.." && pwd)
if [ ! -d "$play" ]; then
  mkdir -p "$play"
  cp "$here"/kit/* "$play"/
fi
name=$(id -un 2>/dev/null || echo "${USER:-sysop}")
name=$(printf '%s' "$name" | tr -cd 'A-Za-z0-9_-')
[ -n "$name" ] || name=Sysop
ln -sf "$binary" "$play/gravlok"
printf '%s\r\n' "COM0:" "0" "8" "1" "0" "Y" "Y" "Y" "Y" "$name" "Local" \
  "000-0000" "000-0000" "" "100" "1" "01/01/26" "3600" "60" "GR" "25" > "$play/DOOR.SYS"
cd "$play"
unset FOSSIL
exec ./gravlok
