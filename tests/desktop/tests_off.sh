#!/usr/bin/env bash
# A build configured without the tests, as a package build may be, still has
# the test target its test step calls: it runs and finds nothing to run.
# tests_off.sh SOURCE_DIR
set -euo pipefail
src=$1
build=$(mktemp -d)
trap 'rm -rf "$build"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
cmake -S "$src" -B "$build" -G Ninja -DKORVALIND_TESTS=OFF -DKORVALIND_BENCH=OFF \
  >"$build/configure.log" 2>&1 || { cat "$build/configure.log"; fail "configuring failed"; }
out=$(cmake --build "$build" --target test 2>&1) || fail "the test target failed: $out"
grep -q 'No tests were found' <<<"$out" || fail "the test target ran something: $out"
echo "without the tests the test target runs none"
