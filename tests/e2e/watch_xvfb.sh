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
mkdir -p "$world/CORE" "$world/GFX" "$world/LEVELS"
crlf() { printf '%s\r\n' "$@"; }
crlf SYSTEMTEXT 'CORE\texts.txt' CODECS 'CORE\codecs.txt' GFX 'GFX\' SIMCORE 'LEVELS\' \
  MAXOBJECTS 10 SOURCEWIDTH 320 SOURCEHEIGHT 200 WARNINGS 'CORE\warnings.log' >"$world/CORE/ini.crc"
crlf GFXCODEC - .bmp - >"$world/CORE/codecs.txt"
crlf '#ERROR_OPEN_WORLD_SCREEN' 'NO SCREEN' >"$world/CORE/texts.txt"
crlf worldFTileTransparency 255 >"$world/GFX/BOX.dll"
# A red 20x20 picture, and a second type: a world needs two to count as one.
python3 - "$world/GFX/BOX.bmp" <<'PY'
import shutil, struct, sys
w = h = 20
row = bytes([0x1E, 0x1E, 0xDC]) * w + b"\0" * ((4 - w * 3 % 4) % 4)
pixels = row * h
header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
open(sys.argv[1], "wb").write(header + info + pixels)
shutil.copy(sys.argv[1], sys.argv[1].replace("BOX", "PAD"))
PY
level() { crlf 0 0 T BOX - "$1" "$2" 20 20 0 ENGINETILEINFOEND >"$world/LEVELS/LVL0.dll"; }
level 20 20

# Prints the colour (rrggbb) at each x,y given, of the newest screenshot.
pixels() {
  python3 - "$(ls -t "$world"/screenshots/*.png | head -n 1)" "$@" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
pos, idat = 8, b""
while pos < len(data):
    size, kind = struct.unpack(">I4s", data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + size]
    if kind == b"IHDR":
        w, h, depth, colour = struct.unpack(">IIBB", body[:10])
    elif kind == b"IDAT":
        idat += body
    pos += 12 + size
bpp = {2: 3, 6: 4}[colour]
raw, stride, rows, prev = zlib.decompress(idat), w * bpp, [], bytearray(w * bpp)
for y in range(h):
    f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        a = line[i - bpp] if i >= bpp else 0
        b, c = prev[i], prev[i - bpp] if i >= bpp else 0
        if f == 1: line[i] = (line[i] + a) & 255
        elif f == 2: line[i] = (line[i] + b) & 255
        elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
        elif f == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    rows.append(line)
    prev = line
for xy in sys.argv[2:]:
    x, y = map(int, xy.split(","))
    print("%02x%02x%02x" % tuple(rows[y][x * bpp:x * bpp + 3]))
PY
}

# F12, then waits for the new screenshot.
shoot() {
  local before
  before=$(ls "$world"/screenshots 2>/dev/null | wc -l)
  xdotool key --delay 100 F12
  for _ in $(seq 50); do
    [ "$(ls "$world"/screenshots 2>/dev/null | wc -l)" -gt "$before" ] && sleep 0.2 && return 0
    sleep 0.1
  done
  fail "F12 wrote no screenshot ($1)"
}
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
