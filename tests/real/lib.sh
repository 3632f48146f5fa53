# Steps shared by the real-session checks: an X session of their own (Xvfb, a
# session bus, a window manager and, when asked, a tray), a fresh machine root,
# the built program, keys typed as a user types them, and the window manager's
# view of the windows (_NET_ACTIVE_WINDOW, frame extents, window states, stacking).
# The checks never activate or focus a window themselves. Waits last up to
# 10 s, so that a slow machine does not fail them; a passing check waits less.
# shellcheck shell=bash

work=$(mktemp -d)
pids=()
cleanup() {
  local p
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    p=${pids[$i]}
    kill "$p" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  # A process that is not this shell's child (the program a watcher started)
  # may still be writing its settings: the folder goes once it has ended.
  for p in "${pids[@]}"; do
    for _ in $(seq 100); do kill -0 "$p" 2>/dev/null || break; sleep 0.05; done
  done
  rm -rf "$work"
}
trap cleanup EXIT

# Also from inside $(...): the words go to stderr.
fail() {
  {
    echo "FAIL: $*"
    if [ -f "$work/out.log" ] && [ -s "$work/out.log" ]; then
      echo "--- the program printed:"
      cat "$work/out.log"
    fi
  } >&2
  exit 1
}

# A missing tool fails the check: it must never pass unseen.
need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || fail "$tool is missing (bash scripts/deps.sh test installs it)"
  done
}

# The window manager the checks run under: KORVALIND_WM, openbox when unset.
#   openbox   with "tray": trayer (XEmbed) at the top left
#   xfwm4     with "tray": xfce4-panel along the top, its status tray (StatusNotifierItem)
#   metacity  with "tray": trayer
#   mutter    (--x11) with "tray": trayer
#   kwin      (kwin_x11) with "tray": trayer
#   fluxbox   (only where a check names it) with "tray": trayer
# What differs between them is named where it matters (wm_*), never skipped.
wm=${KORVALIND_WM:-openbox}

# The command that starts $wm (mutter and kwin on X11, no compositing: Xvfb
# has no GPU), in wm_cmd, and the program it needs.
set_wm_command() {
  case $wm in
    openbox) wm_cmd=(openbox) ;;
    xfwm4) wm_cmd=(xfwm4 --compositor=off) ;;
    metacity) wm_cmd=(metacity --no-composite) ;;
    mutter) wm_cmd=(mutter --x11 --sm-disable) ;;
    kwin) wm_cmd=(env QT_QPA_PLATFORM=xcb KWIN_COMPOSE=N kwin_x11 --replace) ;;
    fluxbox)
      # Its default style's wallpaper wants a setter that may fail, and then a
      # box of its own says so on the screen.
      mkdir -p "$HOME/.fluxbox"
      echo 'background: none' >"$HOME/.fluxbox/overlay"
      wm_cmd=(fluxbox)
      ;;
    *) fail "unknown window manager '$wm' (KORVALIND_WM)" ;;
  esac
}

wm_tool() {
  case $wm in
    kwin) echo kwin_x11 ;;
    *) echo "$wm" ;;
  esac
}

# The window managers' own rules the checks meet:
# - xfwm4 keeps a window clear of a panel's strut even where the program asks
#   for a place on it (the others here are shown only trayer, which sets none);
wm_keeps_clear_of_struts() { [ "$wm" = xfwm4 ]; }
# - metacity and mutter keep a frame wholly on the screen, where the others let
#   a border stand over the edge;
wm_keeps_frames_on_screen() { [ "$wm" = metacity ] || [ "$wm" = mutter ]; }
# - the Motif hints' buttons each one honours (_NET_WM_ALLOWED_ACTIONS drops
#   them): openbox draws all of them whatever the hints say, xfwm4 keeps close
#   in its window menu, kwin keeps minimise;
wm_honoured_motif_actions() {
  case $wm in
    openbox) ;;
    xfwm4) echo MINIMIZE MAXIMIZE_HORZ MAXIMIZE_VERT RESIZE ;;
    kwin) echo CLOSE MAXIMIZE_HORZ MAXIMIZE_VERT RESIZE ;;
    *) echo CLOSE MINIMIZE MAXIMIZE_HORZ MAXIMIZE_VERT RESIZE ;;
  esac
}
# - xfwm4, metacity and mutter withhold minimise from a window off the
#   taskbar, so with a tray the main window may keep a taskbar button there:
#   its skip-taskbar state is asked for only where minimise stays offered;
wm_minimises_windows_off_the_taskbar() { [ "$wm" = openbox ] || [ "$wm" = kwin ]; }
# - kwin makes a very low client area higher than the window asks (41 pixels
#   with its Breeze frame);
wm_heightens_low_windows() { [ "$wm" = kwin ]; }
# - mutter gives a dialog whose owner is not shown a taskbar button, whatever
#   the dialog asks for: the box shown before the main window keeps one there.
wm_lists_dialogs_without_a_shown_owner() { [ "$wm" = mutter ]; }
# - fluxbox lists _NET_REQUEST_FRAME_EXTENTS among what it supports but never
#   answers it: it gives a window its frame extents once it frames it.
wm_answers_frame_requests() { [ "$wm" != fluxbox ]; }

