#!/usr/bin/env bash
# A plain configure, as a packager's is, registers no check that needs a
# desktop (the real-session group) and builds no benchmark: its ctest runs
# without Xvfb or a window manager.
# plain_configure.sh SOURCE_DIR
set -euo pipefail
src=$1
build=$(mktemp -d)
trap 'rm -rf "$build"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
cmake -S "$src" -B "$build" -G Ninja >"$build/configure.log" 2>&1 ||
  { cat "$build/configure.log"; fail "configuring failed"; }
listed=$(ctest --test-dir "$build" -N) || fail "ctest -N failed: $listed"
grep -q 'desktop_no_display' <<<"$listed" || fail "ctest -N lists none of the plain tests: $listed"
if grep -q 'real_session' <<<"$listed"; then
  fail "a plain configure registers real-session checks:
$(grep 'real_session' <<<"$listed")"
fi
labelled=$(ctest --test-dir "$build" -N -L real-session)
grep -q 'Total Tests: 0' <<<"$labelled" || fail "tests labelled real-session: $labelled"
[ ! -e "$build/bench" ] || fail "a plain configure builds the benchmarks"
echo "a plain configure registers no real-session check and no benchmark"
