#!/usr/bin/env bash
# Installs what is missing, checks the format, builds everything with g++ and
# with clang (warnings are errors in both) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh test

echo "== format (clang-format)"
find src tests tools \( -name '*.cpp' -o -name '*.h' \) -print0 |
  xargs -0 clang-format --dry-run -Werror

echo "== build with g++"
KORVALIND_CMAKE_OPTIONS="-DKORVALIND_WERROR=ON" bash scripts/build.sh

echo "== build with clang"
# The compiler is fixed when the folder is first configured.
CXX=clang++ cmake -S . -B build-clang -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKORVALIND_WERROR=ON >/dev/null
cmake --build build-clang --parallel "$(nproc)"

echo "== tests"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 300
