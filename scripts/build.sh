#!/usr/bin/env bash
# Configures and builds into build/ (the program is build/korvalind).
# build.sh [TARGET...] builds only those targets; extra CMake options come from
# KORVALIND_CMAKE_OPTIONS.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck disable=SC2086
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${KORVALIND_CMAKE_OPTIONS:-} >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build build --parallel "$(nproc)" "${targets[@]}"