# asked_height WIN: the fixed height the window asks for (WM_NORMAL_HINTS).
asked_height() {
  xprop -id "$1" WM_NORMAL_HINTS | sed -n 's/.*program specified maximum size: [0-9]* by \([0-9]*\).*/\1/p'
}

# tray_kind: xembed (trayer) or sni (xfce4-panel's status tray) for this window manager.
tray_kind() { [ "$wm" = xfwm4 ] && echo sni || echo xembed; }

# start_session [tray]: Xvfb on a free display, a session bus
# of its own, the window manager and, with "tray", its tray (see above).
start_session() {
  need_tools "$(wm_tool)"
  if [ "${1:-}" = tray ] && [ "$(tray_kind)" = sni ]; then
    need_tools xfce4-panel
  elif [ "${1:-}" = tray ]; then
    need_tools trayer
  fi
  start_display
  local wm_cmd
  set_wm_command
  "${wm_cmd[@]}" >"$work/wm.log" 2>&1 &
  pids+=($!)
  wait_window_manager
  [ "${1:-}" = tray ] && start_tray
  return 0
}

# start_display: Xvfb on a free display and a session bus of its own.
start_display() {
  need_tools Xvfb xdotool xclip xprop xwininfo xdpyinfo dbus-daemon
  export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/run
  mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  # The server picks a free display itself and names it once it takes clients.
  # -noreset: it does not restart when the last client disconnects.
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$work/display" \
    >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 300); do
    [ -s "$work/display" ] && break
    kill -0 "${pids[-1]}" 2>/dev/null || break
    sleep 0.05
  done
  [ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  DISPLAY=:$(head -1 "$work/display")
  export DISPLAY
  # Nothing of the caller's desktop: no bus, no tray host, no settings daemon.
  dbus-daemon --session --nofork --print-address=1 >"$work/session-bus" 2>"$work/session-bus.log" &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$work/session-bus" ] && break; sleep 0.05; done
  DBUS_SESSION_BUS_ADDRESS=$(head -1 "$work/session-bus")
  [ -n "$DBUS_SESSION_BUS_ADDRESS" ] || fail "no session bus: $(cat "$work/session-bus.log")"
  export DBUS_SESSION_BUS_ADDRESS
}

# The window manager has started once it names its check window and manages
# a window mapped after that (mutter and kwin take a moment for both).
wait_window_manager() {
  for _ in $(seq 300); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    kill -0 "${pids[-1]}" 2>/dev/null || break
    sleep 0.05
  done
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' ||
    fail "$wm did not start on $DISPLAY: $(cat "$work/wm.log")"
  for _ in $(seq 200); do
    xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null | grep -q '=' && return 0
    xprop -root _NET_SUPPORTED 2>/dev/null | grep -q _NET_FRAME_EXTENTS && return 0
    sleep 0.05
  done
}

start_tray() {
  if [ "$(tray_kind)" = sni ]; then
    # One panel along the top holding only the status tray; its strut keeps
    # windows below it.
    local c=$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml
    mkdir -p "$c"
    cat >"$c/xfce4-panel.xml" <<'PANEL'
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="26"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
PANEL
    xfce4-panel >"$work/tray.log" 2>&1 &
    pids+=($!)
    tray_pid=$!
    for _ in $(seq 200); do
      dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
        org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher \
        string:IsStatusNotifierHostRegistered 2>/dev/null | grep -q 'boolean true' && break
      sleep 0.05
    done
    dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
      org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher \
      string:IsStatusNotifierHostRegistered 2>/dev/null | grep -q 'boolean true' ||
      fail "xfce4-panel's status tray did not start: $(cat "$work/tray.log")"
  else
    trayer --edge top --align left --widthtype request --height 24 --SetDockType true \
      --transparent false --expand true >"$work/tray.log" 2>&1 &
    pids+=($!)
    tray_pid=$!
    for _ in $(seq 200); do
      xdotool search --class trayer >/dev/null 2>&1 && break
      sleep 0.05
    done
    xdotool search --class trayer >/dev/null 2>&1 || fail "trayer did not start: $(cat "$work/tray.log")"
  fi
  sleep 0.3
}

hive() { echo "$XDG_DATA_HOME/korvalind/HKEY_LOCAL_MACHINE.reg"; }

# settings LINE...: a machine root whose hive holds the program key with these
# value lines (REGEDIT4 form, e.g. '"Lock"=dword:00000000').
settings() {
  export XDG_DATA_HOME=$work/data
  mkdir -p "$XDG_DATA_HOME/korvalind"
  {
    printf 'REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Korvalind]\r\n'
    local line
    for line in "$@"; do printf '%s\r\n' "$line"; done
  } >"$(hive)"
}

# machine_with_file CONTENT [LINE...]: settings of an earlier run whose FilePath
# names a new credential file holding CONTENT (printf format); the lines given
# replace the values of the same name. Sets $cred.
machine_with_file() {
  cred=$work/creds.txt
  # shellcheck disable=SC2059
  printf "$1" >"$cred"
  shift
  local -A values=([FilePath]="\"$cred\"" [fsStayOnTop]=dword:00000001 [Position]=dword:00000000
    [Buttons]=dword:00000000 [Lock]=dword:00000000 [Lang]='"ru"')
  local order=(FilePath fsStayOnTop Position Buttons Lock Lang) line name lines=()
  for line in "$@"; do
    name=${line#\"}
    name=${name%%\"*}
    [[ -v values[$name] ]] || order+=("$name")
    values[$name]=${line#*=}
  done
  for name in "${order[@]}"; do
    [ "${values[$name]}" = "-" ] || lines+=("\"$name\"=${values[$name]}")
  done
  settings "${lines[@]}"
}

start_program() {
  unset QT_QPA_PLATFORM
  "$1" >"$work/out.log" 2>&1 &
  pids+=($!)
  program_pid=$!
}

program_running() { kill -0 "$program_pid" 2>/dev/null; }

# window_named REGEX: waits for a visible window whose title matches; prints its id.
window_named() {
  local id=""
  for _ in $(seq 200); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.05
  done
  return 1
}

# The window manager's active window (decimal id, 0 for none).
active_window() {
  local id
  id=$(xprop -root _NET_ACTIVE_WINDOW 2>/dev/null | sed -n 's/.*# \(0x[0-9a-f]*\).*/\1/p')
  echo $((${id:-0}))
}

title_of() { xprop -id "$1" _NET_WM_NAME 2>/dev/null | sed -n 's/^[^=]*= "\(.*\)"$/\1/p'; }

# wait_active REGEX [WHAT]: waits until the active window's title matches; prints its id.
wait_active() {
  local id title=""
  for _ in $(seq 200); do
    id=$(active_window)
    if [ "$id" != 0 ]; then
      title=$(title_of "$id")
      [[ $title =~ $1 ]] && { echo "$id"; return 0; }
    fi
    sleep 0.05
  done
  fail "${2:-keys}: the active window is '${title:-none}', not one titled '$1'"
}

# press KEY...: keys as a user types them, to whatever window has the focus.
# The caller waits for what the keys change (wait_active, wait_gone, ...).
press() {
  xdotool key --clearmodifiers --delay 60 "$@"
}

# wait_file_holds FILE FORMAT WHAT: FILE holds exactly the bytes that printf
# makes of FORMAT, within 5 s; WHAT names the step in the failure.
wait_file_holds() {
  local expected
  # shellcheck disable=SC2059
  expected=$(printf "$2" | od -An -c)
  for _ in $(seq 50); do
    [ "$(od -An -c "$1")" = "$expected" ] && return 0
    sleep 0.1
  done
  fail "$3 the file holds: $(od -An -c "$1")"
}

# wait_gone TITLE WHAT: no shown window has a title matching TITLE, within 10 s.
wait_gone() {
  for _ in $(seq 200); do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
    sleep 0.05
  done
  fail "$2"
}

# frame_of WIN: sets X Y WIDTH HEIGHT (the client, menu bar included) and
# FX FY FW FH (the frame, from the window manager's frame extents).
frame_of() {
  read -r X Y WIDTH HEIGHT < <(xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} /Width:/{w=$NF} /Height:/{h=$NF} END{print x, y, w, h}')
  local el er et eb
  read -r el er et eb < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  [ -n "$eb" ] || fail "window $1 has no frame extents"
  FX=$((X - el)) FY=$((Y - et)) FW=$((WIDTH + el + er)) FH=$((HEIGHT + et + eb))
}

# settled_frame_after WIN HEIGHT: settled_frame_of WIN once its client is no
# longer HEIGHT high (within 10 s), for a resize the window manager may give late.
settled_frame_after() {
  for _ in $(seq 200); do
    frame_of "$1"
    [ "$HEIGHT" != "$2" ] && break
    sleep 0.05
  done
  settled_frame_of "$1"
}

# settled_frame_of WIN: frame_of once the frame has kept still for half a second.
settled_frame_of() {
  local last="" now still=0
  for _ in $(seq 60); do
    frame_of "$1"
    now="$FX $FY $FW $FH"
    [ "$now" = "$last" ] && still=$((still + 1)) || still=0
    [ "$still" -ge 5 ] && return 0
    last=$now
    sleep 0.1
  done
}

# has_state WIN NAME: the window manager lists _NET_WM_STATE_NAME for the window.
has_state() { xprop -id "$1" _NET_WM_STATE | grep -q "_NET_WM_STATE_$2\b"; }

# on_screen WHAT: the frame last read lies wholly on the 1280x800 screen.
on_screen() {
  [ "$FX" -ge 0 ] && [ "$FY" -ge 0 ] && [ $((FX + FW)) -le 1280 ] && [ $((FY + FH)) -le 800 ] ||
    fail "$1: the frame ${FW}x$FH at $FX,$FY is not wholly on the screen"
}

# The work area (_NET_WORKAREA: the screen less the panels' struts) as
# "X Y WIDTH HEIGHT".
work_area() {
  xprop -root _NET_WORKAREA 2>/dev/null | sed -n 's/.*= //; s/,//g; p' | awk '{print $1, $2, $3, $4}'
}

# in_work_area WHAT: the frame last read lies wholly in the work area.
in_work_area() {
  local ax ay aw ah
  read -r ax ay aw ah < <(work_area)
  [ -n "$ah" ] || { ax=0 ay=0 aw=1280 ah=800; }
  [ "$FX" -ge "$ax" ] && [ "$FY" -ge "$ay" ] && [ $((FX + FW)) -le $((ax + aw)) ] &&
    [ $((FY + FH)) -le $((ay + ah)) ] ||
    fail "$1: the frame ${FW}x$FH at $FX,$FY is not wholly in the work area ${aw}x$ah at $ax,$ay"
}

# The scale the program is started at (QT_SCALE_FACTOR), 1 unless KORVALIND_SCALE names another.
scale=${KORVALIND_SCALE:-1}
[ "$scale" = 1 ] || export QT_SCALE_FACTOR=$scale
# scaled N: N of the program's pixels in the screen's, as the toolkit rounds them.
scaled() { awk -v n="$1" -v s="$scale" 'BEGIN{printf "%d", int(n * s + 0.5)}'; }
# near A B: A and B lie less than one of the program's pixels apart (a centre,
# or a height rounded at a scale).
near() { awk -v a="$1" -v b="$2" -v s="$scale" 'BEGIN{d = a - b; if (d < 0) d = -d; exit !(d < s)}'; }

# client_on_screen WHAT: the client area last read, and the frame's title bar,
# lie on the screen (the side and bottom borders may stand over the edges).
client_on_screen() {
  [ "$X" -ge 0 ] && [ "$FY" -ge 0 ] && [ $((X + WIDTH)) -le 1280 ] && [ $((Y + HEIGHT)) -le 800 ] ||
    fail "$1: the client area ${WIDTH}x$HEIGHT at $X,$Y (frame top $FY) is not wholly on the screen"
}

# The top of the work area: a window manager may keep windows clear of a
# panel's strut, and the top right corner is then below the panel.
work_area_top() {
  if wm_keeps_clear_of_struts; then
    xprop -root _NET_WORKAREA | sed 's/.*= //; s/,//g' | awk '{print $2}'
  else
    echo 0
  fi
}

# stacked_above UPPER LOWER: UPPER stands higher in the window manager's stacking order.
stacked_above() {
  local order
  order=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,/ /g')
  local i=0 upper=-1 lower=-1 w
  for w in $order; do
    [ $((w)) = "$1" ] && upper=$i
    [ $((w)) = "$2" ] && lower=$i
    i=$((i + 1))
  done
  [ "$upper" -ge 0 ] && [ "$lower" -ge 0 ] && [ "$upper" -gt "$lower" ]
}

clipboard() { xclip -o -selection clipboard 2>/dev/null || true; }

# wait_clipboard TEXT WHAT: waits until the clipboard holds TEXT.
wait_clipboard() {
  for _ in $(seq 200); do
    [ "$(clipboard)" = "$1" ] && return 0
    sleep 0.05
  done
  fail "$2: the clipboard holds '$(clipboard)', not '$1'"
}

# cell_text COLUMN ROW: clicks a cell of the list (column 0 Login, 1 Pass; rows
# from 0 below the title row) of the window last read by frame_of and prints
# what the clipboard holds once the click has changed it (what it held before,
# when the click changes nothing for 10 s).
cell_text() {
  local menu=$((HEIGHT - 246)) x before
  [ "$1" = 0 ] && x=40 || x=150
  before=$(clipboard)
  xdotool mousemove $((X + x)) $((Y + menu + 18 + $2 * 18 + 9)) click 1
  for _ in $(seq 200); do
    [ "$(clipboard)" != "$before" ] && break
    sleep 0.05
  done
  clipboard
}

# start_accessibility: a session bus with the accessibility bus on it, as a
# desktop with a screen reader has, and the program told to speak to
# assistive clients from its start.
start_accessibility() {
  need_tools dbus-daemon dbus-send
  [ -x /usr/libexec/at-spi-bus-launcher ] ||
    fail "at-spi-bus-launcher is missing (bash scripts/deps.sh test installs at-spi2-core)"
  /usr/bin/python3 -c 'import pyatspi' 2>/dev/null ||
    fail "pyatspi is missing (bash scripts/deps.sh test installs python3-pyatspi)"
  dbus-daemon --session --nofork --print-address=1 >"$work/a11y-session-bus" 2>"$work/a11y-session-bus.log" &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$work/a11y-session-bus" ] && break; sleep 0.05; done
  DBUS_SESSION_BUS_ADDRESS=$(head -1 "$work/a11y-session-bus")
  [ -n "$DBUS_SESSION_BUS_ADDRESS" ] || fail "the session bus did not start"
  export DBUS_SESSION_BUS_ADDRESS QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
  /usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/at-spi.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 200); do
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
      >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  fail "the accessibility bus did not start: $(cat "$work/at-spi.log")"
}

# Other desktops: a session bus, another window manager and the Xfce panel.

# start_session_bus: a session bus of the check's own.
start_session_bus() {
  need_tools dbus-daemon dbus-send
  dbus-daemon --session --nofork --print-address=1 >"$work/bus" 2>"$work/bus.log" &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$work/bus" ] && break; sleep 0.05; done
  DBUS_SESSION_BUS_ADDRESS=$(head -1 "$work/bus")
  [ -n "$DBUS_SESSION_BUS_ADDRESS" ] || fail "no session bus"
  export DBUS_SESSION_BUS_ADDRESS
}

# The running window manager's own name (EWMH).
window_manager_name() {
  local check
  check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*# \(0x[0-9a-f]*\).*/\1/p')
  [ -n "$check" ] && xprop -id "$check" _NET_WM_NAME 2>/dev/null | sed -n 's/^[^=]*= "\(.*\)"$/\1/p'
}

# use_window_manager WM: after start_session, WM (openbox, xfwm4, metacity or
# mutter) runs the session; the others take it over from openbox.
use_window_manager() {
  [ "$1" = openbox ] && return 0
  need_tools "$1"
  local cmd=("$1" --replace)
  case $1 in
    xfwm4) cmd+=(--compositor=off) ;;
    mutter) cmd+=(--x11) ;;
  esac
  "${cmd[@]}" >"$work/wm.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 200); do
    case $(window_manager_name) in "" | Openbox) sleep 0.05 ;; *) break ;; esac
  done
  case $(window_manager_name) in
    "" | Openbox) fail "$1 did not take the session over: $(cat "$work/wm.log")" ;;
  esac
  sleep 0.3
}

