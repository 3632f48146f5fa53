#!/usr/bin/env bash
# A password typed into Set password is gone from the program's memory once the
# window closes, by Esc or by OK, masked or shown: a dump of the running
# program (gcore) holds neither the text nor its second half.
set -euo pipefail
bin=$(readlink -f "$1")
source "$(dirname "$0")/lib.sh"
need_tools gcore
start_session
machine_with_file '[Mail]\r\nalice=x\r\n'
start_program "$bin"
wait_active '^Korvalind$' "start-up" >/dev/null

# held TEXT: how many times the dump holds TEXT or its second half, as Qt
# keeps text (UTF-16).
held() {
  rm -f "$work"/core.*
  gcore -o "$work/core" "$program_pid" >/dev/null 2>&1 || fail "gcore could not dump the program"
  python3 - "$work"/core.* "$1" <<'PY'
import sys
dump = open(sys.argv[1], 'rb').read()
text = sys.argv[2]
print(dump.count(text.encode('utf-16-le')) + dump.count(text[len(text) // 2:].encode('utf-16-le')))
PY
}

# case_of NAME PASSWORD TICK LEAVE...: types the password (ticking "Показать
# пароль" first when TICK is 1; the tick stays for the next opening), leaves
# by the keys given.
case_of() {
  local name=$1 password=$2 show=$3
  shift 3
  press ctrl+alt+s
  wait_active '^Задать пароль$' "$name: Ctrl+Alt+S" >/dev/null
  [ "$show" = 1 ] && press Tab space
  xdotool type --delay 40 "$password"
  [ "$(held "$password")" -gt 0 ] || fail "$name: the dump does not show the typed text while the window is open"
  press "$@"
  wait_active '^Korvalind$' "$name: leaving" >/dev/null
  sleep 0.3
  local n
  n=$(held "$password")
  [ "$n" = 0 ] || fail "$name: the closed window left the typed text in memory ($n copies)"
  echo "$name: nothing left"
}
case_of "Esc" QWZXPLMKOJNBHU 0 Escape
case_of "OK" PLQMZNWOXKBHUY 0 Tab Tab Return
case_of "Esc, shown" ZMXNQLWPKOJBIU 1 Escape
case_of "OK, shown" KJHQWZMXNBPLOU 0 Tab Tab Return
