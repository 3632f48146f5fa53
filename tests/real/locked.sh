#!/usr/bin/env bash
# The start-up lock in a real session, with no master password stored (only the
# empty text verifies, once the box has changed): the box and OK stand whole in
# the client area, whose top the empty menu bar gave up, and the window unlocks
# by keys alone (also after Alt+X, the shortcut of a hidden menu) and, in a
# second run, by the mouse.
set -euo pipefail
bin=$(readlink -f "$1")
source "$(dirname "$0")/lib.sh"
start_session tray
machine_with_file '[Mail]\r\nalice=s3cret\r\n' '"Lock"=dword:00000001' '"Lang"="en"'

# locked_start: the program in the locked layout; sets $main and its geometry.
locked_start() {
  start_program "$bin"
  main=$(wait_active '^Enter password$' "the locked start")
  settled_frame_of "$main"
  echo "locked: client ${WIDTH}x$HEIGHT"
  # ed_passw and btn_okpassw: client top 8, 21 high.
  [ "$HEIGHT" -ge 29 ] || fail "the client area is $HEIGHT high: the box and OK (top 8, 21 high) are cut"
  locked_height=$HEIGHT
  locked_asked=$(asked_height "$main")
}

# wait_unlocked WHAT: the caption turns to "Korvalind"; the list then copies by keys.
wait_unlocked() {
  [ "$(wait_active '^Korvalind$' "$1")" = "$main" ] || fail "$1: the keys went to another window"
  # The caption may turn before the window manager has given the window its
  # new height.
  settled_frame_after "$main" "$locked_height"
  local bar=$((HEIGHT - 248)) # the unlock makes the client area 248 high without Buttons
  echo "unlocked: client ${WIDTH}x$HEIGHT, menu bar $bar"
  [ "$bar" -gt 10 ] || fail "$1: no menu bar above the 248-pixel client area"
  [ "$locked_asked" = $((20 + bar)) ] ||
    fail "locked, the window asked for a client area $locked_asked high, not the 20 pixels below a $bar-pixel menu bar plus that bar"
  [ "$locked_height" = "$locked_asked" ] || { wm_heightens_low_windows && [ "$locked_height" -gt "$locked_asked" ]; } ||
    fail "locked, the client area was $locked_height high, not the $locked_asked it asked for"
  press Down
  wait_clipboard s3cret "Down after $1"
}

locked_start
# File > Exit's shortcut, hidden while locked: it neither ends the program nor
# types into the box, so the right password typed next still unlocks.
press alt+x
sleep 0.3
program_running || fail "Alt+X ended the locked program"
press x BackSpace # typed and deleted: the empty text verifies now
sleep 0.3
press Return
wait_unlocked "Alt+X, then Enter in the box"
press alt+x
for _ in $(seq 60); do program_running || break; sleep 0.05; done
program_running && fail "Alt+X did not end the program"

locked_start
xdotool mousemove $((X + 8 + 60)) $((Y + 8 + 10)) click 1 # into the box
press x BackSpace
sleep 0.3
xdotool mousemove $((X + 144 + 36)) $((Y + 8 + 10)) click 1 # on OK
wait_unlocked "a click on OK"
echo "the locked window shows its box and OK whole and unlocks by keys and by mouse"
