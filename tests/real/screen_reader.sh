#!/usr/bin/env bash
# A screen reader's own walk of the unlocked list: Orca (speech and braille
# off, what it would say written to its debug file) says the table and its
# size, then each row as the current cell goes down it and back up, and the
# program keeps running.
set -euo pipefail
bin=$(readlink -f "$1")
here=$(dirname "$(readlink -f "$0")")
# shellcheck source=tests/real/lib.sh
source "$here/lib.sh"
need_tools orca
start_session
start_accessibility

# orca_listens: Orca has asked the registry for focus changes.
orca_listens() {
  /usr/bin/python3 "$here/atspi_client.py" listeners 2>/dev/null | grep -qi 'focus'
}

machine_with_file '[Mail]\r\nalice=s3cret\r\nbob=hunter2\r\n[Bank]\r\ncarol=pin1234\r\n' '"Lang"="en"'
# what a person hears going down the list from the first row's Pass cell and back up
down=("alice." "s3cret." "bob." "hunter2." "[Bank]" "carol." "pin1234.")
up=("[Bank]" "bob." "hunter2." "alice." "s3cret." "[Mail]")

# walk: one run of the program with Orca; sets $spoken to what Orca would have said.
walk() {
  start_program "$bin"
  wait_active '^Korvalind$' "the start" >/dev/null
  orca -d speech -d braille --debug-file "$work/orca.log" >"$work/orca.out" 2>&1 &
  local orca_pid=$!
  pids+=("$orca_pid")
  for _ in $(seq 200); do orca_listens && break; sleep 0.05; done
  orca_listens || fail "Orca did not start listening: $(tail -5 "$work/orca.out")"
  sleep 2 # Orca says the window it found focused
  local key
  for key in Down Down Down Down Up Up Up Up; do
    press "$key"
    sleep 1 # a person listens to each row before the next key
  done
  program_running || fail "the program ended under Orca's walk"
  kill "$orca_pid"
  wait "$orca_pid" 2>/dev/null || true # its debug file is written out as it ends
  spoken=$(sed -n "s/.*SPEECH OUTPUT: '\(.*\)'{.*/\1/p" "$work/orca.log")
  press alt+x
  for _ in $(seq 200); do program_running || break; sleep 0.05; done
}

# in_order WORDS...: the words are spoken in this order.
in_order() {
  local rest=$spoken word
  for word in "$@"; do
    grep -qxF -- "$word" <<<"$rest" || return 1
    rest=$(sed -n "/^$(sed 's/[][\.*^$/]/\\&/g' <<<"$word")\$/,\$p" <<<"$rest" | tail -n +2)
  done
}

heard() { grep -qxF "table with 5 rows 2 columns." <<<"$spoken" && in_order "${down[@]}" "${up[@]}"; }
walk
if ! heard; then
  echo "Orca missed a row once; walking again" >&2
  walk
fi
heard || fail "Orca did not read every row going down and up; it said:
$spoken"
echo "Orca says the table and reads every row down and up; the program keeps running"
