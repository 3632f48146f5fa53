#!/usr/bin/env bash
# Starts the real program in an X session (Xvfb, openbox), checks the window's
# title, its place at the top right corner, and that a click on a cell puts the
# cell's text on the clipboard.
set -euo pipefail
bin=$(readlink -f "$1")
for tool in Xvfb openbox xdotool xclip xwininfo; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool missing"; exit 0; }
done
work=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"; }
trap cleanup EXIT

for d in $(seq 140 199); do [ -e /tmp/.X11-unix/X$d ] || [ -e /tmp/.X$d-lock ] || break; done
export DISPLAY=:$d
Xvfb "$DISPLAY" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 & pids+=($!)
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 & pids+=($!)
sleep 0.5

export XDG_DATA_HOME=$work/data
mkdir -p "$XDG_DATA_HOME/korvalind"
printf '[Mail]\r\nalice=s3cret=x\r\nbob=hunter2\r\n' > "$work/creds.txt"
printf 'REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Korvalind]\r\n"Filepath"="%s"\r\n"fsStayOnTop"=dword:00000001\r\n"Position"=dword:00000000\r\n"Buttons"=dword:00000000\r\n"Lock"=dword:00000000\r\n"Lang"="ru"\r\n' \
  "$work/creds.txt" > "$XDG_DATA_HOME/korvalind/HKEY_LOCAL_MACHINE.reg"

unset QT_QPA_PLATFORM
"$bin" >"$work/out.log" 2>&1 & pids+=($!)
win=""
for _ in $(seq 100); do
  win=$(xdotool search --onlyvisible --name '^Korvalind$' 2>/dev/null | head -1) && [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || { echo "FAIL: no window titled Korvalind"; cat "$work/out.log"; exit 1; }
sleep 1

# The frame's right edge sits at the screen's right edge, its top at 0.
read -r X Y WIDTH HEIGHT < <(xwininfo -id "$win" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} /Width:/{w=$NF} /Height:/{h=$NF} END{print x, y, w, h}')
read -r EL ER ET EB < <(xprop -id "$win" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
FX=$((X - EL)); FY=$((Y - ET)); FW=$((WIDTH + EL + ER))
echo "frame at $FX,$FY width $FW; client at $X,$Y size ${WIDTH}x$HEIGHT"
if [ $((FX + FW)) -ne 1280 ] || [ "$FY" -ne 0 ]; then
  echo "FAIL: the window's frame is not at the top right corner"; exit 1
fi

# Click the Pass cell of the second row (rows: [Mail], alice=..., bob=...).
# The list starts below the menu bar; rows are 18 pixels high after a title row.
click_cell() { # column-x row-index
  local menu=$(( HEIGHT - 246 ))
  local y=$(( Y + menu + 18 + $2 * 18 + 9 ))
  xdotool mousemove $(( X + $1 )) "$y" click 1
  sleep 0.4
}
click_cell 150 1
got=$(xclip -o -selection clipboard 2>/dev/null || true)
[ "$got" = "s3cret=x" ] || { echo "FAIL: clipboard holds '$got' after clicking alice's password"; exit 1; }
click_cell 40 2
got=$(xclip -o -selection clipboard 2>/dev/null || true)
[ "$got" = "bob" ] || { echo "FAIL: clipboard holds '$got' after clicking bob's login"; exit 1; }
