#!/usr/bin/env bash
# The engine's command line: help, version and errors with their exit codes; then, under
# Xvfb, a world named on the command line shown in a window of the asked size, and F12
# writing a screenshot of that size into the world folder.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"
e2e_start "$1"

# code | stdout contains | stderr's first line | arguments
while IFS='|' read -r code out err args; do
  # shellcheck disable=SC2086
  (cd "$work" && "$bin" $args >"$work/out.txt" 2>"$work/err.txt")
  got=$?
  [ "$got" = "$code" ] || fail "tessara $args: exit code $got, expected $code"
  [ -z "$out" ] || grep -qF -- "$out" "$work/out.txt" || fail "tessara $args: no '$out' in: $(cat "$work/out.txt")"
  if [ -n "$err" ]; then
    [ "$(head -n 1 "$work/err.txt")" = "$err" ] || fail "tessara $args: stderr '$(head -n 1 "$work/err.txt")'"
    [ "$(sed -n 2p "$work/err.txt")" = "Try 'tessara --help'." ] || fail "tessara $args: no hint"
    [ "$(wc -l <"$work/err.txt")" -eq 2 ] || fail "tessara $args: more than two lines on stderr"
  fi
done <<'TABLE'
0|Usage: tessara [WORLD_FOLDER] [options]||--help
0|F12||-h
0|tessara 1.|| --version
2||tessara: unknown option '--bogus'|--bogus
2||tessara: no world folder 'nowhere'|nowhere
2||tessara: more than one world folder ('a' and 'b')|a b
2||tessara: bad window size '0x600' (expected WxH, e.g. 1280x800)|--window 0x600
2||tessara: bad window size '800y600' (expected WxH, e.g. 1280x800)|--window=800y600
0|Ctrl + S||--edit --help
2||tessara: bad level 'x' (expected a whole number, e.g. --edit=3)|--edit=x
2||tessara: --watch and --edit do not go together: the editor saves the level|--edit 3 --watch
2||tessara: no world folder 'nowhere'|--edit -2 nowhere
0|--level N||--help
2||tessara: --level needs a level number, e.g. --level 3|--level
2||tessara: bad level '3x' (expected a whole number, e.g. --level 3)|--level 3x
2||tessara: --edit 2 and --level 3 name two levels; give one|--edit 2 --level 3
2||tessara: no world folder 'nowhere'|--level=-4 nowhere
TABLE

start_xvfb 1024x768 || exit 1
mkdir -p "$work/world/CORE" "$work/elsewhere"
printf 'SYSTEMTEXT\r\nCORE\\texts.txt\r\nMAXOBJECTS\r\n10\r\n' >"$work/world/CORE/ini.crc"
printf '#ERROR_OPEN_WORLD_SCREEN\r\nNO SCREEN\r\n' >"$work/world/CORE/texts.txt"
# Started from another folder: the world is found through the argument only.
cd "$work/elsewhere"
env -u SDL_VIDEODRIVER DISPLAY="$display" SDL_AUDIODRIVER=dummy "$bin" ../world --window 640x480 2>"$work/err.txt" &
pid=$!
export DISPLAY=$display
win=$(engine_window)
[ -n "$win" ] || fail "no window appeared"
sleep 0.5
geometry=$(xdotool getwindowgeometry "$win" | grep Geometry | awk '{print $2}')
[ "$geometry" = "640x480" ] || fail "window is $geometry, not 640x480"
xdotool windowfocus --sync "$win" 2>/dev/null || true
xdotool key --delay 100 F12
for _ in $(seq 50); do compgen -G "$work/world/screenshots/*.png" >/dev/null && break; sleep 0.1; done
shot=$(compgen -G "$work/world/screenshots/*.png" | head -n 1)
[ -n "$shot" ] || fail "F12 wrote no screenshot into the world folder"
size=$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]))' "$shot")
[ "$size" = "640x480" ] || fail "screenshot is $size, not 640x480"
[ -z "$(ls -A "$work/elsewhere")" ] || fail "something was written outside the world folder"
end_with_escape_alt
echo "command line: ok"
