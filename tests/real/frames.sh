#!/usr/bin/env bash
# Where the window manager puts the frames, with the tray's panel on the screen:
# the main window at the top right corner (below a panel the window manager
# keeps windows clear of), always on top and off the taskbar (where minimise
# stays offered to such a window); Add record at the main window's corner on
# every opening, with a taskbar button of its own and only a title and a
# border; Add section touching its bottom edge; the editor, the chooser and
# About at the top right corner, the editor as wide as the main window; Set
# password centred over the main window's frame as it stands. Every frame on
# the work area, and the main window (with its button bar) as it was after all
# of them: the activation routine ran once. At a scale (KORVALIND_SCALE) each
# window's client area is its designed size times the scale, and each place
# is kept to the pixel (Set password's centre, a fraction of the program's
# pixels, to less than one of them).
set -euo pipefail
bin=$(readlink -f "$1")
source "$(dirname "$0")/lib.sh"
start_session tray
machine_with_file '[Mail]\r\nalice=s3cret\r\n' '"Buttons"=dword:00000001'
start_program "$bin"
main=$(wait_active '^Korvalind$' "start-up")
settled_frame_of "$main"
read -r MX MY MW MH <<<"$FX $FY $FW $FH"
echo "scale $scale, $wm: main window: frame ${MW}x$MH at $MX,$MY, client ${WIDTH}x$HEIGHT"
top=$(work_area_top)
[ $((MX + MW)) = 1280 ] && [ "$MY" = "$top" ] ||
  fail "the main window is not at the top right corner (top $top)"
[ "$WIDTH" = "$(scaled 224)" ] || fail "the main window's client is $WIDTH wide, not $(scaled 224)"
# Below the menu bar the list and the button bar: 246 and 28 pixels.
bar=$((HEIGHT - $(scaled 274)))
[ "$bar" -ge "$(scaled 12)" ] && [ "$bar" -le "$(scaled 24)" ] ||
  fail "the main window's client is $HEIGHT high: no menu bar above the list and the button bar"
in_work_area "the main window"
# The button bar takes 28 pixels, at the scale too.
press ctrl+b
settled_frame_of "$main"
[ $((MH - FH)) = "$(scaled 28)" ] && [ "$FX $FY" = "$MX $MY" ] ||
  fail "without the button bar the frame is ${FW}x$FH at $FX,$FY, not $(scaled 28) lower"
press ctrl+b
settled_frame_of "$main"
[ "$FX $FY $FW $FH" = "$MX $MY $MW $MH" ] ||
  fail "with the button bar again the frame is ${FW}x$FH at $FX,$FY, not ${MW}x$MH at $MX,$MY"
has_state "$main" ABOVE || fail "the main window is not above other windows"
! wm_minimises_windows_off_the_taskbar || has_state "$main" SKIP_TASKBAR ||
  fail "the main window has a taskbar button"

# open_window KEYS TITLE CLIENT_W CLIENT_H: opens a window by its keys; sets
# its id in $win and its settled frame, wholly in the work area, around a
# client area of the designed size at the scale.
open_window() {
  [ -z "$1" ] || press $1
  win=$(wait_active "$2" "$1")
  settled_frame_of "$win"
  echo "scale $scale, $wm: $2: frame ${FW}x$FH at $FX,$FY, client ${WIDTH}x$HEIGHT"
  in_work_area "$2"
  [ "$WIDTH $HEIGHT" = "$(scaled "$3") $(scaled "$4")" ] ||
    fail "$2: the client area is ${WIDTH}x$HEIGHT, not $(scaled "$3")x$(scaled "$4")"
}

open_window ctrl+a 'Добавить запись' 224 172
add=$win
read -r AX AY AW AH <<<"$FX $FY $FW $FH"
[ "$AX" = "$MX" ] && [ "$AY" = "$MY" ] ||
  fail "Add record's frame corner $AX,$AY is not the main window's $MX,$MY"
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
open_window ctrl+a 'Добавить запись' 224 172
add=$win
[ "$FX $FY $FW $FH" = "$AX $AY $AW $AH" ] ||
  fail "opened again, Add record's frame is ${FW}x$FH at $FX,$FY, not ${AW}x$AH at $AX,$AY"

press Tab Tab Tab Tab Tab space
open_window "" 'Добавить секцию' 224 69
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
open_window ctrl+r 'Редактирование файла' 224 309
top_right "the editor"
[ "$FW" = "$MW" ] || fail "the editor is $FW wide, the main window $MW"
press Tab Escape
wait_active '^Korvalind$' "closing the editor" >/dev/null

open_window ctrl+f 'Путь к файлу' 315 199
top_right "the chooser"
press Escape
wait_active '^Korvalind$' "closing the chooser" >/dev/null

open_window "alt Left Down Return" '^О\.\.\.$' 355 128
top_right "About"
press Escape
wait_active '^Korvalind$' "closing About" >/dev/null

open_window ctrl+alt+s 'Задать пароль' 178 98
cx=$((MX + MW / 2 - FW / 2)) cy=$((MY + MH / 2 - FH / 2))
near "$FX" "$cx" && near "$FY" "$cy" || fail "Set password at $FX,$FY is not centred at $cx,$cy"
stacked_above "$win" "$main" || fail "Set password is under the main window"
press Escape
wait_active '^Korvalind$' "closing Set password" >/dev/null
# The activation routine ran once: the dialogs left the main window as it was.
settled_frame_of "$main"
[ "$FX $FY $FW $FH" = "$MX $MY $MW $MH" ] ||
  fail "after the dialogs the main window's frame is ${FW}x$FH at $FX,$FY, not ${MW}x$MH at $MX,$MY"
echo "every frame stands at its place"
