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

# A panel or a switcher finds the installed entry by the window's class, and
# draws the icon the window carries at the sizes of title bars, panels and
# switchers, none of them scaled from another.
entry=$(dirname "$0")/../../resources/org.example.kv.Korvalind.desktop
class=$(sed -n 's/^StartupWMClass=//p' "$entry")
[ -n "$class" ] || fail "the desktop entry names no StartupWMClass"
xprop -id "$win" WM_CLASS | grep -q ", \"$class\"$" ||
  fail "the window's class is not the entry's $class: $(xprop -id "$win" WM_CLASS)"
icons=$(xprop -id "$win" -notype _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | tr '\n' ' ')
[ "$icons" = "Icon (16 x 16) Icon (32 x 32) Icon (48 x 48) " ] ||
  fail "the window carries its icon as: ${icons:-nothing}"

got=$(cell_text 1 1)
[ "$got" = "s3cret=x" ] || fail "clipboard holds '$got' after clicking alice's password"
got=$(cell_text 0 2)
[ "$got" = "bob" ] || fail "clipboard holds '$got' after clicking bob's login"
echo "the window, its place, its class and icon, and the clipboard are right"
