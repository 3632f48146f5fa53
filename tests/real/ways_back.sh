#!/usr/bin/env bash
# Every way back from the tray, the first time, many times over, under a whole
# desktop (KORVALIND_DESKTOP, see lib.sh): minimised by the desktop's own key,
# the window hides behind the icon; a double click on the icon, a single click
# where the tray is a StatusNotifierItem host, the icon's menu's Show and a
# second start each bring it back with the keys in the list, five times each.
# A watcher fails the check whenever the window is hidden while no icon is
# shown. At the end the window comes back from the states a window manager
# may leave it in (iconified, shaded, on another workspace) by a second start,
# and when the tray goes away.
# ways_back.sh PROGRAM
set -euo pipefail
bin=$(readlink -f "$1")
rounds=${KORVALIND_ROUNDS:-5}
source "$(dirname "$0")/lib.sh"
start_desktop

# Where the icon is, as "X Y" of its middle.
icon_position() {
  case $desktop in
    gnome) panel_icon_position 0 32 ;;
    plasma) panel_icon_position 740 60 ;;
    xfwm4) panel_icon_position 0 40 ;;
    *) xembed_icon_position ;;
  esac
}

# An icon is shown: an item registered with a host, or an icon in the XEmbed tray.
icon_shown() {
  if desktop_tray_is_sni; then
    sni_host_registered && [ -n "$(sni_items)" ]
  else
    xembed_icon_position >/dev/null
  fi
}

# wm_state: Normal, Iconic or Withdrawn (what the window manager says, ICCCM).
wm_state() {
  local s
  s=$(xprop -id "$main" WM_STATE 2>/dev/null | sed -n 's/.*window state: //p')
  echo "${s:-Withdrawn}"
}

# The watcher: the window withdrawn while no icon is shown, or iconified by the
# window manager with no icon for more than 5 s (the tray takes a moment to
# show the icon, the program waits for it), is a window the user has lost.
# Both are read twice, a moment apart, so that a window shown just then, or
# an icon the tray is laying out anew (trayer moves it as it docks another
# window), is not taken for lost.
no_icon_for_a_moment() { ! icon_shown && sleep 0.1 && ! icon_shown; }
watch_for_lost_window() {
  local iconic_since=0 now s
  while :; do
    s=$(wm_state)
    if [ "$s" != Normal ] && no_icon_for_a_moment && [ "$(wm_state)" = "$s" ]; then
      now=$(date +%s%N)
      if [ "$s" = Withdrawn ]; then
        echo "$(date +%T.%N | cut -c1-12) withdrawn while no icon is shown" >>"$work/lost"
      elif [ "$iconic_since" = 0 ]; then
        iconic_since=$now
      elif [ $(((now - iconic_since) / 1000000)) -gt 5000 ]; then
        echo "$(date +%T.%N | cut -c1-12) iconified with no icon for 5 s" >>"$work/lost"
        iconic_since=$now
      fi
    else
      iconic_since=0
    fi
    sleep 0.05
  done
}

# The desktop's own key for minimising the window that has the keys.
minimise() {
  case $desktop in
    gnome | mutter | metacity) press super+h ;;
    xfwm4) press alt+F9 ;;
    openbox) press alt+space n ;; # the window menu's Ico_nify
    kwin | plasma) press super+Next ;;
  esac
}

# hidden WHAT: the window is hidden behind the icon; a window manager that
# did not iconify it at all is told apart from a program that kept it shown.
hidden() {
  for _ in $(seq 60); do [ "$(wm_state)" != Normal ] && break; sleep 0.05; done
  [ "$(wm_state)" != Normal ] || fail "$1: $desktop did not minimise the window"
  hidden_behind_icon "$main" icon_position "$1"
}

results=()
# shown_again WAY ROUND: the window is back, with the keys, and they reach the list.
shown_again() {
  local id="" ok=1
  for _ in $(seq 100); do
    id=$(active_window)
    [ "$id" = "$main" ] && xwininfo -id "$main" | grep -q IsViewable && break
    sleep 0.05
  done
  if [ "$id" != "$main" ] || ! xwininfo -id "$main" | grep -q IsViewable; then
    echo "$1, round $2: the window did not come back (state $(wm_state), active $id)"
    ok=0
  fi
  # Still there a double-click time later: a late click or state does not hide it.
  sleep 0.6
  if [ $ok = 1 ] && ! xwininfo -id "$main" | grep -q IsViewable; then
    echo "$1, round $2: the window came back and went again (state $(wm_state))"
    ok=0
  fi
  if [ $ok = 1 ]; then
    press Down
    for _ in $(seq 40); do [ "$(clipboard)" = hunter2 ] && break; sleep 0.05; done
    press Up
    for _ in $(seq 40); do [ "$(clipboard)" = s3cret ] && break; sleep 0.05; done
    [ "$(clipboard)" = s3cret ] || { echo "$1, round $2: the keys do not reach the list"; ok=0; }
  fi
  results+=("$1:$ok")
  if [ $ok = 0 ]; then # back by a second start, to go on with the next round
    timeout 15 "$bin" >/dev/null 2>&1 || true
    wait_active '^Korvalind$' "$1, round $2: the window back by a second start" >/dev/null
  fi
  return 0
}

