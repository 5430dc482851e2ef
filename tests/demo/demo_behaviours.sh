#!/bin/bash
# The demo world's behaviours, seen in headless captures of every level.
# usage: demo_behaviours.sh TESSARA_CAPTURE WORLD_FOLDER
# The captures and their dumps go to a scratch folder that is removed when the check
# passes and kept (its path is printed) when it fails, for a look at the frames.
set -u
if [ $# -ne 2 ]; then
  echo "usage: $0 TESSARA_CAPTURE WORLD_FOLDER" >&2
  exit 2
fi
capture=$1
world=$2
if [ ! -x "$capture" ]; then
  echo "demo_behaviours: '$capture' is not an executable" >&2
  exit 2
fi
if [ ! -f "$world/CORE/ini.crc" ]; then
  echo "demo_behaviours: '$world' is not a world folder (no CORE/ini.crc)" >&2
  exit 2
fi
if ! command -v python3 >/dev/null; then
  echo "demo_behaviours: python3 is needed" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/tessara-demo.XXXXXX") || exit 2
python3 "$here/check_demo.py" "$capture" "$world" "$work"
status=$?
if [ $status -eq 0 ]; then
  rm -rf "$work"
else
  echo "demo_behaviours: captures kept in $work"
fi
exit $status
