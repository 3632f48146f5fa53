#!/usr/bin/env bash
# Where the window manager puts the frames: the main window at the top right
# corner, always on top and off the taskbar; Add record at the main window's
# corner with a taskbar button of its own; Add section touching its bottom
# edge; the editor, the chooser and About at the top right corner, the editor
# as wide as the main window; Set password centred over the main window. Every
# frame wholly on the screen, and the main window (with its button bar) as it
# was after all of them: the activation routine ran once.
set -euo pipefail
bin=$(readlink -f "$1")
source "$(dirname "$0")/lib.sh"
start_session
machine_with_file '[Mail]\r\nalice=s3cret\r\n' '"Buttons"=dword:00000001'
start_program "$bin"
main=$(wait_active '^Korvalind$' "start-up")
settled_frame_of "$main"
read -r MX MY MW MH <<<"$FX $FY $FW $FH"
echo "main window: frame ${MW}x$MH at $MX,$MY"
[ $((MX + MW)) = 1280 ] && [ "$MY" = 0 ] || fail "the main window is not at the top right corner"
on_screen "the main window"
has_state "$main" ABOVE || fail "the main window is not above other windows"
has_state "$main" SKIP_TASKBAR || fail "the main window has a taskbar button"

# open_window KEYS TITLE: opens a window by its keys; sets its id in $win and its settled frame.
open_window() {
  [ -z "$1" ] || press $1
  win=$(wait_active "$2" "$1")
  settled_frame_of "$win"
  echo "$2: frame ${FW}x$FH at $FX,$FY"
  on_screen "$2"
}

open_window ctrl+a 'Добавить запись'
add=$win
read -r AX AY AW AH <<<"$FX $FY $FW $FH"
# One pixel wider than the main window: at the screen's edge it stands as far
# left as it must to stay on the screen.
want=$((MX < 1280 - AW ? MX : 1280 - AW))
[ "$AX" = "$want" ] && [ "$AY" = "$MY" ] ||
  fail "Add record's frame corner $AX,$AY is not the main window's $MX,$MY (kept on screen: $want)"
has_state "$add" ABOVE || fail "Add record is not above other windows"
has_state "$add" SKIP_TASKBAR && fail "Add record has no taskbar button of its own"

press Tab Tab Tab Tab Tab space
open_window "" 'Добавить секцию'
[ "$FX" = "$AX" ] && [ "$FY" = $((AY + AH)) ] ||
  fail "Add section's frame at $FX,$FY does not touch Add record's bottom edge at $AX,$((AY + AH))"
has_state "$win" SKIP_TASKBAR || fail "Add section has a taskbar button"
stacked_above "$win" "$add" || fail "Add section is under Add record"
press Escape
wait_active 'Добавить запись' "closing Add section" >/dev/null
press Escape
wait_active '^Korvalind$' "closing Add record" >/dev/null

top_right() {
  [ $((FX + FW)) = 1280 ] && [ "$FY" = 0 ] || fail "$1 is not at the top right corner"
  has_state "$win" SKIP_TASKBAR || fail "$1 has a taskbar button"
  stacked_above "$win" "$main" || fail "$1 is under the main window"
}
open_window ctrl+r 'Редактирование файла'
top_right "the editor"
[ "$FW" = "$MW" ] || fail "the editor is $FW wide, the main window $MW"
press Tab Escape
wait_active '^Korvalind$' "closing the editor" >/dev/null

open_window ctrl+f 'Путь к файлу'
top_right "the chooser"
press Escape
wait_active '^Korvalind$' "closing the chooser" >/dev/null

open_window "alt Left Down Return" '^О\.\.\.$'
top_right "About"
press Escape
wait_active '^Korvalind$' "closing About" >/dev/null

open_window ctrl+alt+s 'Задать пароль'
cx=$((MX + MW / 2 - FW / 2)) cy=$((MY + MH / 2 - FH / 2))
[ "$FX" = "$cx" ] && [ "$FY" = "$cy" ] || fail "Set password at $FX,$FY is not centred at $cx,$cy"
stacked_above "$win" "$main" || fail "Set password is under the main window"
press Escape
wait_active '^Korvalind$' "closing Set password" >/dev/null
# The activation routine ran once: the dialogs left the main window as it was.
settled_frame_of "$main"
[ "$FX $FY $FW $FH" = "$MX $MY $MW $MH" ] ||
  fail "after the dialogs the main window's frame is ${FW}x$FH at $FX,$FY, not ${MW}x$MH at $MX,$MY"
echo "every frame stands at its place"
