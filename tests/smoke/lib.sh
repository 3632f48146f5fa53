# Shared steps of the real-window checks: an X session of their own (Xvfb and
# openbox), a fresh machine root whose hive names a credential file, and the
# list's cells by row and column.
# shellcheck shell=bash

need_tools() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool missing"; exit 0; }
  done
}

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; [ -f "$work/out.log" ] && cat "$work/out.log"; exit 1; }

# start_x FIRST_DISPLAY: Xvfb on the first free display from there, then openbox.
start_x() {
  local d
  for d in $(seq "$1" $(($1 + 59))); do [ -e /tmp/.X11-unix/X$d ] || [ -e /tmp/.X$d-lock ] || break; done
  export DISPLAY=:$d
  Xvfb "$DISPLAY" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 & pids+=($!)
  for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  xdpyinfo >/dev/null 2>&1 || fail "Xvfb did not start on $DISPLAY"
  openbox >/dev/null 2>&1 & pids+=($!)
  sleep 0.5
}

# machine_with_file CONTENT: a machine root whose FilePath names a new credential
# file holding CONTENT (printf format); sets $cred.
machine_with_file() {
  export XDG_DATA_HOME=$work/data
  mkdir -p "$XDG_DATA_HOME/korvalind"
  cred=$work/creds.txt
  # shellcheck disable=SC2059
  printf "$1" > "$cred"
  printf 'REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Korvalind]\r\n"FilePath"="%s"\r\n"fsStayOnTop"=dword:00000001\r\n"Position"=dword:00000000\r\n"Buttons"=dword:00000000\r\n"Lock"=dword:00000000\r\n"Lang"="ru"\r\n' \
    "$cred" > "$XDG_DATA_HOME/korvalind/HKEY_LOCAL_MACHINE.reg"
}

start_program() {
  unset QT_QPA_PLATFORM
  "$1" >"$work/out.log" 2>&1 & pids+=($!)
}

# window_named REGEX: waits for a visible window whose title matches; prints its id.
window_named() {
  local id=""
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

# client_geometry WIN: sets X Y WIDTH HEIGHT (the client area, menu bar included)
# and FX FY FW (the frame, from the window manager's frame extents).
client_geometry() {
  read -r X Y WIDTH HEIGHT < <(xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} /Width:/{w=$NF} /Height:/{h=$NF} END{print x, y, w, h}')
  local el er et eb
  read -r el er et eb < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  FX=$((X - el)); FY=$((Y - et)); FW=$((WIDTH + el + er))
}

# cell_text COLUMN ROW: clicks a cell of the list (column 0 Login, 1 Pass; rows
# from 0 below the title row) and prints what the clipboard then holds.
cell_text() {
  local menu=$((HEIGHT - 246)) x
  [ "$1" = 0 ] && x=40 || x=150
  xdotool mousemove $((X + x)) $((Y + menu + 18 + $2 * 18 + 9)) click 1
  sleep 0.4
  xclip -o -selection clipboard 2>/dev/null || true
}
