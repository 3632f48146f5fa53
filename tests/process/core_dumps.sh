#!/usr/bin/env bash
# The running program makes no core dump and cannot be read by other processes
# of its user: its core limit is 0, and the files of its /proc entry belong to
# root, as they do for a process that is not dumpable. As root the program is
# started as a throwaway user, whose files they would otherwise be.
set -euo pipefail
prog=$1
home=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$home"' EXIT
chmod 0755 "$home"
mkdir -m 0700 "$home/run"
run=()
if [ "$(id -u)" -eq 0 ]; then
  command -v setpriv >/dev/null || { echo "setpriv is missing"; exit 1; }
  # The build folder may lie in a folder that user cannot enter (a package
  # build's, under a private temporary folder): it runs a copy.
  cp "$prog" "$home/korvalind"
  prog=$home/korvalind
  chown -R 54321:54321 "$home"
  run=(setpriv --reuid=54321 --regid=54321 --clear-groups)
fi
"${run[@]}" env -i HOME="$home" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run" \
  QT_QPA_PLATFORM=offscreen "$prog" &
pid=$!
# Started once the first run has written its settings.
for _ in $(seq 100); do
  [ -s "$home/data/korvalind/HKEY_LOCAL_MACHINE.reg" ] && break
  sleep 0.1
done
[ -s "$home/data/korvalind/HKEY_LOCAL_MACHINE.reg" ] || { echo "the program did not start"; exit 1; }
limit=$(awk '/^Max core file size/ {print $5, $6}' "/proc/$pid/limits")
[ "$limit" = "0 0" ] || { echo "core limit is '$limit'"; exit 1; }
owner=$(stat -c %u "/proc/$pid/status")
[ "$owner" = 0 ] || { echo "/proc/$pid/status belongs to $owner: the process is dumpable"; exit 1; }
echo "no core dumps"
