#!/usr/bin/env bash
# By keys alone, as a new user: the main window has the keys at start-up
# without a click, Down copies, and every window opens by its keys, takes the
# keys, closes by its keys and gives them back to the window it came from.
set -euo pipefail
bin=$(readlink -f "$1")
source "$(dirname "$0")/lib.sh"
start_session tray
machine_with_file '[Mail]\r\nalice=s3cret\r\nbob=hunter2\r\n'
start_program "$bin"
main=$(wait_active '^Korvalind$' "start-up")
echo "the main window has the keys at start-up"

press Down
wait_clipboard s3cret "Down in the list"
press Down
wait_clipboard hunter2 "Down again"
press Left
wait_clipboard bob "Left"
echo "Down copies"

back_to_main() {
  local id
  id=$(wait_active '^Korvalind$' "after $1")
  [ "$id" = "$main" ] || fail "after $1 the keys went to window $id, not the main window"
  program_running || fail "the program ended after $1"
}

# through KEYS TITLE CLOSE...: KEYS open the window titled TITLE, CLOSE keys close it.
through() {
  local keys=$1 title=$2
  shift 2
  press $keys
  wait_active "$title" "$keys" >/dev/null
  press "$@"
  back_to_main "$title"
  echo "${title//[\^$\\]/}: opened by $keys, took the keys, gave them back"
}

through ctrl+a '^Добавить запись$' Escape
through ctrl+r '^Редактирование файла$' Tab Escape
through ctrl+f '^Путь к файлу$' Escape
through ctrl+alt+s '^Задать пароль$' Escape
through "alt Left Down Return" '^О\.\.\.$' Escape
through ctrl+o '^(Open|Открыть)' Escape
through ctrl+n '^(Save|Сохранить)' Escape

# Add section comes from Add record and gives the keys back to it.
press ctrl+a
add=$(wait_active '^Добавить запись$' "Ctrl+A")
press Tab Tab Tab Tab Tab space # name, password, OK, Cancel, section, "[...]"
wait_active '^Добавить секцию$' "[...]" >/dev/null
press Escape
[ "$(wait_active '^Добавить запись$' "closing Add section")" = "$add" ] ||
  fail "Add section gave the keys to another window"
echo "Добавить секцию: gave the keys back to Добавить запись"

# An error box takes the keys and gives them back to the window it speaks for.
press Tab Tab Tab Return # from "[...]" to OK, with no section: the record is refused
box=$(wait_active '^Korvalind$' "OK with no section")
[ "$box" != "$main" ] || fail "no error box took the keys"
xprop -id "$box" WM_TRANSIENT_FOR | grep -q "$(printf '0x%x' "$add")" ||
  fail "the error box does not belong to the Add record window"
press Return
[ "$(wait_active '^Добавить запись$' "closing the error box")" = "$add" ] ||
  fail "the error box gave the keys to another window"
press Escape
back_to_main "Добавить запись"
echo "the error box: took the keys, gave them back to Добавить запись"

press Up # from bob's login
wait_clipboard alice "Up after all the windows"
echo "the keys work in the main window after every window"

# Left from a button, Add record opens again with the keys in its name box:
# a record typed at once is written.
press ctrl+a
wait_active '^Добавить запись$' "Ctrl+A" >/dev/null
press Tab Tab Escape # name, password, OK: closed from the button
back_to_main "Добавить запись"
press ctrl+a
wait_active '^Добавить запись$' "Ctrl+A again" >/dev/null
xdotool type --delay 60 carol
press Tab
xdotool type --delay 60 pw
press Tab Tab Tab # OK, Cancel, section
xdotool type --delay 60 Work
press shift+Tab shift+Tab Return # back to OK
back_to_main "the record typed at once"
grep -q $'^\[Work\]\r$' "$cred" && grep -q $'^carol=pw\r$' "$cred" ||
  fail "the record typed at the second opening is not in the file: $(od -c "$cred" | head)"
echo "Добавить запись: opened again with the keys in the name box"
