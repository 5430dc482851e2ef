#!/usr/bin/env bash
# Makes the README's screenshots of every demo level with the headless capture tool.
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
echo "screenshots written to $out"
