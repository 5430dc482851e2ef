#!/bin/bash
# world/ is made by tools/make_demo_world.py and nothing else: the generator run afresh
# writes exactly the files of world/, byte for byte.
# usage: world_generated.sh SOURCE_FOLDER
set -u
src=${1:?usage: world_generated.sh SOURCE_FOLDER}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! python3 "$src/tools/make_demo_world.py" "$work/world" >"$work/log.txt" 2>&1; then
  cat "$work/log.txt"
  echo "world_generated: the generator failed"
  exit 1
fi
# The engine writes its logs into world/CORE while it runs; they are no part of it.
if ! diff -r --exclude='*.log' "$src/world" "$work/world"; then
  echo "world_generated: world/ differs from what tools/make_demo_world.py makes;"
  echo "run python3 tools/make_demo_world.py and commit its output"
  exit 1
fi
echo "world/ is exactly what the generator makes"
