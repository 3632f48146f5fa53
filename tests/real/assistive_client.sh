#!/usr/bin/env bash
# What an assistive client (a screen reader, over AT-SPI) hears and sees of the
# program: typing, pasting and deleting in the lock box and in Set password
# give it stars only; the locked window holds nothing of the list, which is
# back after the unlock; F10 opens the first menu and About's links open by
# keys; a Lock value that cannot be read keeps the window locked. A client
# that asks every object at its own path (names, text, table cells by index,
# actions) while locked gets nothing of the list and sets nothing off, and the
# program answers every question, locked and unlocked.
set -euo pipefail
bin=$(readlink -f "$1")
here=$(dirname "$(readlink -f "$0")")
# shellcheck source=tests/real/lib.sh
source "$here/lib.sh"
start_session
start_accessibility
client=(/usr/bin/python3 "$here/atspi_client.py")
tree() { "${client[@]}" tree Korvalind; }
# tree_shows WHAT PATTERN: waits until a line of the tree matches PATTERN (grep);
# the program answers a client at its own pace.
tree_shows() {
  local now=""
  for _ in $(seq 60); do
    now=$(tree 2>&1 || true)
    grep -q -- "$2" <<<"$now" && return 0
    sleep 0.1
  done
  fail "$1:
$now"
}

# The shell's open of About's links is recorded; no browser starts.
mkdir -p "$work/bin"
printf '#!/bin/sh\necho "$@" >>"%s"\n' "$work/opened" >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
export PATH=$work/bin:$PATH

password=Secr3t
# with_password LINE...: the settings, and a plain master password record.
with_password() {
  machine_with_file '[Mail]\r\nalice=s3cret\r\n' '"Lang"="en"' "$@"
  printf '\r\n[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion]\r\n"DestParam"="%s"\r\n' \
    "$password" >>"$(hive)"
}

"${client[@]}" listen "$work/heard" 2>"$work/client.log" &
pids+=($!)
for _ in $(seq 200); do grep -q listening "$work/heard" 2>/dev/null && break; sleep 0.05; done
grep -q listening "$work/heard" || fail "the assistive client does not listen: $(cat "$work/client.log")"

# no_secret_in WHAT TREE: the tree holds no cell and no menu of the main window.
no_secret_in() {
  local secret
  for secret in alice s3cret '[Mail]' 'Edit file' 'menu bar'; do
    ! grep -qF -- "$secret" <<<"$2" || fail "$1: an assistive client reads '$secret':
$2"
  done
}

# ask_every_path WHAT [act]: every object asked at its own path; prints what
# it said. The program must answer to the end and still run.
ask_every_path() {
  local said
  said=$("${client[@]}" paths Korvalind ${2:+"$2"} 2>&1) || true
  grep -q '^objects [0-9]' <<<"$said" || fail "$1: the walk over every path ended early:
$(tail -5 <<<"$said")"
  program_running || fail "$1: the program ended while a client asked it"
  echo "$1: $(tail -1 <<<"$said") asked at their paths" >&2
  printf '%s\n' "$said"
}

# shown_windows: the titles of the program's windows that are mapped, one a line.
shown_windows() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null); do title_of "$w"; done
}

# typed_in WHAT FROM: the text changes heard from line FROM on; at least one
# insert and one delete, and stars only.
typed_in() {
  local heard
  for _ in $(seq 200); do
    heard=$(tail -n +"$2" "$work/heard" | grep 'text-changed' || true)
    grep -q ':delete|' <<<"$heard" && break
    sleep 0.05
  done
  echo "$1: heard $(grep -c . <<<"$heard") text changes"
  if ! grep -q ':insert|' <<<"$heard" || ! grep -q ':delete|' <<<"$heard"; then
    fail "$1: the assistive client heard no typing and deleting: '$heard'"
  fi
  ! grep -qv '|\**$' <<<"$heard" || fail "$1: an assistive client heard typed characters:
$heard"
}

# type_paste_delete TEXT: typed, "Xy" pasted, both pasted characters deleted.
type_paste_delete() {
  xdotool type --delay 60 "$1"
  printf Xy | xclip -selection clipboard
  press ctrl+v BackSpace BackSpace
}

