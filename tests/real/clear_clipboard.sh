#!/usr/bin/env bash
# With "Clear clipboard" on, a copied password is gone from the clipboard 30 s
# later; a text copied elsewhere in the meantime stays.
set -euo pipefail
bin=$(readlink -f "$1")
source "$(dirname "$0")/lib.sh"
start_session
machine_with_file '[Mail]\r\nalice=s3cret\r\nbob=hunter2\r\n' '"ClearClipboard"=dword:00000001'
start_program "$bin"
main=$(window_named '^Korvalind$') || fail "no window titled Korvalind"
settled_frame_of "$main"

got=$(cell_text 1 1)
[ "$got" = s3cret ] || fail "the clipboard holds '$got' after clicking alice's password"
copied=$SECONDS
sleep 25
[ "$(clipboard)" = s3cret ] || fail "the password left the clipboard before 30 s"
# Due at 30 s: a busy machine may run the program's timer a little late.
while [ -n "$(clipboard)" ] && [ $((SECONDS - copied)) -lt 40 ]; do sleep 0.25; done
[ -z "$(clipboard)" ] || fail "40 s after the copy the clipboard still holds '$(clipboard)'"
echo "the copied password is gone $((SECONDS - copied)) s later"

got=$(cell_text 1 2)
[ "$got" = hunter2 ] || fail "the clipboard holds '$got' after clicking bob's password"
printf 'from elsewhere' | xclip -selection clipboard
copied=$SECONDS
while [ $((SECONDS - copied)) -lt 32 ]; do sleep 0.5; done
[ "$(clipboard)" = "from elsewhere" ] || fail "a text copied elsewhere was cleared: '$(clipboard)'"
echo "a text copied elsewhere stays"
