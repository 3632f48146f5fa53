#!/usr/bin/env bash
# One running copy: a second start brings the running window forward (also
# from the tray, also while locked) and ends at once, with the settings and the
# credential file untouched and no second window. Minimised right after, the
# window hides behind the tray icon and stays hidden.
set -euo pipefail
bin=$(readlink -f "$1")
source "$(dirname "$0")/lib.sh"
start_session tray

one_window_titled() {
  local n
  n=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | wc -l)
  [ "$n" = 1 ] || fail "$2: $n windows titled '$1'"
}

machine_with_file '[Mail]\r\nalice=s3cret\r\n'
start_program "$bin"
main=$(wait_active '^Korvalind$' "start-up")

xdotool windowminimize "$main" # hidden behind the tray icon
for _ in $(seq 60); do
  xwininfo -id "$main" | grep -q IsViewable || break
  sleep 0.05
done
xwininfo -id "$main" | grep -q IsViewable && fail "minimising left the main window shown"
second_start "from the tray"
[ "$(wait_active '^Korvalind$' "the second start from the tray")" = "$main" ] ||
  fail "from the tray, the second start gave the keys to another window"
xwininfo -id "$main" | grep -q IsViewable || fail "from the tray, the window stayed hidden"
one_window_titled '^Korvalind$' "after the second start from the tray"
echo "a second start shows the window hidden in the tray"

# Minimised right after a second start brought it forward: hidden behind the
# tray icon, and it stays hidden (it does not come back, framed or not, once
# the window manager catches up); the next second start shows it framed.
# Empty while the window manager is changing the frame xwininfo reads.
map_state() { xwininfo -id "$main" 2>/dev/null | awk '/Map State:/{print $NF}' || true; }
for round in 1 2 3; do
  xdotool windowminimize "$main"
  state=""
  for _ in $(seq 150); do
    state=$(map_state)
    [ "$state" = IsUnMapped ] && break
    sleep 0.02
  done
  [ "$state" = IsUnMapped ] || fail "round $round: minimising right after a second start left the window $state"
  for _ in $(seq 50); do
    [ "$(map_state)" = IsViewable ] &&
      fail "round $round: the window came back after minimising right after a second start"
    sleep 0.02
  done
  xdotool search --onlyvisible --class korvalind >/dev/null 2>&1 ||
    fail "round $round: hidden, but the tray shows no icon"
  second_start "round $round: from the tray after a minimise"
  [ "$(wait_active '^Korvalind$' "round $round: the second start after a minimise")" = "$main" ] ||
    fail "round $round: after a minimise the second start gave the keys to another window"
  frame_of "$main"
  [ "$FH" -gt "$HEIGHT" ] || fail "round $round: the window came back without its frame" # its title bar
done
echo "minimised right after a second start, the window hides behind the icon and comes back framed"

other_window
second_start "from behind another window"
[ "$(wait_active '^Korvalind$' "the second start")" = "$main" ] ||
  fail "the second start gave the keys to another window"
one_window_titled '^Korvalind$' "after the second start"
echo "a second start brings the running window forward"

press alt+x
for _ in $(seq 100); do program_running || break; sleep 0.05; done
program_running && fail "Alt+X did not end the first copy"

# With the start-up lock the window comes forward still locked.
machine_with_file '[Mail]\r\nalice=s3cret\r\n' '"Lock"=dword:00000001'
start_program "$bin"
locked=$(window_named '^Введите пароль$') || fail "no locked window"
other_window
second_start "while locked"
[ "$(wait_active '^Введите пароль$' "the second start while locked")" = "$locked" ] ||
  fail "while locked, the second start gave the keys to another window"
one_window_titled '^Введите пароль$' "while locked"
xdotool search --onlyvisible --name '^Korvalind$' >/dev/null 2>&1 &&
  fail "the second start unlocked the window"
echo "a second start keeps the lock"

# A first copy that is stopped keeps its lock and its socket but answers
# nothing: the later start says so and opens a window of its own.
first_pid=$program_pid
kill -STOP "$first_pid"
start_program "$bin"
locked_windows() { xdotool search --onlyvisible --name '^Введите пароль$' 2>/dev/null | wc -l; }
for _ in $(seq 400); do
  [ "$(locked_windows)" = 2 ] && break
  sleep 0.05
done
kill -CONT "$first_pid"
[ "$(locked_windows)" = 2 ] ||
  fail "with the first copy stopped, the later start opened no window: $(cat "$work/out.log")"
grep -q "the running copy does not answer; starting another" "$work/out.log" ||
  fail "the later start did not say why it runs alongside: $(cat "$work/out.log")"
echo "a stopped first copy does not keep the user out"