# sni_host_registered: a StatusNotifierItem host stands on the session bus.
sni_host_registered() {
  dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
    org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher \
    string:IsStatusNotifierHostRegistered 2>/dev/null | grep -q 'boolean true'
}

# start_xfce_panel: the Xfce panel in its default layout, on the session bus
# started before; its status tray is a StatusNotifierItem host.
start_xfce_panel() {
  need_tools xfce4-panel
  local conf=$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml
  mkdir -p "$conf"
  cp /etc/xdg/xfce4/panel/default.xml "$conf/xfce4-panel.xml" ||
    fail "xfce4-panel has no default layout"
  xfce4-panel >"$work/panel.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 200); do
    sni_host_registered && break
    sleep 0.05
  done
  sni_host_registered || fail "xfce4-panel registered no status tray: $(cat "$work/panel.log")"
  sleep 0.5
}

# panel_icon_position: the middle ("X Y") of the program's icon on a panel
# that draws its items in its own window (Xfce's, GNOME Shell's top bar,
# Plasma's): found by the icon's yellow (the lock, drawn smaller and blended
# by some), nowhere else on the panel. Fails while there is none.
# panel_icon_position [TOP HEIGHT]: in the strip of the screen that many pixels
# high from TOP down (the top 40 by default).
panel_icon_position() {
  need_tools import convert
  local top=${1:-0} height=${2:-40}
  import -window root -crop "1280x$height+0+$top" +repage "$work/panel.png"
  convert "$work/panel.png" txt:- | awk -F'[,: ()]+' -v top="$top" \
    'NR > 1 && $3 >= 180 && $4 >= 180 && $5 <= 100 {x += $1; y += $2; n++}
    END{if (n < 8) exit 1; print int(x / n), int(top + y / n)}'
}

