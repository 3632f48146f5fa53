#!/usr/bin/env bash
# Before a window's first map the program asks the window manager for the
# frame it will get (_NET_REQUEST_FRAME_EXTENTS, sent to the root window).
# A window manager that answers is asked for each new window: the editor too.
# One that lists the request but never answers (fluxbox) is asked once in the
# session and never again, not even at the program's next start (one that
# does not list it, never), so the editor's opening waits for nothing; the main
# window still ends at the top right corner.
# frame_request.sh PROGRAM
set -euo pipefail
bin=$(readlink -f "$1")
source "$(dirname "$0")/lib.sh"
need_tools xev xmessage
start_session
machine_with_file '[Mail]\r\nalice=s3cret\r\n'

# What reaches the root window, the requests among it. xev listens once it
# reports a window made after it started.
xev -root -event substructure >"$work/root.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  xmessage -timeout 1 ready >/dev/null 2>&1 &
  marker=$!
  sleep 0.1
  kill "$marker" 2>/dev/null || true
  wait "$marker" 2>/dev/null || true
  grep -q CreateNotify "$work/root.log" && break
done
grep -q CreateNotify "$work/root.log" || fail "xev reports nothing of the root window"
requests() { grep -c '(_NET_REQUEST_FRAME_EXTENTS)' "$work/root.log" || true; }
[ "$(requests)" = 0 ] || fail "a frame request was seen before the program started"

# A window manager that does not list the request (kwin) is never sent it.
listed=1
xprop -root _NET_SUPPORTED | grep -q '_NET_REQUEST_FRAME_EXTENTS\b' || listed=0

start_program "$bin"
main=$(window_named '^Korvalind$') || fail "no window titled Korvalind"
wait_active '^Korvalind$' "the start" >/dev/null
at_start=$(requests)
[ "$at_start" = "$listed" ] ||
  fail "the main window's frame was asked for $at_start times, not $listed (listed by $wm: $listed)"

# The editor's first opening, and a second one.
for round in first second; do
  press ctrl+r
  wait_active '^Редактирование файла$' "Ctrl+R, the $round time" >/dev/null
  press Tab Escape
  wait_active '^Korvalind$' "Escape in the editor" >/dev/null
done
asked=$(requests)
echo "frame requests: $at_start at the start, $asked with the editor opened twice"
if [ "$listed" = 0 ]; then
  [ "$asked" = 0 ] || fail "$wm does not list the request, yet it was sent $asked times"
elif wm_answers_frame_requests; then
  [ "$asked" -ge 2 ] || fail "$wm answers, yet the editor's frame was not asked for"
else
  [ "$asked" = 1 ] || fail "$wm left the request unanswered, yet it was asked $asked times"
fi

settled_frame_of "$main"
[ $((FX + FW)) = 1280 ] && [ "$FY" = "$(work_area_top)" ] ||
  fail "the frame ${FW}x$FH at $FX,$FY is not at the top right corner"

# The next start in the same session: a window manager that did not answer
# is not asked again.
press alt+x
for _ in $(seq 200); do program_running || break; sleep 0.05; done
program_running && fail "Alt+X did not end the program"
start_program "$bin"
window_named '^Korvalind$' >/dev/null || fail "no window titled Korvalind at the next start"
wait_active '^Korvalind$' "the next start" >/dev/null
again=$(requests)
echo "frame requests after the next start: $again"
if [ "$listed" = 1 ] && wm_answers_frame_requests; then
  [ "$again" -gt "$asked" ] || fail "$wm answers, yet the next start did not ask for the frame"
else
  [ "$again" = "$asked" ] || fail "the next start asked for the frame again ($again requests in all)"
fi
echo "the frame was asked for as $wm answers it; the main window stands at the top right"
