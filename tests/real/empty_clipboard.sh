#!/usr/bin/env bash
# Nothing owns the clipboard or the selection (as after the program's own
# clearing): Ctrl+V, Shift+Insert and a middle click in the editor and in Add
# record paste nothing, the program keeps running, and what was typed is saved.
set -euo pipefail
bin=$(readlink -f "$1")
source "$(dirname "$0")/lib.sh"
start_session
machine_with_file '[Mail]\r\nalice=x\r\n'
start_program "$bin"
wait_active '^Korvalind$' "start-up" >/dev/null
owned() { xclip -o -selection "$1" >/dev/null 2>&1; }
! owned clipboard || fail "something owns the clipboard before the check"
! owned primary || fail "something owns the selection before the check"

# paste_every_way WHAT [WINDOW]: the keys, and a middle click inside the
# window's top box when one is given.
paste_every_way() {
  press ctrl+v shift+Insert
  if [ -n "${2:-}" ]; then
    frame_of "$2"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + 40)) click 2
    sleep 0.3
  fi
  program_running || fail "$1: the program ended at a paste of an empty clipboard"
}

press ctrl+r
editor=$(wait_active '^Редактирование файла$' "Ctrl+R")
press ctrl+End
xdotool type --delay 30 'bob=pw2'
paste_every_way "the editor" "$editor"
press ctrl+End
xdotool type --delay 30 '!'
press Tab Return # OK
wait_file_holds "$cred" '[Mail]\r\nalice=x\r\nbob=pw2!' "after the editor's OK"
echo "the editor pasted nothing and saved what was typed"

wait_active '^Korvalind$' "the editor's OK" >/dev/null
press ctrl+a
wait_active '^Добавить запись$' "Ctrl+A" >/dev/null
xdotool type --delay 30 'carol'
paste_every_way "Add record"
press ctrl+a ctrl+v
program_running || fail "Add record: the program ended at a paste over a selection"
press End
xdotool type --delay 30 '2'
# The tab order is name, password, OK, Cancel, section.
press Tab
xdotool type --delay 30 'pw3'
press Tab Tab Tab
xdotool type --delay 30 'Work'
press shift+Tab shift+Tab Return # OK
for _ in $(seq 50); do
  grep -q 'carol2=pw3' "$cred" && break
  sleep 0.1
done
grep -q 'carol2=pw3' "$cred" || fail "after Add record's OK the file holds: $(od -An -c "$cred")"
program_running || fail "the program ended"
echo "Add record pasted nothing and stored what was typed"
