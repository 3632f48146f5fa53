#!/usr/bin/env bash
# While a modal window is open, an iconify request (a panel's "show desktop",
# a window-manager key: xdotool's windowminimize) for the modal window or for
# the window beneath it is undone at once: every window stays shown and
# framed, the modal window on top with the keys and its text as it was, and
# the main window does not go behind the tray icon. A second start from
# behind another program brings the modal window forward. With the main
# window in the tray (Add record opened from the icon's menu), the icon keeps
# answering: a click, its menu's Show and its menu's Add bring the modal
# window forward. One session for every window.
set -euo pipefail
bin=$(readlink -f "$1")
source "$(dirname "$0")/lib.sh"
start_session tray
need_tools xmessage

map_state() { xwininfo -id "$1" 2>/dev/null | awk '/Map State:/{print $NF}' || true; }
shown() { [ "$(map_state "$1")" = IsViewable ] && ! has_state "$1" HIDDEN; }

# in_sight WHAT MODAL MAIN: MODAL is shown, framed and has the keys; the main
# window is shown beneath it (MAIN "shown") or stays behind the icon
# ("hidden"). Waited for, then held for half a second: a window manager may
# iconify a group of windows one after the other.
in_sight() {
  local what=$1 modal=$2 main_state=$3 ok=""
  for _ in $(seq 100); do
    if shown "$modal" && [ "$(active_window)" = "$modal" ]; then
      if [ "$main_state" = shown ]; then shown "$main"; else ! shown "$main"; fi && ok=1
    fi
    if [ -n "$ok" ]; then
      sleep 0.5
      shown "$modal" && [ "$(active_window)" = "$modal" ] && break
      ok=""
    fi
    sleep 0.1
  done
  [ -n "$ok" ] || fail "$what: the modal window is $(map_state "$modal") ($(xprop -id "$modal" _NET_WM_STATE)), the keys are with '$(title_of "$(active_window)")', the main window is $(map_state "$main")"
  frame_of "$modal"
  [ "$FH" -gt "$HEIGHT" ] || fail "$what: the modal window has no frame"
  if [ "$main_state" = shown ]; then
    frame_of "$main"
    [ "$FH" -gt "$HEIGHT" ] || fail "$what: the main window has no frame"
    stacked_above "$modal" "$main" || fail "$what: the modal window is beneath the main window"
  fi
}

# iconify_requests WHAT MODAL MAIN WIN...: each WIN asked to iconify in turn.
iconify_requests() {
  local what=$1 modal=$2 main_state=$3 win
  shift 3
  for win in "$@"; do
    xdotool windowminimize "$win"
    sleep 0.5
    in_sight "$what: iconify of '$(title_of "$win")'" "$modal" "$main_state"
  done
}

# A modal window is a shown window of the program's, titled TITLE, that is
# not the main window (an error box has the main window's title).
wait_modal() {
  local id
  for _ in $(seq 200); do
    id=$(active_window)
    [ "$id" != 0 ] && [ "$id" != "$main" ] && [[ $(title_of "$id") =~ $1 ]] &&
      { echo "$id"; return 0; }
    sleep 0.05
  done
  fail "$2: no window titled '$1' took the keys"
}

