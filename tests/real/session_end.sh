#!/usr/bin/env bash
# Ended from outside, the program runs its close routine as on Exit: SIGTERM
# (a desktop session ending), SIGINT (Ctrl+C), SIGHUP (the terminal closed) and
# the X server going away. Afterwards the hive holds the window's edges, and
# the single-instance socket and its lock file are gone. Also while the window
# hides behind the tray icon, while a modal window is open, and when the edges
# cannot be stored (said on stderr: no box waits for an answer).
set -euo pipefail
# Job control: a background job of a script would start with SIGINT ignored.
set -m
bin=$(readlink -f "$1")
source "$(dirname "$0")/lib.sh"
need_tools Xvfb openbox trayer xdotool

runtime_files() { find "$XDG_RUNTIME_DIR/korvalind" -mindepth 1 2>/dev/null | sort; }

# ended_by HOW SIGNAL: the program has ended by itself, with edges and no leftovers.
ended_by() {
  for _ in $(seq 200); do program_running || break; sleep 0.05; done
  program_running && fail "$1: the program is still running"
  local rc=0
  wait "$program_pid" || rc=$?
  case "$1" in
  *"X server"*) ;; # Qt ends the program itself then, with 1
  *) [ "$rc" = 0 ] || fail "$1: the program ended with $rc, not by its own close" ;;
  esac
  grep -q '^"PosX"=dword:' "$(hive)" || fail "$1: no PosX stored: $(cat "$(hive)")"
  grep -q '^"PosY"=dword:' "$(hive)" || fail "$1: no PosY stored: $(cat "$(hive)")"
  [ -z "$(runtime_files)" ] || fail "$1: left behind: $(runtime_files)"
  echo "$1: the close routine ran (PosX, PosY stored; socket and lock gone)"
}

# start_at X Y: the program with a remembered place, and the window shown there.
start_at() {
  machine_with_file '[Mail]\r\nalice=s3cret\r\n' '"Position"=dword:00000001' \
    "\"PosX\"=dword:$(printf %08x "$1")" "\"PosY\"=dword:$(printf %08x "$2")"
  start_program "$bin"
  main=$(wait_active '^Korvalind$' "start-up")
  [ -n "$(runtime_files)" ] || fail "the running program holds no socket"
}

start_session tray

for sig in TERM INT HUP; do
  start_at 300 200
  # The edges go into the hive as they stand now, not as they were read.
  sed -i '/"PosX"\|"PosY"/d' "$(hive)"
  kill -s "$sig" "$program_pid"
  ended_by "SIG$sig"
  grep -q '^"PosX"=dword:0000012c' "$(hive)" || fail "SIG$sig: PosX is not the window's left edge"
done

# Hidden behind the tray icon.
start_at 300 200
sed -i '/"PosX"\|"PosY"/d' "$(hive)"
xdotool windowminimize "$main"
for _ in $(seq 100); do xwininfo -id "$main" | grep -q IsViewable || break; sleep 0.05; done
kill -TERM "$program_pid"
ended_by "SIGTERM while hidden in the tray"

# With a modal window open (File > Add record).
start_at 300 200
sed -i '/"PosX"\|"PosY"/d' "$(hive)"
press ctrl+a
window_named 'запись' >/dev/null || fail "Ctrl+A opened no Add record window"
kill -TERM "$program_pid"
ended_by "SIGTERM with the Add record window open"

# A close routine that cannot store the edges (a folder now stands where the
# settings file was): no box waits for an answer nobody may give; the message
# goes to stderr and the program ends.
start_at 300 200
rm "$(hive)"
mkdir "$(hive)"
kill -TERM "$program_pid"
for _ in $(seq 200); do program_running || break; sleep 0.05; done
program_running && fail "SIGTERM with a store that cannot be written: the program waits"
grep -q "Failed to set data for 'PosX'" "$work/out.log" ||
  fail "the failed store was not reported on stderr: $(cat "$work/out.log")"
[ -z "$(runtime_files)" ] || fail "a failed store left behind: $(runtime_files)"
echo "SIGTERM with a store that cannot be written: said on stderr, and the program ended"
rmdir "$(hive)"

# The X server goes away: the session's end without a session manager.
start_at 300 200
sed -i '/"PosX"\|"PosY"/d' "$(hive)"
for p in "${pids[@]}"; do
  [ "$p" = "$program_pid" ] || kill "$p" 2>/dev/null || true
done
ended_by "the X server gone"