with_password '"Lock"=dword:00000001'
start_program "$bin"
main=$(wait_active '^Enter password$' "the locked start")
tree_shows "the locked window has no password box for a client" 'password text|'
locked=$(tree)
no_secret_in "locked" "$locked"
# By path, not through the tree; every action of every object done as well.
said=$(ask_every_path "locked" act)
grep -q 'DoAction' <<<"$said" || fail "locked: the client found no action to do at all"
for secret in alice s3cret '[Mail]' creds.txt; do
  ! grep -qF -- "$secret" <<<"$said" || fail "locked: a client asking by path reads '$secret':
$(grep -F -- "$secret" <<<"$said" | head -5)"
done
sleep 0.5 # a pressed button clicks a little later
[ "$(shown_windows)" = "Enter password" ] || fail "locked: the actions a client did opened '$(shown_windows | tr '\n' '|')'"
[ "$(printf '[Mail]\r\nalice=s3cret\r\n')" = "$(cat "$cred")" ] || fail "locked: the actions a client did changed the file"
[ "$(title_of "$(active_window)")" = "Enter password" ] || fail "locked: the window is no longer locked"

from=$(($(wc -l <"$work/heard") + 1))
type_paste_delete "$password"
typed_in "the lock box" "$from"
tree_shows "the lock box does not read as ${#password} stars" "password text|[^|]*||\*\{${#password}\}|"
press Return
[ "$(wait_active '^Korvalind$' "the unlock")" = "$main" ] || fail "the unlock: another window is active"
for shown in alice s3cret 'table|Logins and passwords' 'menu bar'; do
  tree_shows "after the unlock a client does not read '$shown'" "$shown"
done
said=$(ask_every_path "unlocked")
for shown in "Name|'alice'" "Name|'s3cret'" "Name|'  Pass'"; do
  grep -qF -- "$shown" <<<"$said" || fail "unlocked: the walk by path did not read the cell '$shown'"
done
# The file chooser's lists answer as well while it is open.
press ctrl+f
wait_active '^File path$' "Ctrl+F" >/dev/null
said=$(ask_every_path "the file chooser open")
grep -qF -- "Name|'creds.txt'" <<<"$said" || fail "the file chooser open: its list of files was not read"
press Escape
wait_active '^Korvalind$' "Esc in the file chooser" >/dev/null

press ctrl+alt+s
wait_active '^Set password$' "Ctrl+Alt+S" >/dev/null
from=$(($(wc -l <"$work/heard") + 1))
type_paste_delete N3w
typed_in "Set password" "$from"
press Escape
wait_active '^Korvalind$' "Esc in Set password" >/dev/null

# F10 opens File; Left goes round to Help, whose first item is About.
press F10
tree_shows "F10 did not open the File menu" 'menu item|Open|.*showing'
press Left Return
wait_active '^About\.\.\.$' "F10, Left, Enter" >/dev/null
press Tab Tab
tree_shows "two Tabs from OK do not reach the web link" 'label|https://[^|]*|.*focused'
press Return Tab space
for _ in $(seq 200); do [ "$(grep -c . "$work/opened" 2>/dev/null)" = 2 ] && break; sleep 0.05; done
if ! grep -q '^https://' "$work/opened" || ! grep -q '^mailto:' "$work/opened"; then
  fail "Enter and the space bar on the links opened: '$(cat "$work/opened" 2>/dev/null)'"
fi
press Escape
wait_active '^Korvalind$' "Esc in About" >/dev/null
press alt+x
for _ in $(seq 200); do program_running || break; sleep 0.05; done
program_running && fail "Alt+X did not end the program"

# A Lock of the wrong type: its errors are shown, the window stays locked.
with_password '"Lock"="yes"'
start_program "$bin"
for _ in 1 2 3; do
  title=$(title_of "$(wait_active '^(Korvalind|Enter password)$' "the start with a broken Lock")")
  [ "$title" = "Enter password" ] && break
  press Return # the store's error
done
[ "$title" = "Enter password" ] || fail "a Lock of the wrong type did not keep the window locked"
no_secret_in "locked by a broken Lock" "$(tree)"
echo "an assistive client hears only stars and reads nothing of the locked list"
