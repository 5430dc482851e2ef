#!/usr/bin/env bash
# Makes the README's screenshots of every demo level with the headless capture tool, and
# of the level editor under Xvfb (with F12, as an author takes one) when Xvfb and xdotool
# are there.
# Usage: tools/make_screenshots.sh [path of tessara-capture]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
capture=${1:-build/test/tools/tessara-capture}
out=docs/screenshots
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
next="LeftAlt+LeftCtrl+PageUp"

shoot() {  # name, frame, keys...
  local name=$1 frame=$2
  shift 2
  local keys=()
  for k in "$@"; do keys+=(--key "$k"); done
  "$capture" world --size 1280x800 --seed 7 --frames "$frame" --shot "$frame" --out "$tmp/$name" --quiet "${keys[@]}"
  cp "$tmp/$name/frame$(printf %05d "$frame").png" "$out/$name.png"
}

shoot level1000 60
shoot level0 200 40:Space 100:Left:30
shoot level1 200 40:Space 80:$next
shoot level2 260 40:Space 80:$next 140:$next
shoot level3 330 40:Space 80:$next 140:$next 200:$next 250:Right:60
# The editor on level 0 with the grid on and a rock selected.
editor_shot() {
  local bin tessara_pid win world=$tmp/editor/world
  bin=$(dirname "$capture")/../tessara
  source tests/support/xvfb.sh
  mkdir -p "$tmp/editor" && cp -r world "$world"
  start_xvfb 1280x800 || return 1
  env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy DISPLAY="$display" "$bin" "$world" --window 1280x800 --edit 0 &
  tessara_pid=$!
  win=$(DISPLAY=$display engine_window)
  sleep 1.5
  DISPLAY=$display xdotool mousemove --window "$win" 940 568 click 1
  sleep 0.3
  DISPLAY=$display xdotool key g
  sleep 0.5
  DISPLAY=$display xdotool key F12
  for _ in $(seq 50); do compgen -G "$world/screenshots/*.png" >/dev/null && break; sleep 0.1; done
  sleep 0.3
  kill "$tessara_pid"
  wait "$tessara_pid" 2>/dev/null
  stop_xvfb
  cp "$(compgen -G "$world/screenshots/*.png" | head -n 1)" "$out/editor.png"
}
if command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
  editor_shot || echo "no editor screenshot"
fi
echo "screenshots written to $out"
