#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR under /usr, as a Debian package
# build does, and checks the tree: exactly the expected files, each one valid
# by the tool its format has.
# install_tree.sh BUILD_DIR APP_ID VERSION
set -euo pipefail
build=$1 id=$2 version=$3
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in desktop-file-validate appstreamcli man; do
  command -v "$tool" >/dev/null || fail "$tool is missing (bash scripts/deps.sh test installs it)"
done

DESTDIR=$root cmake --install "$build" --prefix /usr >"$root.log" 2>&1 || { cat "$root.log"; fail "cmake --install failed"; }
rm -f "$root.log"

expected=(
  usr/bin/korvalind
  "usr/share/applications/$id.desktop"
  "usr/share/metainfo/$id.metainfo.xml"
  "usr/share/icons/hicolor/scalable/apps/$id.svg"
  usr/share/man/man1/korvalind.1
  usr/share/doc/korvalind/LICENSE
  usr/share/doc/korvalind/README.md
)
sizes=(16 22 24 32 48 64 128 256)
for s in "${sizes[@]}"; do expected+=("usr/share/icons/hicolor/${s}x$s/apps/$id.png"); done
got=$(cd "$root" && find . -type f -printf '%P\n' | sort)
want=$(printf '%s\n' "${expected[@]}" | sort)
[ "$got" = "$want" ] || fail "the installed files differ from the expected ones:
$(diff <(echo "$want") <(echo "$got") || true)"

# The binary: executable, no path into the build folder left in it.
[ -x "$root/usr/bin/korvalind" ] || fail "usr/bin/korvalind is not executable"
if readelf -d "$root/usr/bin/korvalind" | grep -E 'RPATH|RUNPATH' | grep -q "$build"; then
  fail "usr/bin/korvalind still names the build folder in its run path"
fi

desktop=$root/usr/share/applications/$id.desktop
# No error and no warning. Its one hint, that Security might also go with
# Settings or System, does not fit a password list.
out=$(desktop-file-validate --no-hints "$desktop" 2>&1) || fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate has remarks: $out"
grep -qx "Icon=$id" "$desktop" || fail "the desktop entry does not name the icon $id"
grep -qx "Exec=korvalind" "$desktop" || fail "the desktop entry does not start korvalind"
# A launcher hides the entry when the program is gone.
grep -qx "TryExec=korvalind" "$desktop" || fail "the desktop entry has no TryExec=korvalind"

metainfo=$root/usr/share/metainfo/$id.metainfo.xml
appstreamcli validate --no-net "$metainfo" >"$root/as.log" 2>&1 || { cat "$root/as.log"; fail "appstreamcli validate failed"; }
grep -q "<id>$id</id>" "$metainfo" || fail "the metainfo id is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
  fail "the metainfo does not launch $id.desktop"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo's release is not $version"

# PNG width and height are the big-endian words at bytes 16 and 20.
for s in "${sizes[@]}"; do
  png=$root/usr/share/icons/hicolor/${s}x$s/apps/$id.png
  read -r w h < <(od -An -tu1 -j16 -N8 "$png" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$png is not a PNG"
  [ "$w" = "$s" ] && [ "$h" = "$s" ] || fail "$png is ${w}x$h, not ${s}x$s"
done
grep -q '<svg' "$root/usr/share/icons/hicolor/scalable/apps/$id.svg" || fail "the scalable icon is not SVG"

man1=$root/usr/share/man/man1/korvalind.1
warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$man1" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "the man page has warnings: $warnings"
LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$man1" 2>/dev/null | grep -Eq 'korvalind +- +a +small +list' ||
  fail "the man page has no NAME line"

grep -q '^MIT License' "$root/usr/share/doc/korvalind/LICENSE" || fail "LICENSE is not the MIT licence"
echo "the installed tree is complete and valid"