# hidden_behind_icon WIN WHERE WHAT: waits until WIN is hidden and the icon
# that the function WHERE finds ("X Y") keeps its place, once the tray has laid
# it out; sets IX IY.
hidden_behind_icon() {
  local at="" last=""
  for _ in $(seq 100); do
    if ! xwininfo -id "$1" | grep -q IsViewable; then
      at=$("$2" || true)
      [ -n "$at" ] && [ "$at" = "$last" ] && break
      last=$at
    fi
    sleep 0.2
  done
  xwininfo -id "$1" | grep -q IsViewable && fail "$3: the main window stays shown"
  [ -n "$at" ] || fail "$3: no tray icon"
  read -r IX IY <<<"$at"
}

# xembed_icon_position: the middle ("X Y") of the program's icon in an XEmbed
# tray: the program's shown window that the window manager does not manage
# and that stands in another window (the tray holds it), where the icon's
# menu and tooltip stand on the root. Fails while there is none.
xembed_icon_position() {
  local managed w
  managed=" $(xprop -root _NET_CLIENT_LIST 2>/dev/null | sed 's/.*# //; s/,/ /g') "
  for w in $(xdotool search --onlyvisible --class korvalind 2>/dev/null || true); do
    [[ $managed == *" $(printf '0x%x' "$w") "* ]] && continue
    xwininfo -id "$w" -tree 2>/dev/null | grep -q "^ *Parent window id: .*(the root window)" && continue
    xwininfo -id "$w" 2>/dev/null | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
      /Width:/{w=$NF} /Height:/{h=$NF} END{print int(x + w / 2), int(y + h / 2)}'
    return 0
  done
  return 1
}

