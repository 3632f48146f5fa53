#!/usr/bin/env bash
# --help and --version answer on stdout and end with 0 before anything else:
# no display is opened and the settings folder stays as it was. Any other
# argument is ignored, so without a display the start fails as usual.
# command_line.sh PROGRAM VERSION
set -euo pipefail
bin=$1 version=$2
work=$(mktemp -d)
trap 'rm -rf "$work" "$work.out" "$work.err"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# An earlier run's settings and sections list.
mkdir -p "$work/data/korvalind/Windows" "$work/home" "$work/run"
chmod 700 "$work/run"
printf 'REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Korvalind]\r\n"Lang"="en"\r\n' \
  >"$work/data/korvalind/HKEY_LOCAL_MACHINE.reg"
printf 'Mail\r\n' >"$work/data/korvalind/Windows/sections.ini"
snapshot() {
  (cd "$work" && find . -printf '%p %y %m %s %T@\n' | sort && find . -type f -exec md5sum {} + | sort)
}
before=$(snapshot)

# run DISPLAY ARGS...: the exit code in rc, the output in out and err.
run() {
  local display=$1
  shift
  rc=0
  env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY DISPLAY="$display" HOME="$work/home" \
    XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/run" TMPDIR="$work/run" \
    timeout 20 "$bin" "$@" >"$work.out" 2>"$work.err" || rc=$?
}

for display in "" ":987"; do
  for args in "--version" "--help" "--bogus --version" "--version --help"; do
    # shellcheck disable=SC2086
    run "$display" $args
    what="korvalind $args (DISPLAY=\"$display\")"
    [ "$rc" = 0 ] || fail "$what: exit code $rc, not 0: $(cat "$work.err")"
    [ ! -s "$work.err" ] || fail "$what: printed on stderr: $(cat "$work.err")"
    case $args in
    --help*)
      grep -q '^Usage: korvalind' "$work.out" || fail "$what: no usage line: $(cat "$work.out")"
      grep -q -- '--version' "$work.out" || fail "$what: the help does not name --version"
      # The menu's English name, the way out of the Russian first run, and
      # what the window needs.
      grep -q "Options menu" "$work.out" || fail "$what: the help does not name the Options menu"
      grep -q "Настройки > Язык > English" "$work.out" ||
        fail "$what: the help does not say how to switch to English"
      grep -q "graphical session" "$work.out" || fail "$what: the help does not say what the window needs"
      ;;
    *)
      [ "$(cat "$work.out")" = "Korvalind $version" ] ||
        fail "$what: printed \"$(cat "$work.out")\", not \"Korvalind $version\""
      ;;
    esac
  done
done

# An answer that cannot be written is a failure.
rc=0
DISPLAY="" "$bin" --version >/dev/full 2>"$work.err" || rc=$?
[ "$rc" != 0 ] || fail "--version into a full disk ended with 0"

# Other arguments, and these two after "--", start the program as before.
for args in "--bogus" "-- --version" "-v"; do
  # shellcheck disable=SC2086
  run "" $args
  [ "$rc" = 1 ] && grep -q 'needs a graphical session (X11)' "$work.err" ||
    fail "korvalind $args without a display: exit code $rc, stderr: $(cat "$work.err")"
done

[ "$(snapshot)" = "$before" ] || fail "the settings folder or the home was touched:
$(diff <(echo "$before") <(snapshot) || true)"
echo "--help and --version answer and end with 0, touching nothing"
