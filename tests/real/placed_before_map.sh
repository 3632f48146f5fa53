#!/usr/bin/env bash
# The main window is placed before it is mapped: from its map on it stands at
# one place only, the top right corner (below a panel the window manager keeps
# windows clear of), and never moves there afterwards.
# placed_before_map.sh PROGRAM POSITION_WATCHER
set -euo pipefail
bin=$(readlink -f "$1")
watcher=$(readlink -f "$2")
source "$(dirname "$0")/lib.sh"
start_session tray
machine_with_file '[Mail]\r\nalice=s3cret\r\n'

unset QT_QPA_PLATFORM
"$watcher" 2 "$bin" >"$work/places.log" 2>"$work/out.log" &
watcher_pid=$!
pids+=("$watcher_pid")
for _ in $(seq 100); do
  grep -q '^started ' "$work/places.log" && break
  sleep 0.05
done
read -r _ program_pid < <(grep '^started ' "$work/places.log") ||
  fail "the watcher did not start the program"
pids+=("$program_pid")
wait "$watcher_pid" || fail "the watcher saw no window of the program mapped"
echo "seen from the map on:"
grep -E '^(map|moved) ' "$work/places.log" | sed 's/^/  /' || true
grep -q '^map ' "$work/places.log" || fail "no map of the main window was seen"
grep -q '^moved ' "$work/places.log" && fail "the main window moved after it was mapped"

# The one place is the designed one.
win=$(window_named '^Korvalind$') || fail "no window titled Korvalind"
settled_frame_of "$win"
read -r _ mx my < <(grep '^map ' "$work/places.log")
[ "$X $Y" = "$mx $my" ] || fail "the window stands at $X,$Y, not where it was mapped ($mx,$my)"
top=$(work_area_top)
[ $((FX + FW)) = 1280 ] && [ "$FY" = "$top" ] ||
  fail "the frame ${FW}x$FH at $FX,$FY is not at the top right corner (top $top)"
echo "the main window was mapped at its place and stayed there"