# click_icon BUTTON [REPEAT]: the pointer comes onto the icon at IX IY from
# elsewhere, as a hand brings it (a panel's button under a pointer that never
# entered it takes no click), and clicks.
click_icon() {
  xdotool mousemove 640 400 sleep 0.2 mousemove "$IX" "$IY" sleep 0.3
  xdotool click --repeat "${2:-1}" --delay 80 "$1"
}

# popups: the shown override-redirect windows on the root (menus, tooltips),
# one id a line.
popups() {
  local w info
  for w in $(xwininfo -root -children | sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p'); do
    info=$(xwininfo -id "$w" 2>/dev/null) || continue
    grep -q 'Override Redirect State: yes' <<<"$info" && grep -q IsViewable <<<"$info" && echo "$w"
  done
  return 0
}

# open_icon_menu WHAT: a real right click on the icon at IX IY; waits until
# its menu is shown and has kept its size (a tray host may fill it in once
# shown), so that the keys typed next go to it.
open_icon_menu() {
  local menu="" now last="" before
  before=$(popups | sort)
  click_icon 3
  for _ in $(seq 100); do
    menu=$(comm -13 <(echo "$before") <(popups | sort) | head -1)
    [ -n "$menu" ] && break
    sleep 0.1
  done
  [ -n "$menu" ] || fail "$1: the right click on the icon opened no menu"
  for _ in $(seq 50); do
    now=$(xwininfo -id "$menu" 2>/dev/null | grep -E 'Width|Height' | tr -d ' \n' || true)
    [ -n "$now" ] && [ "$now" = "$last" ] && break
    last=$now
    sleep 0.2
  done
}

# other_window: another program takes the keys, as when the user works elsewhere.
other_window() {
  need_tools xmessage
  [ -n "${other_pid:-}" ] && kill "$other_pid" 2>/dev/null && sleep 0.2
  xmessage -geometry +200+300 "another program" >/dev/null 2>&1 &
  other_pid=$!
  pids+=($!)
  local other=""
  for _ in $(seq 200); do
    other=$(xdotool search --onlyvisible --class xmessage 2>/dev/null | head -1 || true)
    [ -n "$other" ] && [ "$(active_window)" = "$other" ] && return 0
    sleep 0.05
  done
  fail "the other program's window did not get the keys"
}

# second_start WHAT: starts the program ($bin) again; it must end by itself, at
# once, with the settings and the credential file ($cred) untouched.
second_start() {
  cp "$(hive)" "$work/hive.before"
  cp "$cred" "$work/cred.before"
  local rc=0
  timeout 15 "$bin" >"$work/second.log" 2>&1 || rc=$?
  [ "$rc" = 0 ] || fail "$1: the second start ended with $rc: $(cat "$work/second.log")"
  program_running || fail "$1: the first copy has ended"
  cmp -s "$(hive)" "$work/hive.before" || fail "$1: the second start changed the settings"
  cmp -s "$cred" "$work/cred.before" || fail "$1: the second start changed the credential file"
}

# sni_items: the items registered with the host, one a line (bus name and path).
sni_items() {
  dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
    org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher \
    string:RegisteredStatusNotifierItems 2>/dev/null | sed -n 's/^ *string "\(.*\)"$/\1/p'
}

# Whole desktops: KORVALIND_DESKTOP names one, with its window manager and its tray.
#   gnome     GNOME Shell on X11 (mutter inside), the AppIndicator extension as
#             its tray (StatusNotifierItem); it needs root here: a mount
#             namespace hides the host's logind, a bus of its own stands in for
#             the system bus
#   plasma    KDE Plasma on X11: kwin_x11, plasmashell (its system tray is a
#             StatusNotifierItem host) and kded5's StatusNotifierWatcher
#   openbox, metacity, mutter, kwin   with trayer (XEmbed)
#   xfwm4     with xfce4-panel's status tray (StatusNotifierItem)
# start_desktop: that desktop, started once; its tray is up on return. Sets wm
# for the window managers' rules above (mutter for GNOME, kwin for Plasma).
start_desktop() {
  desktop=${KORVALIND_DESKTOP:-openbox}
  # What the session bus starts for the desktop (kglobalaccel, which serves
  # kwin's keys) takes the bus's environment: never the tests' offscreen Qt.
  unset QT_QPA_PLATFORM
  case $desktop in
    gnome) wm=mutter; start_gnome_shell ;;
    plasma) wm=kwin; start_plasma ;;
    openbox | xfwm4 | metacity | mutter | kwin) wm=$desktop; start_session tray ;;
    *) fail "unknown desktop '$desktop' (KORVALIND_DESKTOP)" ;;
  esac
  trap 'end_bus_services; cleanup' EXIT
}

