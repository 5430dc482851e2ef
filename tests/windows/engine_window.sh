#!/usr/bin/env bash
# tessara.exe from the zip under Wine and Xvfb: from a folder whose path has a space and
# non-ASCII letters, with a world of such a name, it opens its window at the size asked
# for, F12 writes a PNG beside the world, and Escape with Left Alt ends it with status 0;
# started with no argument in its own folder, it shows the demo world full screen.
# Usage: engine_window.sh ZIP
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../support/xvfb.sh"
source "$here/wine_env.sh"
zip=$(realpath "$1")
work=$(mktemp -d)
xvfb_pid=
pid=
trap '[ -n "$pid" ] && kill $pid 2>/dev/null; stop_xvfb; wineserver -k 2>/dev/null; rm -rf "$work"' EXIT

unpack_zip "$zip" "$work"
world="$work/Welt für Käfer"
mkdir -p "$world"
cp -r "$app"/CORE "$app"/GFX "$app"/ANIM "$app"/LEVELS "$app"/SOUND "$world"/

start_xvfb 1024x768 || exit 1
export DISPLAY=$display
SDL_AUDIODRIVER=dummy wine "$app/tessara.exe" "$(winpath "$world")" --window 800x600 2>"$work/err.txt" &
pid=$!
win=$(engine_window)
[ -n "$win" ] || fail "no window appeared"
sleep 1
geometry=$(xdotool getwindowgeometry "$win" | grep Geometry | awk '{print $2}')
[ "$geometry" = "800x600" ] || fail "window is $geometry, not 800x600"
xdotool windowfocus --sync "$win" 2>/dev/null || true
xdotool key --delay 100 F12
for _ in $(seq 50); do ls "$world"/screenshots/*.png >/dev/null 2>&1 && break; sleep 0.1; done
ls "$world"/screenshots/*.png >/dev/null 2>&1 || fail "F12 wrote no screenshot in the world folder"
[ "$(head -c 8 "$(ls "$world"/screenshots/*.png | head -1)" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
  fail "the screenshot is no PNG"
end_with_escape_alt

# Started as a double-click starts it, in its own folder with no argument: the demo world
# beside it, full screen at the screen's size.
(cd "$app" && SDL_AUDIODRIVER=dummy exec wine ./tessara.exe 2>"$work/err.txt") &
pid=$!
win=$(engine_window)
[ -n "$win" ] || fail "no window appeared when started without arguments"
sleep 1
geometry=$(xdotool getwindowgeometry "$win" | grep Geometry | awk '{print $2}')
[ "$geometry" = "1024x768" ] || fail "started without arguments, the window is $geometry, not the screen's 1024x768"
xdotool windowfocus --sync "$win" 2>/dev/null || true
# Its F12 shot, once the world runs, says the keys are read.
for _ in $(seq 100); do
  xdotool key F12
  ls "$app"/screenshots/*.png >/dev/null 2>&1 && break
  sleep 0.2
done
ls "$app"/screenshots/*.png >/dev/null 2>&1 || fail "started without arguments, F12 wrote no screenshot"
end_with_escape_alt
echo "engine window under Wine: ok"
