#!/usr/bin/env bash
# A start that a settings error cut short, in a real session with a tray: the
# error box is closed with Enter, the window is minimised by its title bar
# button, and it must stay reachable: it has no taskbar button, the tray shows
# its icon and a double-click on the icon brings the window back.
set -euo pipefail
bin=$(readlink -f "$1")
source "$(dirname "$0")/lib.sh"
start_session tray

# The tray icon's window: a child of trayer's panel named after the program.
tray_icon() {
  xwininfo -root -tree | awk '/"panel": \("panel" "trayer"\)/{p=1} p && !found && /"Korvalind": \("korvalind"/{print $1; found=1}'
}

# The shown window of the main window's width (the error box is wider).
main_window() {
  local w
  for w in $(xdotool search --onlyvisible --name '^Korvalind$' 2>/dev/null || true); do
    [ "$(xwininfo -id "$w" | awk '/Width:/{print $NF}')" = 224 ] && { echo "$w"; return; }
  done
  true
}

map_state() {
  xwininfo -id "$1" 2>/dev/null | awk '/Map State:/{print $NF}'
}

# A shown box of the program (any of its windows that is not the main window).
error_box() {
  local w
  for w in $(xdotool search --onlyvisible --name '^Korvalind$' 2>/dev/null || true); do
    [ "$(xwininfo -id "$w" | awk '/Width:/{print $NF}')" = 224 ] || { echo "$w"; return; }
  done
  true
}

# Waits until the window's map state is $2 (IsViewable or IsUnMapped).
wait_map_state() {
  for _ in $(seq 100); do
    [ "$(map_state "$1")" = "$2" ] && return 0
    sleep 0.1
  done
  return 1
}

run_case() {
  local name=$1
  echo "case $name"
  start_program "$bin"
  window_named '^Korvalind$' >/dev/null || fail "$name: no window came up"
  # Every error box is closed with Enter once it has the keys; the next one
  # may follow a moment after.
  local boxes=0 main box
  for _ in $(seq 200); do [ -n "$(error_box)" ] && break; sleep 0.05; done
  for _ in $(seq 40); do
    box=$(error_box)
    [ -n "$box" ] || break
    for _ in $(seq 200); do [ "$(active_window)" = "$box" ] && break; sleep 0.05; done
    [ "$(active_window)" = "$box" ] || fail "$name: the error box does not have the keys"
    xdotool key Return
    boxes=$((boxes + 1))
    for _ in $(seq 200); do [ "$(map_state "$box")" = IsViewable ] || break; sleep 0.05; done
    sleep 0.5
  done
  [ "$boxes" -gt 0 ] || fail "$name: no error box was shown"
  [ -z "$(error_box)" ] || fail "$name: an error box stays open"
  main=$(main_window)
  [ -n "$main" ] || fail "$name: the main window is not shown after the boxes"
  [[ "$(xprop -id "$main" _NET_WM_STATE)" == *_NET_WM_STATE_SKIP_TASKBAR* ]] ||
    fail "$name: the main window would have a taskbar button"

  # The minimise button: third from the right on openbox's title bar.
  frame_of "$main"
  local el er et eb
  read -r el er et eb < <(xprop -id "$main" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  xdotool mousemove $((X + WIDTH + er - 42)) $((Y - et + 9)) click 1
  sleep 1
  wait_map_state "$main" IsUnMapped || fail "$name: the minimise button did not hide the window"
  # The tray embeds the icon and lays itself out again: its place is read once
  # it keeps still.
  local icon="" at="" last=""
  for _ in $(seq 100); do
    icon=$(tray_icon)
    at=""
    [ -n "$icon" ] && at=$(xwininfo -id "$icon" 2>/dev/null |
      awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} END{print x, y}')
    [ -n "$at" ] && [ "$at" = "$last" ] && break
    last=$at
    sleep 0.2
  done
  [ -n "$icon" ] || fail "$name: the window is hidden and the tray shows no icon"
  local ix iy
  read -r ix iy <<<"$at"
  xdotool mousemove $((ix + 11)) $((iy + 11)) click --repeat 2 --delay 80 1
  wait_map_state "$main" IsViewable || fail "$name: a double-click on the icon did not show the window"
  for _ in $(seq 200); do [ -z "$(tray_icon)" ] && break; sleep 0.05; done
  [ -z "$(tray_icon)" ] || fail "$name: the icon stayed after the window came back"
  kill "${pids[-1]}" 2>/dev/null || true
  wait "${pids[-1]}" 2>/dev/null || true
  sleep 0.3
}

# Position on, PosY never stored: "Failed to get data for 'PosY'".
export XDG_DATA_HOME=$work/data-posy
mkdir -p "$XDG_DATA_HOME/korvalind"
printf 'REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Korvalind]\r\n"FilePath"=""\r\n"fsStayOnTop"=dword:00000001\r\n"Position"=dword:00000001\r\n"Buttons"=dword:00000000\r\n"Lock"=dword:00000000\r\n"Lang"="ru"\r\n' \
  > "$XDG_DATA_HOME/korvalind/HKEY_LOCAL_MACHINE.reg"
run_case position-without-posy

# A first run whose store cannot be written: a folder stands where the hive goes.
export XDG_DATA_HOME=$work/data-unwritable
mkdir -p "$XDG_DATA_HOME/korvalind/HKEY_LOCAL_MACHINE.reg"
run_case first-run-store-not-writable

echo "after a start-up settings error the window stays reachable through the tray"
