# Sourced by the end-to-end scripts. e2e_start begins one: $bin is the program named by
# the script's first argument, $work a private folder, and whatever way the script ends,
# the program ($pid, once started) and the X server are stopped and the folder removed.
e2e_start() {
  bin=$(realpath "$1")
  [ -x "$bin" ] || { echo "FAIL: no program at $1"; exit 1; }
  work=$(mktemp -d)
  xvfb_pid=
  pid=
  trap '[ -n "$pid" ] && kill $pid 2>/dev/null && wait $pid; stop_xvfb; rm -rf "$work"' EXIT
}

# Ends the script as failed: the message, then what the program wrote to standard error
# if the script kept it in $work/err.txt.
fail() {
  echo "FAIL: $*"
  [ -f "$work/err.txt" ] && cat "$work/err.txt"
  # An editor with unsaved changes takes the first request to end as a warning.
  if [ -n "$pid" ]; then
    kill $pid 2>/dev/null
    for _ in $(seq 30); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
    kill -9 $pid 2>/dev/null
  fi
  exit 1
}

# start_xvfb starts a private Xvfb on a display number
# that the server picks itself (so tests running side by side never share one) and sets
# $display and $xvfb_pid. Usage: start_xvfb 800x600
#
# -noreset: an X server with no clients left resets itself, and a client that connects
# while it does is refused. The readiness check below is such a last client, and a
# program started right after it would then find no X display at all.
start_xvfb() {
  local numberFile
  numberFile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp -noreset 3>"$numberFile" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 200); do
    [ -s "$numberFile" ] && break
    sleep 0.05
  done
  display=":$(head -n 1 "$numberFile" | tr -d '[:space:]')"
  rm -f "$numberFile"
  if [ "$display" = ":" ]; then
    echo "FAIL: Xvfb did not start"
    return 1
  fi
  for _ in $(seq 100); do
    xdpyinfo -display "$display" >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  echo "FAIL: Xvfb on $display does not answer"
  return 1
}

# Stops the Xvfb that start_xvfb started and waits until it has gone, so that no server
# outlives its test.
stop_xvfb() {
  [ -n "${xvfb_pid:-}" ] || return 0
  kill "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=""
}

# Prints the id of the engine's window on $DISPLAY once it appears, waiting up to 20 s;
# nothing when no window came.
engine_window() {
  local win=""
  for _ in $(seq 200); do
    win=$(xdotool search --name "TESSARA GAME ENGINE" 2>/dev/null | head -1)
    [ -n "$win" ] && break
    sleep 0.1
  done
  echo "$win"
}

# Escape with Left Alt held, as a user ends the program; then waits up to 5 s for the
# program $pid to end. Calls the script's fail unless it ended with exit code 0.
end_with_escape_alt() {
  xdotool keydown Alt_L; sleep 0.2; xdotool keydown Escape; sleep 0.5; xdotool keyup Escape keyup Alt_L
  for _ in $(seq 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  kill -0 $pid 2>/dev/null && fail "Escape + Left Alt did not end the program"
  wait $pid
  local code=$?
  pid=""
  [ $code -eq 0 ] || fail "exit code $code"
}

# Prints the colour (rrggbb) at each x,y given, of the newest screenshot in
# $world/screenshots.
pixels() {
  python3 "$(dirname "${BASH_SOURCE[0]}")/png_pixels.py" "$(ls -t "$world"/screenshots/*.png | head -n 1)" "$@"
}

# F12, then waits for the new screenshot in $world/screenshots.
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

# Lines ended by CR LF, as world files are written.
crlf() { printf '%s\r\n' "$@"; }

# A small world in the folder given: design size 320x200, at most 11 objects, and two
# types, BOX and PAD, each a red 20x20 picture (a world needs two types to count as one).
# No levels.
make_box_world() {
  local world=$1
  mkdir -p "$world/CORE" "$world/GFX" "$world/LEVELS"
  crlf SYSTEMTEXT 'CORE\texts.txt' CODECS 'CORE\codecs.txt' GFX 'GFX\' SIMCORE 'LEVELS\' \
    MAXOBJECTS 10 SOURCEWIDTH 320 SOURCEHEIGHT 200 WARNINGS 'CORE\warnings.log' >"$world/CORE/ini.crc"
  crlf GFXCODEC - .bmp - >"$world/CORE/codecs.txt"
  crlf '#ERROR_OPEN_WORLD_SCREEN' 'NO SCREEN' >"$world/CORE/texts.txt"
  crlf worldFTileTransparency 255 >"$world/GFX/BOX.dll"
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
}
