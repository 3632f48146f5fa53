#!/usr/bin/env bash
# Without a display the program says so in one line on stderr, ends with exit
# code 1 and writes nothing: no settings, no sections list, no runtime files.
# no_display.sh PROGRAM
set -euo pipefail
bin=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# display: the DISPLAY to run with ("" for none)
check() {
  local display=$1 what=$2 rc=0
  rm -rf "$work/home" "$work/data" "$work/run"
  mkdir -p "$work/home" "$work/data" "$work/run"
  chmod 700 "$work/run"
  env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY DISPLAY="$display" HOME="$work/home" \
    XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/run" TMPDIR="$work/run" \
    timeout 20 "$bin" >"$work/out" 2>"$work/err" || rc=$?
  [ "$rc" = 1 ] || fail "$what: exit code $rc, not 1"
  [ ! -s "$work/out" ] || fail "$what: printed on stdout: $(cat "$work/out")"
  [ "$(wc -l <"$work/err")" = 1 ] || fail "$what: stderr is not one line: $(cat "$work/err")"
  grep -q 'needs a graphical session (X11)' "$work/err" || fail "$what: stderr says: $(cat "$work/err")"
  local left
  left=$(find "$work/home" "$work/data" "$work/run" -mindepth 1 | head -5)
  [ -z "$left" ] || fail "$what: wrote $left"
}
check "" "no DISPLAY"
check ":987" "a display that is not there"
echo "without a display: one line, exit code 1, nothing written"
