#!/usr/bin/env bash
# With a tray (trayer, XEmbed): minimising hides the main window behind the
# tray icon, a double click on the icon shows it again with the keys, and the
# icon goes.
set -euo pipefail
bin=$(readlink -f "$1")
source "$(dirname "$0")/lib.sh"
start_session tray
machine_with_file '[Mail]\r\nalice=s3cret\r\n'
start_program "$bin"
main=$(wait_active '^Korvalind$' "start-up")
xdotool windowminimize "$main" # the title bar's minimise button, as the window manager hears it

hidden_behind_icon "$main" xembed_icon_position "minimising"
echo "the window is hidden behind the tray icon at $IX,$IY"

# A single click does nothing on such a tray: the window stays hidden.
click_icon 1
sleep 0.8
xwininfo -id "$main" | grep -q IsViewable && fail "a single click on the tray icon showed the window"
click_icon 1 2
[ "$(wait_active '^Korvalind$' "a double click on the tray icon")" = "$main" ] ||
  fail "the double click gave the keys to another window"
! wm_minimises_windows_off_the_taskbar || has_state "$main" SKIP_TASKBAR ||
  fail "shown again, the main window has a taskbar button"
has_state "$main" ABOVE || fail "shown again, the main window is not above other windows"
for _ in $(seq 200); do
  xembed_icon_position >/dev/null || break
  sleep 0.05
done
xembed_icon_position >/dev/null && fail "the tray icon stayed"
press Down
wait_clipboard s3cret "Down after showing from the tray"
echo "shown from the tray with the keys"
