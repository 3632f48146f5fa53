#!/usr/bin/env bash
# The Debian package's sources agree with the rest of the tree: the package
# builds from what scripts/deps.sh installs (every Build-Depends is in its
# lists, and everything its build list names is in Build-Depends), and the
# changelog's version is the project's.
# debian_package.sh SOURCE_DIR VERSION
set -euo pipefail
src=$1 version=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

# Build-Depends without versions, architectures and build profiles, one a line.
build_depends=$(sed -n '/^Build-Depends:/,/^[^ ]/p' "$src/debian/control" |
  sed -e 's/^Build-Depends://' -e '/^[^ ]/d' | tr ',' '\n' |
  sed -e 's/([^)]*)//g' -e 's/\[[^]]*\]//g' -e 's/<[^>]*>//g' -e 's/[[:space:]]//g' |
  grep -v '^$' | sort -u)
[ -n "$build_depends" ] || fail "no Build-Depends in debian/control"
installed=$(bash "$src/scripts/deps.sh" list test | sort -u)
build=$(bash "$src/scripts/deps.sh" list | sort -u)

for p in $build_depends; do
  # debhelper-compat is a virtual package of debhelper's.
  [ "$p" = debhelper-compat ] && p=debhelper
  grep -qx "$p" <<<"$installed" || fail "Build-Depends names $p, which scripts/deps.sh test does not install"
done
for p in $build; do
  # The compiler comes with build-essential, which every package build has.
  [ "$p" = g++ ] && continue
  grep -qx "$p" <<<"$build_depends" || fail "scripts/deps.sh installs $p for the build, Build-Depends lacks it"
done

top=$(sed -n '1s/^korvalind (\([^)]*\)).*/\1/p' "$src/debian/changelog")
[ "$top" = "$version" ] || fail "debian/changelog's version is \"$top\", the project's is $version"
echo "Build-Depends match scripts/deps.sh, the changelog is at $version"
