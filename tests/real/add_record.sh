#!/usr/bin/env bash
# Starts the real program in an X session, opens the Add record window with
# Ctrl+A, types a section, a login and a password, presses OK from the keyboard,
# and checks that the credential file on disk and the list both hold the record.
set -euo pipefail
bin=$(readlink -f "$1")
source "$(dirname "$0")/lib.sh"
start_session tray
machine_with_file '[Mail]\r\nalice=x\r\n'
start_program "$bin"
main=$(wait_active '^Korvalind$' "start-up")
press ctrl+a
wait_active '^Добавить запись$' "Ctrl+A" >/dev/null

# Focus starts in the name box; the tab order is name, password, OK, Cancel, section.
xdotool type --delay 30 'bob'
xdotool key Tab
xdotool type --delay 30 'hunter2'
xdotool key Tab Tab Tab
xdotool type --delay 30 'Work'
xdotool key shift+Tab shift+Tab Return   # back to OK, pressed

wait_file_holds "$cred" '[Mail]\r\nalice=x\r\n[Work]\r\nbob=hunter2\r\n' "after OK"
wait_gone '^Добавить запись$' "the Add record window is still open after OK"

# The list was reloaded: the new record is its fourth row.
settled_frame_of "$main"
got=$(cell_text 1 3)
[ "$got" = "hunter2" ] || fail "the list's new row copies '$got', not the new password"
got=$(cell_text 1 2)
[ "$got" = "[Work]" ] || fail "the list's third row copies '$got', not the new section"
echo "the record is in the file and in the list"
