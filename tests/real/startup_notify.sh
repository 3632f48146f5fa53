#!/usr/bin/env bash
# Started from its desktop entry (StartupNotify=true) the program ends the
# launcher's busy cursor: with DESKTOP_STARTUP_ID set it sends the "remove:"
# message for that id on the root window once its window is shown, and so
# does a second start that hands over to the running copy.
# startup_notify.sh PROGRAM STARTUP_WATCHER
set -euo pipefail
bin=$(readlink -f "$1")
watcher=$(readlink -f "$2")
source "$(dirname "$0")/lib.sh"
start_session
machine_with_file '[Mail]\r\nbob=hunter2\r\n'

"$watcher" >"$work/startup.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  grep -q '^listening$' "$work/startup.log" && break
  sleep 0.05
done
grep -q '^listening$' "$work/startup.log" || fail "the watcher did not start: $(cat "$work/startup.log")"

# removed ID WHAT: waits until the watcher has seen the "remove:" message for ID.
removed() {
  for _ in $(seq 200); do
    grep -q "^remove: ID=$1\$" "$work/startup.log" && return 0
    sleep 0.05
  done
  fail "$2: no \"remove: ID=$1\" message; the root window saw: $(cat "$work/startup.log")"
}

first=korvalind-check-$$-first_TIME0
DESKTOP_STARTUP_ID=$first start_program "$bin"
window_named '^Korvalind$' >/dev/null || fail "no window titled Korvalind"
removed "$first" "the first start"

second=korvalind-check-$$-second_TIME0
rc=0
DESKTOP_STARTUP_ID=$second timeout 15 "$bin" >"$work/second.log" 2>&1 || rc=$?
[ "$rc" = 0 ] || fail "the second start ended with $rc: $(cat "$work/second.log")"
removed "$second" "the second start"
echo "both starts completed their startup notification"