# The desktop's tray speaks StatusNotifierItem (else XEmbed).
desktop_tray_is_sni() { case $desktop in gnome | plasma | xfwm4) return 0 ;; *) return 1 ;; esac; }

# wait_bus_name NAME SECONDS: NAME has an owner on the session bus.
wait_bus_name() {
  for _ in $(seq $(($2 * 10))); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
      org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null | grep -q 'boolean true' && return 0
    sleep 0.1
  done
  return 1
}

start_gnome_shell() {
  need_tools gnome-shell gsettings unshare mount
  [ -d /usr/share/gnome-shell/extensions/ubuntu-appindicators@ubuntu.com ] ||
    fail "the AppIndicator extension is missing (bash scripts/deps.sh test installs gnome-shell-extension-appindicator)"
  [ "$(id -u)" = 0 ] || fail "GNOME Shell needs root here (a mount namespace and a bus of its own)"
  start_display
  dbus-daemon --session --nofork --print-address=1 >"$work/system-bus" 2>"$work/system-bus.log" &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$work/system-bus" ] && break; sleep 0.05; done
  DBUS_SYSTEM_BUS_ADDRESS=$(head -1 "$work/system-bus")
  [ -n "$DBUS_SYSTEM_BUS_ADDRESS" ] || fail "no stand-in system bus"
  export DBUS_SYSTEM_BUS_ADDRESS
  gsettings set org.gnome.shell enabled-extensions "['ubuntu-appindicators@ubuntu.com']"
  gsettings set org.gnome.shell disable-user-extensions false
  gsettings set org.gnome.shell welcome-dialog-last-shown-version '999'
  XDG_SESSION_TYPE=x11 XDG_CURRENT_DESKTOP=GNOME unshare -m --propagation private \
    sh -c 'mount -t tmpfs none /run/systemd 2>/dev/null; exec gnome-shell --x11' >"$work/wm.log" 2>&1 &
  pids+=($!)
  wait_window_manager
  wait_bus_name org.kde.StatusNotifierWatcher 30 ||
    fail "GNOME Shell's AppIndicator extension did not start: $(tail -20 "$work/wm.log")"
  # It opens with the overview: left by its key.
  sleep 1
  press Escape
  sleep 0.5
}

