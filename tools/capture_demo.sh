#!/usr/bin/env bash
# Captures every level of the demo world headless, with a fixed seed and a fixed key
# script (walking, overview, pause, mirrors, the diagnostics overlay, level steps), as
# screenshots and per-frame dumps. A change that must not change behaviour leaves two
# such folders identical:
#   tools/capture_demo.sh before; (change, rebuild); tools/capture_demo.sh after
#   diff -r before after && echo identical
# Usage: tools/capture_demo.sh OUT_FOLDER [path of tessara-capture]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=${1:?usage: tools/capture_demo.sh OUT_FOLDER [tessara-capture]}
capture=${2:-$here/build/test/tools/tessara-capture}
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The engine writes its logs into the world folder: run a copy.
cp -r "$here/world" "$work/world"
next="LeftAlt+LeftCtrl+PageUp"

run() {  # name, size, frames, shots, keys...
  local name=$1 size=$2 frames=$3 shots=$4
  shift 4
  local keys=()
  for k in "$@"; do keys+=(--key "$k"); done
  "$capture" "$work/world" --size "$size" --seed 7 --frames "$frames" --shot "$shots" --dump-all \
    --out "$out/$name" --quiet "${keys[@]}"
}

run start 1280x800 80 20,79
run meadow 1280x800 260 60,120,180,259 40:Space 80:Left:30 130:M 150:M 170:P 190:P 200:F10 230:LeftAlt+LeftCtrl+D
run garden 1024x768 220 70,150,219 40:Space 60:$next 120:Down:20 160:LeftAlt+LeftCtrl+D
run pond 1920x1080 240 100,180,239 40:Space 60:$next 100:$next 150:F10 190:M
run forest 1280x720 320 150,250,319 40:Space 60:$next 100:$next 140:$next 180:Right:80
run missing 800x600 120 60,119 40:Space 60:LeftAlt+LeftCtrl+PageDown 80:LeftAlt+LeftCtrl+PageDown
echo "captures written to $out"