# GNOME Shell draws the icon's menu in its own stage, with no window of its
# own to wait for: it is open once the double-click time is over.
shell_menu() {
  click_icon "$1"
  sleep 1
}
way_double_click() { click_icon 1 2; }
# GNOME Shell's AppIndicator opens the menu on a single click (a double click
# activates): there the single click's way back is the menu's Show.
way_click() {
  if [ "$desktop" = gnome ]; then
    shell_menu 1
    press Down Down Return
  else
    click_icon 1
  fi
}
way_menu_show() {
  if [ "$desktop" = gnome ]; then shell_menu 3; else open_icon_menu "$1"; fi
  press Down Down Return # Add record, Show
}
way_second_start() { second_start "$1"; }

# kwin's keys are served by kglobalaccel, which the bus starts for kwin.
case $desktop in
  kwin | plasma)
    wait_bus_name org.kde.kglobalaccel 20 || fail "kglobalaccel did not start for kwin"
    sleep 1
    ;;
esac

machine_with_file '[Mail]\r\nalice=s3cret\r\nbob=hunter2\r\n'
start_program "$bin"
main=$(wait_active '^Korvalind$' "start-up")
press Down
wait_clipboard s3cret "Down at start"
watch_for_lost_window &
pids+=($!)
watcher_pid=$!

ways=(double_click menu_show second_start)
desktop_tray_is_sni && ways=(click double_click menu_show second_start)
for way in "${ways[@]}"; do
  for round in $(seq "$rounds"); do
    minimise
    hidden "$way, round $round: minimising"
    "way_$way" "$way, round $round"
    shown_again "$way" "$round"
  done
done

# The table row of this desktop: how many rounds of each way brought the window back.
row="$desktop"
bad=0
for way in "${ways[@]}"; do
  n=0 good=0
  for r in "${results[@]}"; do
    [ "${r%%:*}" = "$way" ] || continue
    n=$((n + 1))
    [ "${r##*:}" = 1 ] && good=$((good + 1))
  done
  row="$row | $way $good/$n"
  [ "$good" = "$n" ] || bad=1
done
echo "ways back: $row"
[ -s "$work/lost" ] && fail "the window was lost: $(cat "$work/lost")"
[ "$bad" = 0 ] || fail "not every way back worked the first time: $row"
echo "the watcher never fired"

# back_by_second_start WHAT: a second start gives the window back with the keys.
back_by_second_start() {
  second_start "$1"
  [ "$(wait_active '^Korvalind$' "$1: the second start")" = "$main" ] ||
    fail "$1: the second start gave the keys to another window"
  xwininfo -id "$main" | grep -q IsViewable || fail "$1: the second start left the window unseen"
  ! has_state "$main" SHADED || fail "$1: the window stays rolled up"
  echo "$1: a second start brings the window back"
}
# Openbox's keys for the window menu's Roll up and for the next workspace.
if [ "$desktop" = openbox ]; then
  press alt+space r
  for _ in $(seq 100); do has_state "$main" SHADED && break; sleep 0.05; done
  has_state "$main" SHADED || fail "the window menu did not roll the window up"
  back_by_second_start "rolled up"
  press ctrl+alt+Right
  for _ in $(seq 100); do xwininfo -id "$main" | grep -q IsViewable || break; sleep 0.05; done
  xwininfo -id "$main" | grep -q IsViewable && fail "the next workspace shows the window"
  back_by_second_start "on another workspace"
fi

# The tray goes while the window is hidden behind its icon: the window comes back.
minimise
hidden "before the tray goes"
kill "$watcher_pid" # the watcher: the window is hidden and the icon goes with the tray
take_tray_away
for _ in $(seq 100); do xwininfo -id "$main" | grep -q IsViewable && break; sleep 0.05; done
xwininfo -id "$main" | grep -q IsViewable || fail "the tray went and the window stayed hidden"
echo "the tray went and the window came back"
