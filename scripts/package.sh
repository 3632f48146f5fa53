#!/usr/bin/env bash
# Builds the Debian package as a packager would, from a copy of the tree (what
# git tracks and what it would add, none of the build folders) without a
# display, and checks it: lintian on the packages and the changes file, no
# error and no warning; the packaged program answers --version; the packages
# would install (apt's simulation), as root or not.
#   package.sh [OUT_DIR]    keeps the packages in OUT_DIR (default: thrown away)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir "$work/korvalind"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf - | tar -xf - -C "$work/korvalind"
else
  tar --exclude='./build*' --exclude='./obj-*' -cf - . | tar -xf - -C "$work/korvalind"
fi

echo "dpkg-buildpackage -us -uc -b (on failure: what failed and the log's last lines)"
(cd "$work/korvalind" &&
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u DBUS_SESSION_BUS_ADDRESS \
    DEB_BUILD_OPTIONS="parallel=$(nproc)" dpkg-buildpackage -us -uc -b >"$work/build.log" 2>&1) ||
  {
    # What a failed test printed, then how the build ended.
    grep -A 40 -E '\*\*\*(Failed|Timeout|Exception)' "$work/build.log" | grep -vE '^ +Start |Passed' || true
    tail -n 30 "$work/build.log"
    fail "dpkg-buildpackage failed"
  }
grep -E '^(100% tests passed|[0-9]+% tests passed)' "$work/build.log" || true

changes=$(ls "$work"/korvalind_*.changes)
deb=$(ls "$work"/korvalind_*.deb)
ls "$work"/korvalind-dbgsym_*.deb >/dev/null 2>&1 || fail "no debug symbols package was built"

# Every tag is printed; an error or a warning fails.
tags=$(lintian --allow-root --tag-display-limit 0 "$changes" 2>&1) || true
[ -z "$tags" ] || echo "$tags"
if grep -qE '^[EW]: ' <<<"$tags"; then
  fail "lintian reports errors or warnings"
fi
echo "lintian: no error, no warning"

# The packaged program, unpacked, answers without a display.
dpkg-deb -x "$deb" "$work/root"
version=$(env -u DISPLAY -u WAYLAND_DISPLAY "$work/root/usr/bin/korvalind" --version) ||
  fail "the packaged korvalind --version failed"
want="Korvalind $(dpkg-deb -f "$deb" Version)"
[ "$version" = "$want" ] || fail "the packaged korvalind --version says \"$version\", not \"$want\""
echo "the packaged program answers: $version"
apt-get install --simulate -qq "$deb" >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log"; fail "the package would not install"; }
echo "apt would install $(basename "$deb")"

if [ -n "$out" ]; then
  mkdir -p "$out"
  cp "$work"/korvalind*.deb "$changes" "$out"/
fi
