#!/usr/bin/env bash
# The installed program: `cmake --install` into a temporary prefix puts every file where a
# desktop expects it, and the installed engine runs its installed world made read-only
# without writing anything into it (the logs are skipped, F12 goes to the pictures folder).
# Uses the build folder's binaries; builds nothing.
# Usage: install.sh BUILD_FOLDER SOURCE_FOLDER
set -euo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
tmp=$(mktemp -d)
trap 'chmod -R u+w "$tmp"; rm -rf "$tmp"' EXIT
chmod 755 "$tmp"
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

prefix=$tmp/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/tessara bin/tessara-capture bin/tessara-check; do
  [ -x "$prefix/$f" ] || fail "$f not installed as a program"
done
for f in share/tessara/world/CORE/ini.crc share/doc/tessara/worlds.md share/doc/tessara/README.md \
  share/man/man6/tessara.6 share/applications/tessara.desktop \
  share/icons/hicolor/64x64/apps/tessara.png share/icons/hicolor/128x128/apps/tessara.png; do
  [ -f "$prefix/$f" ] || fail "$f not installed"
done
world=$prefix/share/tessara/world
# The whole demo world, and nothing a run left in the source tree.
if tracked=$(git -C "$source_dir" ls-files world 2>/dev/null) && [ -n "$tracked" ]; then
  diff <(sed 's|^world/||' <<<"$tracked" | sort) <(cd "$world" && find . -type f | sed 's|^\./||' | sort) ||
    fail "installed world differs from world/ in the repository"
fi

# The icons are what their generator draws.
if command -v python3 >/dev/null; then
  mkdir "$tmp/icons"
  python3 "$source_dir/packaging/make_icon.py" "$tmp/icons"
  for size in 64 128; do
    cmp -s "$tmp/icons/tessara-$size.png" "$prefix/share/icons/hicolor/${size}x${size}/apps/tessara.png" ||
      fail "packaging/tessara-$size.png is not what packaging/make_icon.py makes"
  done
fi

# The desktop entry starts the installed world.
desktop=$prefix/share/applications/tessara.desktop
grep -qx "Exec=tessara $world --window" "$desktop" || fail "desktop entry: $(grep Exec= "$desktop")"
grep -qx "Icon=tessara" "$desktop" || fail "desktop entry names no icon tessara"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate"
else
  echo "desktop-file-validate not installed: skipped"
fi

# The manual page: its sections, and a clean rendering where a renderer is present.
page=$prefix/share/man/man6/tessara.6
head -1 "$page" | grep -q '^\.TH TESSARA 6 ' || fail "manual page has no .TH TESSARA 6 header"
for section in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS FILES "SEE ALSO"; do
  grep -qx "\.SH $section" "$page" || fail "manual page lacks section $section"
done
if command -v groff >/dev/null; then
  warnings=$(groff -man -ww -z "$page" 2>&1)
  [ -z "$warnings" ] || fail "groff: $warnings"
  text=$(groff -man -Tutf8 "$page" 2>/dev/null | sed 's/.\x08//g')
  grep -q 'tessara \[WORLD_FOLDER\]' <<<"$text" || fail "manual page does not render"
else
  echo "groff not installed: rendering skipped"
fi

# A run of the installed world, read-only. Root may write anyway, so the run is made by
# an ordinary user where possible, and the listing (sizes and times too) is compared.
chmod -R a-w "$world"
run_as=()
home=$tmp/home
mkdir "$home" "$tmp/out"
if [ "$(id -u)" -eq 0 ]; then
  command -v setpriv >/dev/null || fail "running as root without setpriv to run as another user"
  chown 65534:65534 "$home" "$tmp/out"
  run_as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
listing() { (cd "$world" && find . -printf '%p %s %T@ %m\n' | sort); }
before=$(listing)
# Frame 10 asks for a level without a file (a warning for the log), frame 20 takes a
# screenshot.
(cd "$home" && env -u XDG_PICTURES_DIR HOME="$home" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
  "${run_as[@]}" "$prefix/bin/tessara-capture" "$world" --frames 40 --key 10:LeftAlt+LeftCtrl+PageUp --key 20:F12 \
  --shot 40 --out "$tmp/out" --quiet) || fail "installed tessara-capture failed on the read-only world"
[ "$(listing)" == "$before" ] || fail "the run wrote into the installed world: $(diff <(echo "$before") <(listing))"
[ -f "$tmp/out/frame00040.png" ] || fail "no frame captured"
ls "$home"/Pictures/*.png >/dev/null 2>&1 || fail "F12 saved nothing into \$HOME/Pictures"
echo "install: ok"
