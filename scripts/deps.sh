#!/usr/bin/env bash
# Installs the Debian packages the build (and, with "test", the tests) need,
# asking apt only for what is missing.
set -euo pipefail
pkgs=(g++ cmake ninja-build pkg-config qt6-base-dev qt6-qpa-plugins libsodium-dev libxcb1-dev
      qt6-translations-l10n fonts-wine googletest libgtest-dev libbenchmark-dev)
if [ "${1:-}" = test ]; then
  pkgs+=(xvfb openbox trayer xdotool xclip x11-utils dbus-daemon dbus-bin)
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
