#!/usr/bin/env bash
# The level editor as an author meets it, under Xvfb with the real mouse and keys: a type
# chosen in the palette and placed, dragged, an old object deleted, a play and back, a
# save; then the saved file, its backup, and the engine started normally showing exactly
# that level. What is on screen is read from F12 screenshots.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"
e2e_start "$1"

world=$work/world
make_box_world "$world"
crlf 0 0 T BOX - 20 20 20 20 0 ENGINETILEINFOEND >"$world/LEVELS/LVL0.dll"
cp "$world/LEVELS/LVL0.dll" "$work/old.dll"

start_xvfb 1024x768 || exit 1
export DISPLAY=$display
env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy "$bin" "$world" --window 640x400 --edit 0 2>"$work/err.txt" &
pid=$!
win=$(engine_window)
[ -n "$win" ] || fail "no window appeared"
xdotool windowfocus --sync "$win" 2>/dev/null || true
sleep 1
alive() { kill -0 $pid 2>/dev/null || fail "the editor ended ($1)"; }
click() { xdotool mousemove --window "$win" "$1" "$2"; sleep 0.2; xdotool click 1; sleep 0.3; }

# The design is drawn at twice its size; the palette takes the window's right 140 pixels,
# BOX its first row. BOX placed centred on (300, 200) has its corner at design (140, 90).
click 520 50
click 300 200
xdotool key Escape
sleep 0.2
# Dragged by (40, 40) screen pixels: (20, 20) design pixels.
xdotool mousemove --window "$win" 300 200; sleep 0.2
xdotool mousedown 1; sleep 0.2
for step in 1 2 3 4; do xdotool mousemove --window "$win" $((300 + 10 * step)) $((200 + 10 * step)); sleep 0.1; done
xdotool mouseup 1; sleep 0.3
# The old box, at design (20, 20), selected and deleted.
click 60 60
xdotool key Delete
sleep 0.3
alive "edited"
shoot "edited"
[ "$(pixels 340,240)" = dc1e1e ] || fail "the moved box is not at its new place: $(pixels 340,240)"
[ "$(pixels 60,60)" != dc1e1e ] || fail "the deleted box is still drawn"

xdotool key Tab; sleep 1
alive "playing"
xdotool key Tab; sleep 0.5
xdotool key ctrl+s; sleep 0.5
alive "saved"
cmp -s "$world/LEVELS/LVL0.dll.bak" "$work/old.dll" || fail "the backup is not the old file: $(ls -la "$world/LEVELS"; od -c "$world/LEVELS/LVL0.dll.bak" | head)"
crlf 0 0 T BOX BOX 160 110 20 20 1 ENGINETILEINFOEND >"$work/expected.dll"
cmp -s "$world/LEVELS/LVL0.dll" "$work/expected.dll" ||
  fail "saved level: $(od -c "$world/LEVELS/LVL0.dll" | head -20)"
end_with_escape_alt

# The engine started normally shows the saved level.
env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy "$bin" "$world" --window 640x400 2>"$work/err.txt" &
pid=$!
win=$(engine_window)
[ -n "$win" ] || fail "the engine's window did not appear"
xdotool windowfocus --sync "$win" 2>/dev/null || true
sleep 1
shoot "engine"
[ "$(pixels 340,240)" = dc1e1e ] || fail "the engine does not show the moved box: $(pixels 340,240)"
[ "$(pixels 60,60)" != dc1e1e ] || fail "the engine shows the deleted box"
end_with_escape_alt
echo "editor: ok"
