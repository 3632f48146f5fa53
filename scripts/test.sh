#!/usr/bin/env bash
# Installs what is missing, checks the format, builds everything with g++ (with
# Debian's default flags) and with clang (warnings are errors in both), the
# real-session checks and the benchmarks included, checks the install of the
# program built alone, builds the Debian package from a copy of the tree and
# checks it with lintian, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh test

echo "== format (clang-format)"
find src tests tools bench fuzz \( -name '*.cpp' -o -name '*.h' \) -print0 |
  xargs -0 clang-format --dry-run -Werror

echo "== build with g++ and Debian's default flags"
# What a Debian package build adds (fortify, stack protector, format checks),
# with warnings as errors; the tests below run against this build.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVALIND_WERROR=ON \
  -DKORVALIND_REAL_SESSION=ON -DKORVALIND_BENCH=ON \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build build --parallel "$(nproc)"

echo "== build with clang: the program alone, installed, then everything"
# The compiler is fixed when the folder is first configured. The icons are
# drawn afresh, so that the install check sees what building the program
# alone (as scripts/run.sh does) leaves for installing.
CXX=clang++ cmake -S . -B build-clang -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKORVALIND_WERROR=ON -DKORVALIND_REAL_SESSION=ON -DKORVALIND_BENCH=ON >/dev/null
rm -rf build-clang/icons
cmake --build build-clang --parallel "$(nproc)" --target korvalind
ctest --test-dir build-clang --output-on-failure -R '^desktop_install_tree$'
cmake --build build-clang --parallel "$(nproc)"

echo "== Debian package: built from a copy of the tree, checked by lintian"
bash scripts/package.sh

echo "== tests"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 300
