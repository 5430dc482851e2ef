#!/usr/bin/env bash
# The real binary under Xvfb: Left Alt + Left Ctrl + D switches the diagnostics overlay
# on (its green figures appear on the X screen), and Escape + Left Alt still ends the
# program with exit code 0.
# Argument: the path of the tessara binary.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"
e2e_start "$1"

for tool in Xvfb xdotool xwd xdpyinfo python3; do
  command -v $tool >/dev/null 2>&1 || { echo "FAIL: $tool is not installed"; exit 1; }
done

start_xvfb 800x600 || exit 1

# A minimal world: configuration and system texts, no content at all.
mkdir -p "$work/CORE"
printf 'SYSTEMTEXT\r\nCORE\\texts.txt\r\nMAXOBJECTS\r\n10\r\nMATRIXSIZE\r\n8\r\nGRIDSIZE\r\n32\r\nAPPMODE\r\n0\r\n' \
  > "$work/CORE/ini.crc"
printf '#ERROR_OPEN_WORLD_SCREEN\r\nNO SCREEN\r\n' > "$work/CORE/texts.txt"

cd "$work"
env -u SDL_VIDEODRIVER DISPLAY="$display" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$bin" 2>"$work/err.txt" &
pid=$!
export DISPLAY=$display

win=$(engine_window)
[ -n "$win" ] || fail "no window appeared"
sleep 0.5
xdotool windowfocus --sync "$win" 2>/dev/null || true

# Counts the pixels of the overlay's green (0, 200, 0) in an xwd dump of the root window.
green_pixels() {
  xwd -root -silent > "$work/screen.xwd" || fail "xwd failed"
  python3 - "$work/screen.xwd" <<'EOF'
import struct, sys
data = open(sys.argv[1], 'rb').read()
h = struct.unpack('>25I', data[:100])
header_size, width, height = h[0], h[4], h[5]
byte_order, bpp, bytes_per_line = h[7], h[11], h[12]
red_mask, green_mask, blue_mask, ncolors = h[14], h[15], h[16], h[19]
if bpp != 32:
    sys.exit('unexpected %d bits per pixel' % bpp)
def shift(mask):
    s = 0
    while mask and not (mask >> s) & 1:
        s += 1
    return s
rs, gs, bs = shift(red_mask), shift(green_mask), shift(blue_mask)
fmt = '<' if byte_order == 0 else '>'
offset = header_size + ncolors * 12
count = 0
for y in range(height):
    row = data[offset + y * bytes_per_line: offset + y * bytes_per_line + width * 4]
    for p in struct.unpack(fmt + '%dI' % width, row):
        if ((p & red_mask) >> rs, (p & green_mask) >> gs, (p & blue_mask) >> bs) == (0, 200, 0):
            count += 1
print(count)
EOF
}

before=$(green_pixels)
[ "$before" = "0" ] || fail "overlay green on the screen before the keys ($before pixels)"

# The letter must be seen down in one pass and up in a later one, as a user types it.
xdotool keydown Alt_L; sleep 0.2
xdotool keydown Control_L; sleep 0.2
xdotool keydown d; sleep 0.3
xdotool keyup d; sleep 0.3
xdotool keyup Control_L; sleep 0.1
xdotool keyup Alt_L; sleep 0.5

after=$(green_pixels)
[ "$after" -gt 200 ] 2>/dev/null || fail "no overlay after Left Alt + Left Ctrl + D ($after green pixels)"
kill -0 $pid 2>/dev/null || fail "the program ended after the overlay keys"

end_with_escape_alt
echo "overlay under Xvfb: ok ($after green pixels)"