start_plasma() {
  need_tools kwin_x11 plasmashell kded5
  start_display
  QT_QPA_PLATFORM=xcb KWIN_COMPOSE=N kwin_x11 >"$work/wm.log" 2>&1 &
  pids+=($!)
  wait_window_manager
  QT_QPA_PLATFORM=xcb XDG_CURRENT_DESKTOP=KDE plasmashell >"$work/plasmashell.log" 2>&1 &
  pids+=($!)
  tray_pid=$!
  local host=""
  for _ in $(seq 300); do
    host=$(dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.ListNames \
      2>/dev/null | grep -o 'org.kde.StatusNotifierHost[^"]*' || true)
    [ -n "$host" ] && break
    sleep 0.1
  done
  [ -n "$host" ] || fail "plasmashell's system tray did not start: $(tail -20 "$work/plasmashell.log")"
  QT_QPA_PLATFORM=xcb kded5 >"$work/kded.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.kde.kded5 /kded org.kde.kded5.loadModule \
      string:statusnotifierwatcher >/dev/null 2>&1 && break
    sleep 0.1
  done
  for _ in $(seq 100); do sni_host_registered && break; sleep 0.1; done
  sni_host_registered || fail "no StatusNotifierItem host under Plasma: $(tail -20 "$work/kded.log")"
  sleep 2 # the panel lays itself out
}

# end_bus_services: what the session bus started on the desktop's behalf
# (dconf, kglobalaccel, portals) would outlive it.
end_bus_services() {
  [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || return 0
  local n p
  # A name may go while it is asked about: nothing here may end the cleanup.
  for n in $(dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.ListNames \
    2>/dev/null | awk -F'"' '/string ":/{print $2}' || true); do
    p=$(dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
      org.freedesktop.DBus.GetConnectionUnixProcessID "string:$n" 2>/dev/null | awk '/uint32/{print $2}' || true)
    if [ -n "$p" ] && [ "$p" != $$ ]; then pids+=("$p"); fi
  done
  return 0
}

# take_tray_away: the desktop's tray goes, as when its panel is restarted or
# GNOME's AppIndicator extension is switched off.
take_tray_away() {
  if [ "$desktop" = gnome ]; then
    gsettings set org.gnome.shell enabled-extensions "[]"
  else
    kill "$tray_pid"
  fi
}
