#!/usr/bin/env bash
# A Wayland session with an X11 display as well (XWayland), Qt's Wayland
# plugin installed: the program runs on X11, where its window is put in the
# corner, kept above and out of the taskbar, and Qt never tries Wayland. A
# platform the user names in QT_QPA_PLATFORM is kept.
set -euo pipefail
bin=$(readlink -f "$1")
source "$(dirname "$0")/lib.sh"
need_tools qtpaths6
plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS)
[ -e "$plugins/platforms/libqwayland-generic.so" ] ||
  fail "Qt's Wayland plugin is missing (bash scripts/deps.sh test installs qt6-wayland)"
start_session
machine_with_file '[Mail]\r\nalice=s3cret\r\n'

# No compositor answers on this name: Qt, were it to try Wayland, would say so.
export WAYLAND_DISPLAY=wayland-korvalind-none XDG_SESSION_TYPE=wayland
start_program "$bin"
main=$(wait_active '^Korvalind$' "start-up in a Wayland session")
has_state "$main" SKIP_TASKBAR || fail "on X11 the main window would skip the taskbar"
has_state "$main" ABOVE || fail "on X11 the main window would stay above"
press Down
wait_clipboard s3cret "Down in a Wayland session"
grep -qi wayland "$work/out.log" && fail "Qt tried Wayland"
echo "WAYLAND_DISPLAY and DISPLAY: the program runs on X11"
kill "$program_pid"
wait "$program_pid" 2>/dev/null || true

# The user's platform: offscreen shows no X11 window, and the program runs on.
QT_QPA_PLATFORM=offscreen "$bin" >"$work/out.log" 2>&1 &
pids+=($!)
program_pid=$!
sleep 2
program_running || fail "on the platform the user named the program ended"
[ -z "$(xdotool search --name '^Korvalind$' 2>/dev/null || true)" ] ||
  fail "QT_QPA_PLATFORM=offscreen was not followed: a window came up on X11"
grep -qi wayland "$work/out.log" && fail "with QT_QPA_PLATFORM=offscreen Qt tried Wayland"
echo "QT_QPA_PLATFORM is followed"
