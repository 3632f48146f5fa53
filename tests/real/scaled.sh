#!/usr/bin/env bash
# On a screen that scales the windows twice (QT_SCALE_FACTOR=2, or the
# desktop's Xft.dpi 192) the text is drawn twice as big, not as 1x glyphs set twice as far
# apart: a row of the list, shot from the screen at 2x, holds ink twice as
# wide and twice as tall as the same row at 1x. At 2x and 1.5x the locked
# window and the window after its unlock stand at the top right corner, wholly
# in the work area, and the unlock gives the window its own heights times the
# scale (with the button bar on, 258 more than the locked window: the bar
# shows below the list, six pixels of the program's apart).
set -euo pipefail
bin=$(readlink -f "$1")
source "$(dirname "$0")/lib.sh"
start_session
need_tools import convert
machine_with_file '[Mail]\r\nalice=s3cret\r\nbob=hunter2\r\n'

# ink SCALE [dpi]: starts the program at that scale (with "dpi", through the
# desktop's Xft.dpi instead) and sets INK_W and INK_H, the width and height of
# the dark pixels in the list's second row ("alice", "s3cret").
ink() {
  local s=$1 win
  if [ "${2:-}" = dpi ]; then
    xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	$((96 * s))
"
    start_program "$bin"
  else
    QT_SCALE_FACTOR=$s start_program "$bin"
  fi
  # The window once it stays the same one: the first one found may still be
  # made anew while the program starts.
  local last=""
  for _ in $(seq 20); do
    win=$(window_named '^Korvalind$') || fail "no window titled Korvalind at scale $s"
    [ "$win" = "$last" ] && xwininfo -id "$win" >/dev/null 2>&1 && break
    last=$win
    sleep 0.3
  done
  settled_frame_of "$win"
  sleep 0.5
  import -window "$win" "$work/shot$s.png" || fail "no screenshot at scale $s"
  kill "$program_pid"
  wait "$program_pid" 2>/dev/null || true
  xprop -root -remove RESOURCE_MANAGER
  # The list fills the bottom 246 logical pixels: its title row, then rows
  # of 18; the crop keeps off the grid lines.
  local top=$((HEIGHT - 246 * s + 36 * s))
  local box
  box=$(convert "$work/shot$s.png" -crop "$((WIDTH - 4 * s))x$((14 * s))+$((2 * s))+$((top + 2 * s))" \
    +repage -colorspace gray -threshold 50% -trim -format '%w %h' info:) ||
    fail "the screenshot at scale $s could not be read"
  read -r INK_W INK_H <<<"$box"
}

# Another face at the same size may differ by a pixel or two each way.
within() { [ $(($1 - $2)) -le "$3" ] && [ $(($2 - $1)) -le "$3" ]; }
ink 1
w1=$INK_W h1=$INK_H
echo "the row's ink at 1x: ${w1}x$h1"
[ "$h1" -ge 6 ] && [ "$w1" -ge 60 ] || fail "at 1x the row's ink is ${w1}x$h1: no text read"
for how in "" dpi; do
  what="at 2x${how:+ (Xft.dpi 192)}"
  ink 2 $how
  echo "$what: ${INK_W}x$INK_H"
  within "$INK_H" $((2 * h1)) 5 || fail "$what the text is $INK_H pixels tall, not about $((2 * h1))"
  within "$INK_W" $((2 * w1)) $((w1 / 5 + 4)) ||
    fail "$what the text is $INK_W pixels wide, not about $((2 * w1))"
done
echo "at 2x the text is drawn twice as big"

# unlocked_at SCALE BUTTONS: a locked start at the scale, no master password
# stored, and its unlock by keys; sets LOCKED and UNLOCKED, the client heights
# before and after.
unlocked_at() {
  scale=$1
  machine_with_file '[Mail]\r\nalice=s3cret\r\n' '"Lock"=dword:00000001' '"Lang"="en"' \
    "\"Buttons\"=dword:0000000$2"
  QT_SCALE_FACTOR=$1 start_program "$bin"
  local main
  main=$(wait_active '^Enter password$' "the locked start at $1x")
  settled_frame_of "$main"
  LOCKED=$HEIGHT
  echo "locked at $1x: frame ${FW}x$FH at $FX,$FY, client ${WIDTH}x$HEIGHT"
  in_work_area "the locked window at $1x"
  [ $((FX + FW)) = 1280 ] && [ "$FY" = 0 ] || fail "at $1x the locked window is not at the top right corner"
  press x BackSpace # typed and deleted: the empty text verifies now
  sleep 0.3
  press Return
  [ "$(wait_active '^Korvalind$' "the unlock at $1x")" = "$main" ] ||
    fail "the unlock at $1x gave the keys to another window"
  settled_frame_after "$main" "$LOCKED"
  UNLOCKED=$HEIGHT
  echo "unlocked at $1x with Buttons $2: frame ${FW}x$FH at $FX,$FY, client ${WIDTH}x$HEIGHT"
  in_work_area "the unlocked window at $1x"
  [ $((FX + FW)) = 1280 ] && [ "$FY" = 0 ] ||
    fail "at $1x the unlocked window is not at the top right corner"
  [ "$WIDTH" = "$(scaled 224)" ] || fail "at $1x the unlocked client is $WIDTH wide, not $(scaled 224)"
  kill "$program_pid"
  wait "$program_pid" 2>/dev/null || true
}
for s in 2 1.5; do
  # Without the bar the client area below the menu bar becomes 248 high, the
  # locked one being 20: 228 more. With it the window grows by 258.
  unlocked_at "$s" 0
  near $((UNLOCKED - LOCKED)) "$(scaled 228)" ||
    fail "at ${s}x the unlock without the bar made the client $((UNLOCKED - LOCKED)) higher, not $(scaled 228)"
  unlocked_at "$s" 1
  near $((UNLOCKED - LOCKED)) "$(scaled 258)" ||
    fail "at ${s}x the unlock with the bar made the client $((UNLOCKED - LOCKED)) higher, not $(scaled 258)"
done
echo "at 2x and 1.5x the unlock gives the window its heights times the scale, at its place"
