#!/usr/bin/env bash
# Message boxes over a main window at the screen's edge lie wholly in the work
# area: the notice of an interrupted write over the main window at the top
# right corner (its long paths make the box much wider than the window), and
# an error box over a main window remembered partly off the screen's bottom
# right corner. At a scale too (KORVALIND_SCALE).
set -euo pipefail
bin=$(readlink -f "$1")
source "$(dirname "$0")/lib.sh"
start_session tray

# box_in_work_area WHAT: waits until a box of the program (titled as the
# program, not as wide as the main window) has the keys, checks that it lies
# in the work area above the main window, and closes it.
box_in_work_area() {
  local box="" id main=""
  for _ in $(seq 200); do
    id=$(active_window)
    if [ "$id" != 0 ] && [ "$(title_of "$id")" = Korvalind ]; then
      frame_of "$id"
      [ "$WIDTH" != "$(scaled 224)" ] && { box=$id; break; }
    fi
    sleep 0.05
  done
  [ -n "$box" ] || fail "$1: no box of the program has the keys"
  # The main window may still have the caption of the locked layout here.
  for id in $(xdotool search --onlyvisible --class korvalind); do
    [ "$id" != "$box" ] && [ "$(xwininfo -id "$id" | awk '/Width:/{print $NF}')" = "$(scaled 224)" ] &&
      main=$id
  done
  [ -n "$main" ] || fail "$1: the box came before the main window"
  settled_frame_of "$box"
  echo "scale $scale, $wm: $1: box ${FW}x$FH at $FX,$FY"
  in_work_area "$1"
  stacked_above "$box" "$main" || fail "$1: the box stands under the main window"
  press Return
  wait_active '^Korvalind$' "$1: closing the box" >/dev/null
}

# A write in place that was cut short left its marker: the paths of the file
# and of the copy of its old bytes.
machine_with_file '[Mail]\r\nalice=s3cret\r\n'
long=$work/a-folder-with-a-rather-long-name/and-another-one-below-it/credentials.txt
mkdir -p "$XDG_DATA_HOME/korvalind/Backups"
printf '%s\0%s\0' "$long" "$XDG_DATA_HOME/korvalind/Backups/credentials.txt.0123abcd.20270101-000000" \
  >"$XDG_DATA_HOME/korvalind/Backups/credentials.txt.0123abcd.writing"
start_program "$bin"
box_in_work_area "the notice of an interrupted write"

kill "$program_pid"
wait "$program_pid" 2>/dev/null || true
# Buttons deleted: its read fails at the start, after the window was placed.
machine_with_file '' '"Position"=dword:00000001' '"PosX"=dword:00000480' '"PosY"=dword:000002bc' \
  '"Buttons"=-'
start_program "$bin"
box_in_work_area "an error box over a window off the bottom right corner"
echo "every box lies in the work area"
