#!/usr/bin/env bash
# Installs the Debian packages the build (and, with "test", the tests) need,
# asking apt only for what is missing. "deps.sh list [test]" only prints their
# names, one a line.
set -euo pipefail
list=no
if [ "${1:-}" = list ]; then
  list=yes
  shift
fi
# The program and its tests, fonts and Qt's translations; debian/control's
# Build-Depends name the same (and the package's test step's tools below).
pkgs=(g++ cmake ninja-build pkg-config qt6-base-dev qt6-qpa-plugins qt6-svg-dev libsodium-dev
      libxcb1-dev libfontconfig-dev qt6-translations-l10n fonts-wine googletest libgtest-dev)
if [ "${1:-}" = test ]; then
  # The benchmarks (Google Benchmark, XTest for the keys). X session for the
  # real-window checks, under each window manager they run under (kwin's own
  # frame style comes apart from it; fluxbox for the start bench) with its
  # tray, Qt's Wayland plugin, an assistive client (AT-SPI) and a screen reader
  # (Orca) for them; the install check's validators and man; clang and clang-format for the second
  # build and the format check; dpkg-buildflags for Debian's default flags,
  # build-essential, debhelper, fakeroot and lintian for the package; ImageMagick for
  # screenshots; gdb's gcore to look through the program's memory.
  pkgs+=(libbenchmark-dev libxcb-xtest0-dev
         xvfb openbox xfwm4 xfce4-panel metacity mutter kwin-x11 kwin-style-breeze fluxbox
         xdotool xclip x11-utils trayer dbus-daemon dbus-bin qt6-wayland qt6-base-dev-tools
         at-spi2-core python3-pyatspi orca
         desktop-file-utils appstream man-db clang clang-format dpkg-dev build-essential debhelper fakeroot lintian
         imagemagick gdb)
fi
if [ "$list" = yes ]; then
  printf '%s\n' "${pkgs[@]}"
  exit 0
fi
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
