#!/usr/bin/env bash
# Another program changes the credential file while the editor is open: OK
# asks first, in a box of the program's own in front of the editor; Esc there
# keeps editing (the editor stays with its text, the file keeps the other
# program's bytes), and a second OK asks again.
set -euo pipefail
bin=$(readlink -f "$1")
source "$(dirname "$0")/lib.sh"
start_session
machine_with_file '[Mail]\r\nalice=x\r\n'
start_program "$bin"
main=$(wait_active '^Korvalind$' "start-up")
press ctrl+r
editor=$(wait_active '^Редактирование файла$' "Ctrl+R")
# OK: 75 x 20 at 120, 36 of the 65-pixel strip along the bottom of the 309-pixel client.
click_ok() {
  frame_of "$editor"
  xdotool mousemove $((X + 157)) $((Y + HEIGHT - 65 + 46)) click 1
  sleep 0.2
}
press ctrl+End
xdotool type --delay 30 'bob=mine'
theirs=$(printf '[Mail]\r\nalice=x\r\ncarol=synced\r\n')
printf '%s' "$theirs" >"$cred.sync" && mv "$cred.sync" "$cred"

click_ok
box=$(wait_active '^Korvalind$' "OK over a changed file")
[ "$box" != "$main" ] || fail "OK asked nothing: the main window has the keys"
xdotool search --onlyvisible --name '^Редактирование файла$' >/dev/null ||
  fail "the editor closed at the question"
press Escape # keep editing
wait_active '^Редактирование файла$' "Esc at the question" >/dev/null
[ "$(cat "$cred")" = "$theirs" ] || fail "keep editing changed the file: $(od -An -c "$cred")"
program_running || fail "the program ended"
echo "Esc at the question kept both texts"

click_ok # asked again
box=$(wait_active '^Korvalind$' "the second OK")
[ "$box" != "$main" ] || fail "the second OK asked nothing"
press Escape
wait_active '^Редактирование файла$' "Esc at the second question" >/dev/null
press Escape # Cancel, OK having the focus
[ "$(wait_active '^Korvalind$' "Cancel")" = "$main" ] || fail "Cancel left a window open"
[ "$(cat "$cred")" = "$theirs" ] || fail "the file changed: $(od -An -c "$cred")"
echo "asked again, and nothing written without a yes"