# steps KEY... @REGEX ...: keys as a user types them; @REGEX waits until a
# window so titled has the keys (spaces in titles written as dots).
steps() {
  local group=() s
  for s in "$@"; do
    if [[ $s == @* ]]; then
      [ ${#group[@]} -eq 0 ] || press "${group[@]}"
      group=()
      wait_active "${s#@}" "$*" >/dev/null
    else
      group+=("$s")
    fi
  done
  [ ${#group[@]} -eq 0 ] || press "${group[@]}"
}

# text_kept WHAT TEXT: the focused box still holds TEXT (all of it copied).
text_kept() {
  press ctrl+a ctrl+c
  for _ in $(seq 40); do
    [[ $(clipboard) == *"$2"* ]] && return 0
    sleep 0.05
  done
  fail "$1: the box holds '$(clipboard)', not the typed '$2'"
}

# The other program goes before a modal window closes: where the keys go
# then is the window manager's choice among the programs (xfwm4 may give them
# to the other one), not this check's.
other_window_gone() {
  kill "$other_pid" 2>/dev/null || true
  other_pid=""
  for _ in $(seq 40); do
    xdotool search --onlyvisible --class xmessage >/dev/null 2>&1 || return 0
    sleep 0.05
  done
}

tray_icon_position() {
  if [ "$(tray_kind)" = sni ]; then panel_icon_position; else xembed_icon_position; fi
}

# The icon's click: a double click in an XEmbed tray, the host's Activate on a panel.
click_tray_icon() {
  if [ "$(tray_kind)" = sni ]; then click_icon 1; else click_icon 1 2; fi
}

# A real right click on the icon, and the keys to an item of its menu
# (Add record, Show, the separator, Exit).
tray_menu_item() {
  click_icon 3
  sleep 0.8
  press "$@"
}

machine_with_file '[Mail]\r\nalice=s3cret\r\n'
start_program "$bin"
main=$(wait_active '^Korvalind$' "start-up")

# Every modal window, opened from the main window: its name, the steps that
# open it, its title, text typed into its focused box (- for none) and the
# keys that close it and every window it was opened over. Add record opens
# with the focus where it was left: each case leaves it in the name box.
cases=(
  "the editor;ctrl+r;^Редактирование файла$;zzq;Tab Escape"
  "Set password;ctrl+alt+s;^Задать пароль$;-;Escape"
  "the chooser;ctrl+f;^Путь к файлу$;-;Escape"
  "About;alt Left Down Return;^О\.\.\.$;-;Escape"
  "Open;ctrl+o;^(Open|Открыть);zzq;Escape"
  "Save As;ctrl+n;^(Save|Сохранить);zzq;Escape"
  "Add record;ctrl+a;^Добавить запись$;zzq;Escape"
  "an error box;ctrl+a @^Добавить.запись$ Tab Tab Return;^Korvalind$;-;Return shift+Tab shift+Tab Escape"
  "Add section;ctrl+a @^Добавить.запись$ Tab Tab Tab Tab Tab space;^Добавить секцию$;zzq;Escape Tab Escape"
)
for entry in "${cases[@]}"; do
  IFS=';' read -r name open title text close <<<"$entry"
  # shellcheck disable=SC2086 # the steps are words
  steps $open
  modal=$(wait_modal "$title" "$name")
  [ "$text" = - ] || xdotool type --delay 30 "$text"
  iconify_requests "$name" "$modal" shown "$modal" "$main"
  other_window
  second_start "$name"
  in_sight "$name: a second start" "$modal" shown
  [ "$text" = - ] || text_kept "$name" "$text"
  other_window_gone
  # shellcheck disable=SC2086
  press $close
  [ "$(wait_active '^Korvalind$' "closing $name")" = "$main" ] ||
    fail "closing $name gave the keys to another window"
  echo "$name: stays in sight through the iconify requests, comes forward on a second start"
done

# With the main window behind the icon: Add record from the icon's menu, a
# window over it (the steps that open it, its title and the keys that close
# it, back to Add record's name box), and a way back that the icon offers,
# then a second start.
rounds=(
  "Add record;;;^Добавить запись$;click"
  "an error box;Tab Tab Return;Return shift+Tab shift+Tab;^Korvalind$;Add"
  "Add section;Tab Tab Tab Tab Tab space;Escape Tab;^Добавить секцию$;Show"
)
for entry in "${rounds[@]}"; do
  IFS=';' read -r name over close title way <<<"$entry"
  xdotool windowminimize "$main"
  hidden_behind_icon "$main" tray_icon_position "$name: minimising with no modal window open"
  tray_menu_item Down Return
  add=$(wait_modal '^Добавить запись$' "$name: Add record from the icon's menu")
  beneath=()
  if [ -n "$over" ]; then
    # shellcheck disable=SC2086 # the steps are words
    steps $over
    beneath=("$add")
  fi
  modal=$(wait_modal "$title" "$name")
  iconify_requests "$name over the hidden main window" "$modal" hidden "$modal" "${beneath[@]}"
  # The icon kept its place, and it answers.
  read -r IX IY < <(tray_icon_position) || fail "$name: the icon is gone"
  case $way in
    click) click_tray_icon ;;
    Show) tray_menu_item Down Down Return ;;
    Add)
      tray_menu_item Down Return
      in_sight "$name: the icon's Add" "$modal" hidden
      second_start "$name, the main window in the tray"
      ;;
  esac
  in_sight "$name: the icon's $way" "$modal" shown
  other_window
  second_start "$name, the main window shown"
  in_sight "$name: a second start" "$modal" shown
  other_window_gone
  # shellcheck disable=SC2086
  [ -z "$close" ] || press $close
  [ "$(wait_active '^Добавить запись$' "closing $name")" = "$add" ] ||
    fail "closing $name gave the keys to another window than Add record"
  press Escape
  [ "$(wait_active '^Korvalind$' "closing Add record")" = "$main" ] ||
    fail "closing Add record gave the keys to another window"
  echo "$name over the hidden main window: stays in sight; the icon's $way and a second start bring it forward"
done

press Down
wait_clipboard s3cret "Down after all the windows"
echo "the main window works after every window"
