#!/usr/bin/env bash
# Minimise to the tray and back under a window manager and a tray of a common
# desktop: xfwm4 with the Xfce panel (a StatusNotifierItem host), metacity or
# mutter with an XEmbed tray, openbox with one. The window manager offers
# minimise to the main window (xfwm4, metacity and mutter offer none to a
# window that skips the taskbar, so there the window keeps a taskbar button
# while it is shown); minimising hides it behind the icon; a click on the icon
# (a double click on an XEmbed tray) shows it with the keys; the icon's menu,
# opened by a real right click, adds a record while the window stays hidden
# and ends the program. Without a tray the window keeps out of the taskbar and
# minimising leaves it shown: there would be no way back to it.
# minimise_to_tray.sh PROGRAM WM TRAY: TRAY is trayer, xfce4-panel or none.
set -euo pipefail
bin=$(readlink -f "$1")
desktop_wm=$2 tray=$3
# The session starts under openbox (lib.sh's own choice, which sets wm) and
# the desktop's window manager takes it over.
source "$(dirname "$0")/lib.sh"
start_session_bus
if [ "$tray" = trayer ]; then start_session tray; else start_session; fi
use_window_manager "$desktop_wm"
wm=$desktop_wm
[ "$tray" = xfce4-panel ] && start_xfce_panel

# The window manager's allowed actions for the window include minimise.
offers_minimise() { xprop -id "$1" _NET_WM_ALLOWED_ACTIONS | grep -q '_NET_WM_ACTION_MINIMIZE\b'; }

# The taskbar button while shown: openbox offers minimise to a window that
# skips the taskbar, the others do not.
check_taskbar_state() {
  for _ in $(seq 40); do offers_minimise "$main" && break; sleep 0.05; done
  offers_minimise "$main" || fail "$1: $wm offers no minimise to the main window"
  if [ "$wm" = openbox ]; then
    has_state "$main" SKIP_TASKBAR || fail "$1: the main window has a taskbar button under openbox"
  else
    ! has_state "$main" SKIP_TASKBAR || fail "$1: the main window skips the taskbar, so $wm withholds minimise"
  fi
  has_state "$main" ABOVE || fail "$1: the main window is not above other windows"
}

# Where the icon is, as "X Y" of its middle.
icon_position() {
  if [ "$tray" = trayer ]; then xembed_icon_position; else panel_icon_position; fi
}

# hidden WHAT: the main window is hidden behind the icon; sets IX IY.
hidden() {
  hidden_behind_icon "$main" icon_position "$1"
  if [ "$tray" = xfce4-panel ]; then
    local item
    item=$(sni_items | head -1)
    [ -n "$item" ] || fail "$1: no item registered with the panel"
    dbus-send --session --print-reply --dest="${item%%/*}" /StatusNotifierItem \
      org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierItem string:Menu |
      grep -q 'object path "/MenuBar"' || fail "$1: the item exports no menu"
  fi
  echo "$1: hidden behind the icon at $IX,$IY"
}

# open_icon_menu: a real right click on the icon; the menu takes the keys.
open_icon_menu() {
  click_icon 3
  sleep 0.8
}

machine_with_file '[Mail]\r\nalice=s3cret\r\n'
start_program "$bin"
main=$(wait_active '^Korvalind$' "start-up")
if [ "$tray" = none ]; then
  sleep 0.5
  has_state "$main" SKIP_TASKBAR || fail "without a tray the main window has a taskbar button"
  xdotool windowminimize "$main"
  sleep 1
  xwininfo -id "$main" | grep -q IsViewable || fail "without a tray minimising hid the main window"
  [ "$(wait_active '^Korvalind$' "after minimising without a tray")" = "$main" ] ||
    fail "after minimising without a tray the keys went to another window"
  echo "without a tray: no taskbar button, and minimising leaves the window shown"
  exit 0
fi
check_taskbar_state "at start"
echo "at start: $wm offers minimise"

xdotool windowminimize "$main" # the title bar's minimise button, as the window manager hears it
hidden "minimising"
if [ "$tray" = trayer ]; then
  click_icon 1 2
else
  click_icon 1 # the host's Activate: a click
fi
[ "$(wait_active '^Korvalind$' "a click on the icon")" = "$main" ] ||
  fail "the click on the icon gave the keys to another window"
check_taskbar_state "shown again"
press Down
wait_clipboard s3cret "Down after showing from the tray"
echo "shown from the tray with the keys"

xdotool windowminimize "$main"
hidden "minimising again"
open_icon_menu
press Down Return # the first item: Add record
wait_active '^Добавить запись$' "Add record from the icon's menu" >/dev/null
press Escape
sleep 0.5
xwininfo -id "$main" | grep -q IsViewable && fail "after Add record the main window is shown"
echo "the icon's menu opens Add record; the main window stays hidden"

hidden "after Add record"
open_icon_menu
press Up Return # the last item: Exit
for _ in $(seq 100); do program_running || break; sleep 0.05; done
program_running && fail "Exit in the icon's menu did not end the program"
echo "Exit in the icon's menu ends the program"
