#!/usr/bin/env bash
# A desktop whose tray is a StatusNotifierItem host (KDE Plasma, GNOME with
# AppIndicator), played by a stand-in watcher on a session bus of its own. The
# item minimising registers shows the program's icon with its name as the tip;
# the host sends Activate for the user's click and never a double click, so
# Activate shows the window hidden by minimising, with the keys.
set -euo pipefail
bin=$(readlink -f "$1")
watcher=$(readlink -f "$2")
source "$(dirname "$0")/lib.sh"
start_session
start_session_bus
"$watcher" >"$work/items" 2>"$work/watcher.log" &
pids+=($!)
for _ in $(seq 100); do
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.kde.StatusNotifierWatcher 2>/dev/null |
    grep -q 'boolean true' && break
  sleep 0.05
done

machine_with_file '[Mail]\r\nalice=s3cret\r\n'
start_program "$bin"
main=$(wait_active '^Korvalind$' "start-up")
xdotool windowminimize "$main"
item=""
for _ in $(seq 100); do
  item=$(head -1 "$work/items")
  [ -n "$item" ] && ! xwininfo -id "$main" | grep -q IsViewable && break
  sleep 0.05
done
[ -n "$item" ] || fail "minimising registered no item with the watcher"
xwininfo -id "$main" | grep -q IsViewable && fail "minimising left the main window shown"
echo "hidden behind the item $item"

# What the host shows of the item: the program's name as its tip, and the
# program's icon (as installed) at every size the item offers.
item_property() {
  dbus-send --session --print-reply --dest="${item%%/*}" /StatusNotifierItem \
    org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierItem "string:$1"
}
need_tools convert python3
item_property ToolTip | grep -q 'string "Korvalind"' || fail "the item's tip does not name the program"
item_property IconPixmap >"$work/pixmaps"
for size in 16 22 24 32 48 64; do
  convert "$(dirname "$bin")/icons/${size}x$size/org.example.kv.Korvalind.png" -depth 8 \
    "rgba:$work/icon$size.rgba"
done
shown=$(python3 - "$work" <<'PY'
import pathlib, re, sys
work = pathlib.Path(sys.argv[1])
found = re.findall(r"int32 (\d+)\s+int32 (\d+)\s+array of bytes \[([0-9a-f\s]*)\]",
                   (work / "pixmaps").read_text())
for w, h, hex_bytes in found:
    argb = bytes.fromhex(hex_bytes)
    installed = work / f"icon{w}.rgba"
    if w != h or not installed.exists():
        print(f"{w}x{h}:unexpected")
        continue
    rgba = installed.read_bytes()
    # The item's pixels are ARGB in network order.
    same = len(argb) == len(rgba) and all(
        argb[i + 1 : i + 4] == rgba[i : i + 3] and argb[i] == rgba[i + 3]
        for i in range(0, len(argb), 4))
    print(f"{w}:{'same' if same else 'other'}")
PY
)
echo "$shown" | grep -q '^16:same$' && echo "$shown" | grep -q '^32:same$' ||
  fail "the item does not show the program's icon: $(echo $shown)"
echo "$shown" | grep -qv ':same$' && fail "the item shows another picture: $(echo $shown)"
echo "the item shows the program's icon with its name as the tip"

dbus-send --session --type=method_call --dest="${item%%/*}" /StatusNotifierItem \
  org.kde.StatusNotifierItem.Activate int32:0 int32:0
for _ in $(seq 60); do xwininfo -id "$main" | grep -q IsViewable && break; sleep 0.05; done
xwininfo -id "$main" | grep -q IsViewable || fail "Activate from the host did not show the window"
[ "$(wait_active '^Korvalind$' "Activate from the host")" = "$main" ] ||
  fail "Activate gave the keys to another window"
press Down
wait_clipboard s3cret "Down after Activate"
echo "the host's Activate shows the window with the keys"
