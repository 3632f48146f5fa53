#!/usr/bin/env bash
# The tray menu on a StatusNotifierItem host (the Xfce panel under xfwm4): the
# item exports the program's menu over DBusMenu, which the host opens on a
# right click. Locked, the menu holds only Show program and Exit (with the
# separator); unlocked, Add record as well. A host's "clicked" event to the
# hidden Add record item opens nothing while locked; unlocked it opens the window.
set -euo pipefail
bin=$(readlink -f "$1")
source "$(dirname "$0")/lib.sh"
start_session_bus
start_session
use_window_manager xfwm4
start_xfce_panel

# menu_layout: the exported menu as the host reads it.
menu_layout() {
  local item
  item=$(sni_items | head -1)
  [ -n "$item" ] || fail "no item registered with the panel"
  dbus-send --session --print-reply --dest="${item%%/*}" /MenuBar com.canonical.dbusmenu.GetLayout \
    int32:0 int32:-1 array:string:
}

# click_item LABEL: sends the item labelled LABEL the event a host sends for a click.
click_item() {
  local item id
  item=$(sni_items | head -1)
  id=$(menu_layout | awk -v want="$1" '
    /variant +struct {/ { getline; id = $2 }
    /string "label"/ { getline; sub(/.*variant +string "/, ""); sub(/"$/, ""); if ($0 == want) { print id; exit } }')
  [ -n "$id" ] || fail "the exported menu has no item '$1'"
  dbus-send --session --print-reply --dest="${item%%/*}" /MenuBar com.canonical.dbusmenu.Event \
    int32:"$id" string:clicked variant:int32:0 uint32:0 >/dev/null
}

# menu_items: the exported menu's items as the host reads them (GetLayout),
# one a line: the label, or "-" for a separator, and "hidden" when not visible.
menu_items() {
  local item
  item=$(sni_items | head -1)
  [ -n "$item" ] || fail "no item registered with the panel"
  dbus-send --session --print-reply --dest="${item%%/*}" /MenuBar com.canonical.dbusmenu.GetLayout \
    int32:0 int32:-1 array:string: | awk '
      function flush() { if (open) print (label == "" ? "-" : label) (hidden ? " hidden" : ""); open = 0 }
      /variant +struct {/ { flush(); open = 1; label = ""; hidden = 0 }
      /string "label"/ { want = "label"; next }
      /string "visible"/ { want = "visible"; next }
      want == "label" && /variant/ { sub(/.*variant +string "/, ""); sub(/"$/, ""); label = $0; want = "" }
      want == "visible" && /variant/ { hidden = ($NF == "false"); want = "" }
      END { flush() }'
}

# hide_behind_icon WHAT: minimises the main window; sets IX IY to the icon's middle.
hide_behind_icon() {
  xdotool windowminimize "$main"
  hidden_behind_icon "$main" panel_icon_position "$1"
}

machine_with_file '[Mail]\r\nalice=s3cret\r\n' '"Lock"=dword:00000001' '"Lang"="en"'
start_program "$bin"
main=$(wait_active '^Enter password$' "the locked start")
hide_behind_icon "locked"
items=$(menu_items | tr '\n' '|')
[ "$items" = "Add record hidden|Show program|-|Exit|" ] ||
  fail "locked, the exported menu is '$items', not Show program and Exit alone"
echo "locked: the exported menu shows Show program and Exit"

click_item "Add record"
sleep 1
! xdotool search --onlyvisible --name '^Add record$' >/dev/null 2>&1 ||
  fail "locked, a click event to the hidden Add record item opened Add record"
program_running || fail "locked, the click event to the hidden item ended the program"
echo "locked: a click event to the hidden Add record item opens nothing"

# A real right click opens the menu; its first shown item is Show program.
open_icon_menu "locked"
press Down Return
[ "$(wait_active '^Enter password$' "Show program from a right click")" = "$main" ] ||
  fail "Show program gave the keys to another window"
echo "a right click opens the program's menu; Show program shows the locked window"

press x BackSpace # typed and deleted: the empty text verifies (no master password)
sleep 0.3
press Return
wait_active '^Korvalind$' "unlocking" >/dev/null
hide_behind_icon "unlocked"
items=$(menu_items | tr '\n' '|')
[ "$items" = "Add record|Show program|-|Exit|" ] ||
  fail "unlocked, the exported menu is '$items'"
echo "unlocked: the exported menu shows Add record, Show program and Exit"

click_item "Add record"
window_named '^Add record$' >/dev/null || fail "unlocked, a click event to Add record opened nothing"
echo "unlocked: the same event opens Add record"
