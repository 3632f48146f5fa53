#!/usr/bin/env bash
# Where the window manager puts the frames, with the tray's panel on the screen:
# the main window at the top right corner (below a panel the window manager
# keeps windows clear of), always on top and off the taskbar (where minimise
# stays offered to such a window); Add record at the main window's corner on
# every opening, with a taskbar button of its own and only a title and a
# border; Add section touching its bottom edge; the editor, the chooser and
# About at the top right corner, the editor as wide as the main window; Set
# password centred over the main window's frame as it stands. Every frame on
# the screen, and the main window (with its button bar) as it was after all of
# them: the activation routine ran once.
set -euo pipefail
bin=$(readlink -f "$1")
source "$(dirname "$0")/lib.sh"
start_session tray
machine_with_file '[Mail]\r\nalice=s3cret\r\n' '"Buttons"=dword:00000001'
start_program "$bin"
main=$(wait_active '^Korvalind$' "start-up")
settled_frame_of "$main"
read -r MX MY MW MH <<<"$FX $FY $FW $FH"
echo "main window: frame ${MW}x$MH at $MX,$MY"
top=$(work_area_top)
[ $((MX + MW)) = 1280 ] && [ "$MY" = "$top" ] ||
  fail "the main window is not at the top right corner (top $top)"
on_screen "the main window"
has_state "$main" ABOVE || fail "the main window is not above other windows"
! wm_minimises_windows_off_the_taskbar || has_state "$main" SKIP_TASKBAR ||
  fail "the main window has a taskbar button"

# open_window KEYS TITLE [client]: opens a window by its keys; sets its id in
# $win and its settled frame, wholly on the screen (with "client": its client
# area and title bar; the borders may stand over the edges).
open_window() {
  [ -z "$1" ] || press $1
  win=$(wait_active "$2" "$1")
  settled_frame_of "$win"
  echo "$2: frame ${FW}x$FH at $FX,$FY"
  if [ "${3:-}" = client ]; then client_on_screen "$2"; else on_screen "$2"; fi
}

open_window ctrl+a 'Добавить запись' client
add=$win
read -r AX AY AW AH <<<"$FX $FY $FW $FH"
# One pixel wider than the main window, it shares the corner; its right border
# may stand over the screen's edge, its client area may not. Some window
# managers keep every frame wholly on the screen.
want=$MX
[ $((want + X - FX + WIDTH)) -le 1280 ] || want=$((1280 - (X - FX) - WIDTH))
wm_keeps_frames_on_screen && [ $((want + AW)) -gt 1280 ] && want=$((1280 - AW))
[ "$AX" = "$want" ] && [ "$AY" = "$MY" ] ||
  fail "Add record's frame corner $AX,$AY is not the main window's $MX,$MY (as $wm allows: $want)"
has_state "$add" ABOVE || fail "Add record is not above other windows"
has_state "$add" SKIP_TASKBAR && fail "Add record has no taskbar button of its own"
# A title and a border: no window menu, no buttons, no resizing (Motif hints:
# functions move, decorations border and title).
xprop -id "$add" _MOTIF_WM_HINTS | grep -q '= 0x3, 0x4, 0xa, 0x0, 0x0$' ||
  fail "Add record's Motif hints are $(xprop -id "$add" _MOTIF_WM_HINTS)"
for action in $(wm_honoured_motif_actions); do
  xprop -id "$add" _NET_WM_ALLOWED_ACTIONS | grep -q "_NET_WM_ACTION_$action\b" &&
    fail "$wm offers $action on Add record"
done
press Escape
wait_active '^Korvalind$' "closing Add record" >/dev/null
# Opened again it stands where it stood.
open_window ctrl+a 'Добавить запись' client
add=$win
[ "$FX $FY $FW $FH" = "$AX $AY $AW $AH" ] ||
  fail "opened again, Add record's frame is ${FW}x$FH at $FX,$FY, not ${AW}x$AH at $AX,$AY"

press Tab Tab Tab Tab Tab space
open_window "" 'Добавить секцию' client
[ "$FX" = "$AX" ] && [ "$FY" = $((AY + AH)) ] ||
  fail "Add section's frame at $FX,$FY does not touch Add record's bottom edge at $AX,$((AY + AH))"
has_state "$win" SKIP_TASKBAR || fail "Add section has a taskbar button"
stacked_above "$win" "$add" || fail "Add section is under Add record"
press Escape
wait_active 'Добавить запись' "closing Add section" >/dev/null
press Escape
wait_active '^Korvalind$' "closing Add record" >/dev/null

top_right() {
  [ $((FX + FW)) = 1280 ] && [ "$FY" = "$top" ] || fail "$1 is not at the top right corner"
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
