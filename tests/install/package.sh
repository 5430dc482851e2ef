#!/usr/bin/env bash
# The .deb: `cpack -G DEB` from the build folder's binaries (into a temporary folder)
# gives tessara_<version>_<arch>.deb with the files of an install under /usr and the
# packages the engine needs at run time, the font included.
# Usage: package.sh BUILD_FOLDER
set -euo pipefail
build=$(cd "$1" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
command -v dpkg-deb >/dev/null || {
  echo "dpkg-deb not installed: skipped"
  exit 0
}

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
arch=$(dpkg --print-architecture)
(cd "$build" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp" >"$tmp/cpack.log" 2>&1) ||
  fail "cpack: $(cat "$tmp/cpack.log")"
deb=$tmp/tessara_${version}_${arch}.deb
[ -f "$deb" ] || fail "no $deb; made: $(ls "$tmp")"

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./usr/bin/tessara ./usr/bin/tessara-capture ./usr/bin/tessara-check \
  ./usr/share/tessara/world/CORE/ini.crc ./usr/share/tessara/world/LEVELS/ \
  ./usr/share/doc/tessara/worlds.md ./usr/share/doc/tessara/README.md ./usr/share/man/man6/tessara.6 \
  ./usr/share/applications/tessara.desktop ./usr/share/icons/hicolor/64x64/apps/tessara.png \
  ./usr/share/icons/hicolor/128x128/apps/tessara.png; do
  grep -qx -- "$f" <<<"$contents" || fail "$f not in the package"
done
outside=$(grep -v '^\./usr/' <<<"$contents" | grep -vx '\./' || true)
[ -z "$outside" ] || fail "files outside /usr: $outside"
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/applications/tessara.desktop |
  grep -qx 'Exec=tessara /usr/share/tessara/world --window' || fail "desktop entry does not start /usr/share/tessara/world"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" == tessara ] || fail "Package: $(field Package)"
[ "$(field Version)" == "$version" ] || fail "Version: $(field Version), project $version"
[ "$(field Section)" == games ] || fail "Section: $(field Section)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"
depends=$(field Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//')
for p in libsdl2-2.0-0 libsdl2-image-2.0-0 libsdl2-mixer-2.0-0 libsdl2-ttf-2.0-0 fonts-dejavu-core libc6 libstdc++6; do
  grep -qx -- "$p" <<<"$depends" || fail "Depends lacks $p: $(field Depends)"
done
echo "package: ok"
