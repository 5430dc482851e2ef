#!/usr/bin/env bash
# tessara-capture.exe from the zip under Wine and Xvfb against the Linux capture tool: the
# demo world at a fixed seed, size and key script (walking, the overview, the overlay, a
# level step), shot at the same frames, must give the same pixels.
# Usage: capture_matches_linux.sh ZIP LINUX_TESSARA_CAPTURE
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../support/xvfb.sh"
source "$here/wine_env.sh"
zip=$(realpath "$1")
linux=$(realpath "$2")
work=$(mktemp -d)
xvfb_pid=
pid=
trap 'stop_xvfb; wineserver -k 2>/dev/null; [ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT

unpack_zip "$zip" "$work"
mkdir -p "$work/linux-world" "$work/windows-world"
for w in linux-world windows-world; do cp -r "$app"/CORE "$app"/GFX "$app"/ANIM "$app"/LEVELS "$app"/SOUND "$work/$w"/; done
options=(--size 800x600 --seed 7 --frames 150 --shot 30,90,149 --quiet
  --key 20:Right:20 --key 60:M --key 80:M --key 100:LeftAlt+LeftCtrl+D --key 120:LeftAlt+LeftCtrl+PageUp)

SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$linux" "$work/linux-world" --out "$work/linux" "${options[@]}" ||
  fail "the Linux capture failed"
# The screen is the capture's size and the pointer at its corner: the window then lies over
# the whole screen with the pointer where the offscreen driver has it, at 0,0 (the overlay
# shows where the mouse is).
start_xvfb 800x600 || exit 1
DISPLAY=$display xdotool mousemove 0 0
DISPLAY=$display SDL_VIDEODRIVER=windows SDL_AUDIODRIVER=dummy wine "$app/tessara-capture.exe" \
  "$(winpath "$work/windows-world")" --out "$(winpath "$work")\\windows" "${options[@]}" 2>"$work/err.txt" ||
  fail "the capture under Wine failed"
python3 "$here/compare_png.py" "$work/linux" "$work/windows" || fail "the frames differ"
echo "capture under Wine matches Linux: ok"
