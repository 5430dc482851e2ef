#!/usr/bin/env bash
# Live reload as an author meets it, under Xvfb with real keys. A small world started with
# --watch on a broken configuration shows the error in its window; fixed, the world
# appears; its level file rewritten moves the object on screen within a second; broken
# again, the error shows over the last picture without ending the program, and the fix
# brings the world back. What is on screen is read from F12 screenshots.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"
e2e_start "$1"

world=$work/world
make_box_world "$world"
# The world's entry level is 3, and there is no level 0: a watched run starts where a
# plain one does.
crlf APPENTRY 3 >>"$world/CORE/ini.crc"
level() { crlf 0 0 T BOX - "$1" "$2" 20 20 0 ENGINETILEINFOEND >"$world/LEVELS/LVL3.dll"; }
level 20 20

alive() { kill -0 $pid 2>/dev/null || fail "the program ended ($1)"; }

start_xvfb 1024x768 || exit 1
export DISPLAY=$display
# Started on a broken configuration: the window opens with the message in it.
cp "$world/CORE/ini.crc" "$work/ini.good"
sed -i 's/^10\r$/-5\r/' "$world/CORE/ini.crc"
grep -q -- '-5' "$world/CORE/ini.crc" || fail "the test could not break the configuration"
env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy "$bin" "$world" --window 640x400 --watch 2>"$work/err.txt" &
pid=$!
win=$(engine_window)
[ -n "$win" ] || fail "no window appeared"
xdotool windowfocus --sync "$win" 2>/dev/null || true
sleep 1
# The world is drawn at twice its 320x200 size: the box at 20,20 covers 40..79.
box=8,8 old=60,60 new=420,260
alive "started broken"
shoot "started broken"
[ "$(pixels $box)" = 780000 ] || fail "no error message on screen at the start: $(pixels $box)"

cp "$work/ini.good" "$world/CORE/ini.crc"
sleep 1.5
shoot "first picture"
[ "$(pixels $box)" != 780000 ] || fail "the message stayed after the fix"
[ "$(pixels $old)" = dc1e1e ] || fail "the box is not where the level places it: $(pixels $old)"

level 200 120
sleep 1
shoot "level saved"
[ "$(pixels $new)" = dc1e1e ] || fail "the box did not move within a second: $(pixels $new)"
[ "$(pixels $old)" != dc1e1e ] || fail "the box is still at its old place"

sed -i 's/^10\r$/-5\r/' "$world/CORE/ini.crc"
sleep 1.5
alive "configuration broken"
shoot "configuration broken"
[ "$(pixels $box)" = 780000 ] || fail "no error message on screen: $(pixels $box)"
[ "$(pixels $new)" = dc1e1e ] || fail "the last good picture is gone under the message"

cp "$work/ini.good" "$world/CORE/ini.crc"
sleep 1.5
alive "configuration fixed"
shoot "configuration fixed"
[ "$(pixels $box)" != 780000 ] || fail "the message stayed after the fix"
[ "$(pixels $new)" = dc1e1e ] || fail "the world did not come back: $(pixels $new)"
end_with_escape_alt
echo "watch: ok"
