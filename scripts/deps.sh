#!/usr/bin/env bash
# Installs the Debian packages the build (and, with "test", the tests) need,
# asking apt only for what is missing.
set -euo pipefail
pkgs=(g++ cmake ninja-build pkg-config qt6-base-dev qt6-qpa-plugins qt6-svg-dev libsodium-dev
      libxcb1-dev libfontconfig-dev qt6-translations-l10n fonts-wine googletest libgtest-dev libbenchmark-dev)
if [ "${1:-}" = test ]; then
  # X session for the real-window checks (window managers and trays of common
  # desktops, screenshots, Qt's Wayland plugin); the install check's validators
  # and man; clang and clang-format for the second build and the format check.
  pkgs+=(xvfb openbox xdotool xclip x11-utils trayer dbus-daemon dbus-bin
         xfwm4 xfce4-panel metacity mutter imagemagick qt6-wayland qt6-base-dev-tools
         desktop-file-utils appstream man-db clang clang-format)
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
