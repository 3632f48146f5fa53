#!/usr/bin/env bash
# Starts the real program in an X session (Xvfb, openbox), opens the Add record
# window with Ctrl+A, types a section, a login and a password, presses OK from
# the keyboard and checks that the credential file on disk holds the record.
set -euo pipefail
bin=$(readlink -f "$1")
for tool in Xvfb openbox xdotool xdpyinfo; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool missing"; exit 0; }
done
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; [ -f "$work/out.log" ] && cat "$work/out.log"; exit 1; }

for d in $(seq 200 259); do [ -e /tmp/.X11-unix/X$d ] || [ -e /tmp/.X$d-lock ] || break; done
export DISPLAY=:$d
Xvfb "$DISPLAY" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 & pids+=($!)
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || fail "Xvfb did not start on $DISPLAY"
openbox >/dev/null 2>&1 & pids+=($!)
sleep 0.5

# A machine of its own: the hive names the credential file.
export XDG_DATA_HOME=$work/data
mkdir -p "$XDG_DATA_HOME/korvalind"
cred=$work/creds.txt
printf '[Mail]\r\nalice=x\r\n' > "$cred"
printf 'REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Korvalind]\r\n"FilePath"="%s"\r\n"fsStayOnTop"=dword:00000001\r\n"Position"=dword:00000000\r\n"Buttons"=dword:00000000\r\n"Lock"=dword:00000000\r\n"Lang"="ru"\r\n' \
  "$cred" > "$XDG_DATA_HOME/korvalind/HKEY_LOCAL_MACHINE.reg"

# Waits for a visible window whose title matches; prints its id.
window_named() {
  local id=""
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

unset QT_QPA_PLATFORM
"$bin" >"$work/out.log" 2>&1 & pids+=($!)
main=$(window_named '^Korvalind$') || fail "no window titled Korvalind"
sleep 1
xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main"
xdotool key --clearmodifiers ctrl+a
add=$(window_named '^Добавить запись$') || fail "Ctrl+A opened no Add record window"
xdotool windowactivate --sync "$add" 2>/dev/null || xdotool windowfocus --sync "$add"
sleep 0.3

# Focus starts in the name box; the tab order is name, password, OK, Cancel, section.
xdotool type --delay 30 'bob'
xdotool key Tab
xdotool type --delay 30 'hunter2'
xdotool key Tab Tab Tab
xdotool type --delay 30 'Work'
xdotool key shift+Tab shift+Tab Return   # back to OK, pressed

expected=$(printf '[Mail]\r\nalice=x\r\n[Work]\r\nbob=hunter2\r\n' | od -An -c)
for _ in $(seq 50); do
  [ "$(od -An -c "$cred")" = "$expected" ] && break
  sleep 0.1
done
[ "$(od -An -c "$cred")" = "$expected" ] || fail "the file holds: $(od -An -c "$cred")"
sleep 0.3
if xdotool search --onlyvisible --name '^Добавить запись$' >/dev/null 2>&1; then
  fail "the Add record window is still open after OK"
fi
echo "1 passed, 0 failed"
