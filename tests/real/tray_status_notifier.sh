#!/usr/bin/env bash
# A desktop whose tray is a StatusNotifierItem host (KDE Plasma, GNOME with
# AppIndicator), played by a stand-in watcher on a session bus of its own: the
# host sends Activate for the user's click and never a double click, so
# Activate shows the window hidden by minimising, with the keys.
set -euo pipefail
bin=$(readlink -f "$1")
watcher=$(readlink -f "$2")
source "$(dirname "$0")/lib.sh"
start_session
start_session_bus
"$watcher" >"$work/items" 2>"$work/watcher.log" &
pids+=($!)
for _ in $(seq 100); do
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.kde.StatusNotifierWatcher 2>/dev/null |
    grep -q 'boolean true' && break
  sleep 0.05
done

machine_with_file '[Mail]\r\nalice=s3cret\r\n'
start_program "$bin"
main=$(wait_active '^Korvalind$' "start-up")
xdotool windowminimize "$main"
item=""
for _ in $(seq 100); do
  item=$(head -1 "$work/items")
  [ -n "$item" ] && ! xwininfo -id "$main" | grep -q IsViewable && break
  sleep 0.05
done
[ -n "$item" ] || fail "minimising registered no item with the watcher"
xwininfo -id "$main" | grep -q IsViewable && fail "minimising left the main window shown"
echo "hidden behind the item $item"

dbus-send --session --type=method_call --dest="${item%%/*}" /StatusNotifierItem \
  org.kde.StatusNotifierItem.Activate int32:0 int32:0
for _ in $(seq 60); do xwininfo -id "$main" | grep -q IsViewable && break; sleep 0.05; done
xwininfo -id "$main" | grep -q IsViewable || fail "Activate from the host did not show the window"
[ "$(wait_active '^Korvalind$' "Activate from the host")" = "$main" ] ||
  fail "Activate gave the keys to another window"
press Down
wait_clipboard s3cret "Down after Activate"
echo "the host's Activate shows the window with the keys"
