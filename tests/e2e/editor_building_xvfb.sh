#!/usr/bin/env bash
# A level built in the editor under Xvfb with the real mouse and keys: a wall made by
# placing a box and dragging its corner handle, its place typed into the field panel, two
# boxes placed, three objects taken in a band, copied and pasted elsewhere, duplicated and
# nudged; the boxes' type given a speed in the type panel, which the play shows. Every change undone gives back the file's bytes, every change redone and saved
# gives the level built, and the engine started normally draws the world exactly as the
# editor showed it. What is on screen is read from F12 screenshots.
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
# drag X0 Y0 X1 Y1: the left button held from one point to the other, in steps.
drag() {
  xdotool mousemove --window "$win" "$1" "$2"; sleep 0.2
  xdotool mousedown 1; sleep 0.2
  for step in 1 2 3 4; do
    xdotool mousemove --window "$win" $(($1 + ($3 - $1) * step / 4)) $(($2 + ($4 - $2) * step / 4)); sleep 0.1
  done
  xdotool mouseup 1; sleep 0.3
}
keys() { for k in "$@"; do xdotool key "$k"; sleep 0.15; done; }
changes=0

# The design is drawn at twice its size; the palette takes the window's right 140 pixels,
# BOX its first row. BOX placed centred on (300, 300) has its corner at design (140, 140),
# its outline at (280, 280) 40 x 40, the corner handle just outside.
click 520 50
click 300 300
keys Escape
click 300 300
drag 325 325 425 335
changes=$((changes + 1 + 1))
# Its place typed in: Enter types the type, Down goes on to x, then to y.
keys Return Down 1 0 0 Down 1 5 0 Return
changes=$((changes + 2))
# Two boxes, centred on (150, 100) and (250, 100): corners at design (65, 40), (115, 40).
click 520 50
click 150 100
click 250 100
keys Escape
changes=$((changes + 2))
# A band around the three boxes, copied, pasted centred on (300, 200), duplicated (one
# grid step on) and nudged right.
drag 20 20 290 140
keys ctrl+c
xdotool mousemove --window "$win" 300 200; sleep 0.2
keys ctrl+v ctrl+d Right
changes=$((changes + 3))
alive "built"
# Nothing selected, the mouse off the world: the editor draws the world as the engine does.
keys Escape
xdotool mousemove --window "$win" 600 200; sleep 0.3
shoot "built"
cp "$(ls -t "$world"/screenshots/*.png | head -n 1)" "$work/editor.png"
[ "$(pixels 210,310)" = dc1e1e ] || fail "no wall at design (100, 150): $(pixels 210,310)"
[ "$(pixels 330,340)" = dc1e1e ] || fail "the wall is not 70 x 25: $(pixels 330,340)"

# Undone to the file's bytes, and once more says there is nothing to undo.
for _ in $(seq $changes); do keys ctrl+z; done
keys ctrl+s
alive "undone"
cmp -s "$world/LEVELS/LVL0.dll" "$work/old.dll" ||
  fail "every change undone is not the file: $(od -c "$world/LEVELS/LVL0.dll" | head -20)"
for _ in $(seq $changes); do keys ctrl+y; done
keys ctrl+s
alive "redone"
level=$(tr -d '\r' <"$world/LEVELS/LVL0.dll" | tr '\n' ' ')
[ "$(grep -o 'T BOX ' <<<"$level" | wc -l)" = 10 ] || fail "not ten boxes: $level"
grep -q 'T BOX BOX 100 150 70 25 1 ' <<<"$level" || fail "no wall's record: $level"
xdotool mousemove --window "$win" 600 200; sleep 0.3
shoot "saved"
cp "$(ls -t "$world"/screenshots/*.png | head -n 1)" "$work/redone.png"

# The first box's type given a speed and a heading in the type panel (rows 13 pixels high
# below its heading, the speed the 12th key, the heading across the 13th): in the play the
# boxes move off. Both undone, the type's file is as it was.
cp "$world/GFX/BOX.dll" "$work/box.dll"
click 60 60
keys t
click 20 170
keys 2 Return
click 20 189
keys 1 Return
tr -d '\r' <"$world/GFX/BOX.dll" | tr '\n' ' ' | grep -q 'worldFTileVELO 2 worldFTileMoveH 1 ' ||
  fail "the type's file: $(tr '\r\n' '  ' <"$world/GFX/BOX.dll")"
keys Tab
# A slow build (the sanitizers') takes a while to start the play.
for _ in $(seq 10); do
  sleep 0.5
  alive "playing"
  shoot "play"
  [ "$(pixels 60,60)" != dc1e1e ] && break
done
[ "$(pixels 60,60)" != dc1e1e ] || fail "the box stood still in the play"
keys Tab
sleep 0.5
keys ctrl+z ctrl+z
cmp -s "$world/GFX/BOX.dll" "$work/box.dll" || fail "undone, the type's file is: $(od -c "$world/GFX/BOX.dll")"
# The engine started next marks the mouse's place: off the part compared.
xdotool mousemove --window "$win" 600 200
end_with_escape_alt

env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy "$bin" "$world" --window 640x400 2>"$work/err.txt" &
pid=$!
win=$(engine_window)
[ -n "$win" ] || fail "the engine's window did not appear"
xdotool windowfocus --sync "$win" 2>/dev/null || true
sleep 1
shoot "engine"
cp "$(ls -t "$world"/screenshots/*.png | head -n 1)" "$work/engine.png"
end_with_escape_alt
# The world left of the palette and above the editor's status lines, picture for picture.
python3 - "$(dirname "${BASH_SOURCE[0]}")/../support" "$work/editor.png" "$work/redone.png" "$work/engine.png" <<'PY' ||
import sys
sys.dont_write_bytecode = True
sys.path.insert(0, sys.argv[1])
from png_pixels import decode
editor, redone, engine = (decode(p)[2] for p in sys.argv[2:])
for name, other in (("the redone level", redone), ("the engine", engine)):
    differ = [(x, y) for y in range(330) for x in range(500) if editor[y][3 * x:3 * x + 3] != other[y][3 * x:3 * x + 3]]
    if differ:
        print(f"{name}: {len(differ)} pixels differ from the editor's, the first at {differ[0]}")
        sys.exit(1)
PY
  fail "the pictures differ"
echo "editor building: ok"
