#!/usr/bin/env bash
# The real binary under Xvfb: it opens full screen at the X screen's size, keeps running
# on Escape alone and Left Alt alone, and ends with exit code 0 on both together.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"
e2e_start "$1"

start_xvfb 800x600 || exit 1

mkdir -p "$work/CORE"
printf 'SYSTEMTEXT\r\nCORE\\texts.txt\r\nMAXOBJECTS\r\n10\r\n' > "$work/CORE/ini.crc"
printf '#ERROR_OPEN_WORLD_SCREEN\r\nNO SCREEN\r\n' > "$work/CORE/texts.txt"

cd "$work"
env -u SDL_VIDEODRIVER DISPLAY="$display" SDL_AUDIODRIVER=dummy "$bin" 2>"$work/err.txt" &
pid=$!
export DISPLAY=$display

win=$(engine_window)
[ -n "$win" ] || fail "no window appeared"
sleep 0.5
geometry=$(xdotool getwindowgeometry "$win" | grep Geometry | awk '{print $2}')
[ "$geometry" = "800x600" ] || fail "window is $geometry, not the screen's 800x600"
xdotool windowfocus --sync "$win" 2>/dev/null || true

xdotool key --delay 100 Escape; sleep 0.5
kill -0 $pid 2>/dev/null || fail "Escape alone ended the program"
xdotool key --delay 100 Alt_L; sleep 0.5
kill -0 $pid 2>/dev/null || fail "Left Alt alone ended the program"
end_with_escape_alt
echo "quit keys: ok"
