#!/usr/bin/env bash
# An error box at start-up ("Failed to get data for 'Buttons'", the value being
# deleted) over an always-on-top main window at a remembered place: the box
# belongs to the main window, stands above it, has the keys and no taskbar
# button; closing it gives them to the main window.
set -euo pipefail
bin=$(readlink -f "$1")
source "$(dirname "$0")/lib.sh"
start_session tray

# wait_active_box WHAT: waits until a box of the program (a window titled as
# the program, narrower or wider than the main window) has the keys; prints it.
wait_active_box() {
  local id
  for _ in $(seq 200); do
    id=$(active_window)
    [ "$id" != 0 ] && [ "$(title_of "$id")" = Korvalind ] &&
      [ "$(xwininfo -id "$id" | awk '/Width:/{print $NF}')" != 224 ] && { echo "$id"; return 0; }
    sleep 0.05
  done
  fail "$1: no box of the program has the keys"
}
machine_with_file '' '"Position"=dword:00000001' '"PosX"=dword:00000200' '"PosY"=dword:00000110' \
  '"Buttons"=-'
start_program "$bin"
box=$(wait_active_box "start-up")
main=""
for id in $(xdotool search --onlyvisible --name '^Korvalind$'); do
  [ "$id" != "$box" ] && [ "$(xwininfo -id "$id" | awk '/Width:/{print $NF}')" = 224 ] && main=$id
done
[ -n "$main" ] || fail "the box is the active window, but no main window is shown beside it"
xprop -id "$box" WM_TRANSIENT_FOR | grep -q "$(printf '0x%x' "$main")" ||
  fail "the box does not belong to the main window"
settled_frame_of "$main"
[ "$FX" = 512 ] && [ "$FY" = 272 ] || fail "the main window's frame is at $FX,$FY, not at 512,272"
has_state "$main" ABOVE || fail "the main window is not above other windows"
frame_of "$box"
on_screen "the box"
stacked_above "$box" "$main" || fail "the box stands under the main window"
has_state "$box" SKIP_TASKBAR || fail "the box has a taskbar button"
echo "the box belongs to the main window, stands above it and has the keys"
press Return
[ "$(wait_active '^Korvalind$' "closing the box")" = "$main" ] ||
  fail "closing the box gave the keys to another window"
xdotool search --onlyvisible --name '^Korvalind$' | grep -qx "$box" && fail "the box is still shown"
press ctrl+a
wait_active '^Добавить запись$' "Ctrl+A after the box" >/dev/null
echo "the main window has the keys after the box"

# A box before the main window is shown (the auto-load file is missing): in the
# middle of the screen with the keys; then the main window has them.
kill "$program_pid"
wait "$program_pid" 2>/dev/null || true
machine_with_file '' "\"FilePath\"=\"$work/gone.txt\""
start_program "$bin"
box=$(wait_active '^Korvalind$' "start-up with a missing file")
settled_frame_of "$box"
[ "$WIDTH" != 224 ] || fail "the main window came before the box"
if wm_lists_dialogs_without_a_shown_owner; then
  has_state "$box" SKIP_TASKBAR && fail "$wm gave the box before the main window no taskbar button"
  echo "the box before the main window has the taskbar button $wm gives every dialog without a shown owner"
else
  has_state "$box" SKIP_TASKBAR || fail "the box before the main window has a taskbar button"
fi
cx=$((FX + FW / 2)) cy=$((FY + FH / 2))
[ $((cx - 640)) -ge -2 ] && [ $((cx - 640)) -le 2 ] && [ $((cy - 400)) -ge -2 ] && [ $((cy - 400)) -le 2 ] ||
  fail "the box's frame centre $cx,$cy is not the screen's"
press Return
main=$(wait_active '^Korvalind$' "closing the box before the main window")
[ "$main" != "$box" ] && [ "$(xwininfo -id "$main" | awk '/Width:/{print $NF}')" = 224 ] ||
  fail "after the box the keys are not in the main window"
press ctrl+a
wait_active '^Добавить запись$' "Ctrl+A after the box" >/dev/null
echo "a box before the main window: in the middle, with the keys; then the main window has them"

# Every box of a start cut short by the settings stands where the first one
# does: before the main window is shown, its frame centred on the screen; once
# it is shown (placed by the window manager, as the routine stopped before the
# placement), centred over its frame, not in a corner away from it.
# boxes_stand_over_the_window WHAT COUNT: closes COUNT boxes with Enter.
boxes_stand_over_the_window() {
  local n box main cx cy mx my where
  for n in $(seq "$2"); do
    box=$(wait_active_box "$1: box $n")
    settled_frame_of "$box"
    cx=$((FX + FW / 2)) cy=$((FY + FH / 2))
    main=""
    for id in $(xdotool search --onlyvisible --name '^Korvalind$'); do
      [ "$id" != "$box" ] && [ "$(xwininfo -id "$id" | awk '/Width:/{print $NF}')" = 224 ] && main=$id
    done
    if [ -z "$main" ]; then
      mx=640 my=400 where="in the middle of the screen"
    else
      settled_frame_of "$main"
      mx=$((FX + FW / 2)) my=$((FY + FH / 2)) where="over the main window"
      stacked_above "$box" "$main" || fail "$1: box $n stands under the main window"
    fi
    [ $((cx - mx)) -ge -2 ] && [ $((cx - mx)) -le 2 ] && [ $((cy - my)) -ge -2 ] &&
      [ $((cy - my)) -le 2 ] ||
      fail "$1: box $n's frame centre $cx,$cy is not $where (centre $mx,$my)"
    if [ -z "$main" ] && wm_lists_dialogs_without_a_shown_owner; then
      has_state "$box" SKIP_TASKBAR && fail "$wm gave $1: box $n no taskbar button"
    else
      has_state "$box" SKIP_TASKBAR || fail "$1: box $n has a taskbar button"
    fi
    echo "$1: box $n stands at $cx,$cy, $where"
    press Return
  done
  main=$(wait_active '^Korvalind$' "$1: after the boxes")
  [ "$(xwininfo -id "$main" | awk '/Width:/{print $NF}')" = 224 ] ||
    fail "$1: after the boxes the keys are not in the main window"
}

kill "$program_pid"
wait "$program_pid" 2>/dev/null || true
# A first run whose store cannot be written: a folder stands where the hive goes.
export XDG_DATA_HOME=$work/data-unwritable
mkdir -p "$(hive)"
start_program "$bin"
boxes_stand_over_the_window "a store that cannot be written" 2

kill "$program_pid"
wait "$program_pid" 2>/dev/null || true
machine_with_file '' '"Position"=dword:00000001' '"PosX"=dword:00000200' '"Buttons"=-'
start_program "$bin"
boxes_stand_over_the_window "no PosY and no Buttons" 2
