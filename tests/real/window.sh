#!/usr/bin/env bash
# The real program at the top right corner, and a click on a cell puts the
# cell's text on the clipboard.
set -euo pipefail
bin=$(readlink -f "$1")
source "$(dirname "$0")/lib.sh"
start_session tray
machine_with_file '[Mail]\r\nalice=s3cret=x\r\nbob=hunter2\r\n'
start_program "$bin"
win=$(window_named '^Korvalind$') || fail "no window titled Korvalind"
settled_frame_of "$win"
echo "frame at $FX,$FY width $FW; client at $X,$Y size ${WIDTH}x$HEIGHT"
if [ $((FX + FW)) -ne 1280 ] || [ "$FY" -ne "$(work_area_top)" ]; then
  fail "the window's frame is not at the top right corner"
fi
[ "$WIDTH" -eq 224 ] || fail "the client area is $WIDTH pixels wide, not 224"

got=$(cell_text 1 1)
[ "$got" = "s3cret=x" ] || fail "clipboard holds '$got' after clicking alice's password"
got=$(cell_text 0 2)
[ "$got" = "bob" ] || fail "clipboard holds '$got' after clicking bob's login"
echo "the window, its place and the clipboard are right"
