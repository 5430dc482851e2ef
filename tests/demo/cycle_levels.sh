#!/bin/bash
# tessara-capture --cycle-levels steps through the levels that have a file, in number
# order, wrapping after the last, and --soak-report logs every load.
# usage: cycle_levels.sh TESSARA_CAPTURE WORLD_FOLDER
set -u
if [ $# -ne 2 ] || [ ! -x "$1" ] || [ ! -f "$2/CORE/ini.crc" ]; then
  echo "usage: $0 TESSARA_CAPTURE WORLD_FOLDER" >&2
  exit 2
fi
capture=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/tessara-cycle.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
  echo "cycle_levels: $*" >&2
  failed=1
}

# The demo levels (0 to 3 and the start screen 1000) and names around them: 10 sorts
# before 2 as text; a lower-case negative level still opens; a zero-padded number, a
# folder and a longer name never open as a level, so stepping to them would show the
# missing-level screen.
cp -r "$2" "$work/world"
levels=$work/world/LEVELS
cp "$levels/LVL1.dll" "$levels/LVL10.dll"
cp "$levels/LVL2.dll" "$levels/lvl-2.DLL"
cp "$levels/LVL3.dll" "$levels/LVL07.dll"
cp "$levels/LVL3.dll" "$levels/LVL8.dll.old"
mkdir "$levels/LVL5.dll"

# The world starts at 1000, the last level, so the first step already wraps.
"$capture" "$work/world" --size 640x400 --frames 24 --cycle-levels 3 --soak-report "$work/report" \
  --dump 24 --out "$work/out" --quiet || fail "the run failed"
seen=$(awk '{ split($2, f, "="); split($3, l, "="); printf "%s%s@%s", (NR > 1 ? " " : ""), l[2], f[2] }' "$work/report")
want="1000@1 -2@3 0@6 1@9 2@12 3@15 10@18 1000@21 -2@24"
[ "$seen" = "$want" ] || fail "levels loaded (level@frame): '$seen', expected '$want'"
grep -q '"LevelFileMissing":0' "$work/out/frame00024.json" || fail "a level without a file was asked for"
awk '{ for (i = 4; i <= NF; ++i) { split($i, kv, "="); if (kv[2] + 0 <= 0) exit 1 } }' "$work/report" ||
  fail "a memory or handle count is not positive: $(head -1 "$work/report")"

# A world without any level file has nothing to step through.
rm -rf "${levels:?}"/*
out=$("$capture" "$work/world" --frames 5 --cycle-levels 2 --out "$work/out" --quiet 2>&1)
status=$?
if [ $status -ne 2 ] || [[ $out != *"no level file"* ]]; then
  fail "no level files: expected exit 2 and a message, got $status: $out"
fi

for bad in 0 -3 x; do
  "$capture" "$work/world" --cycle-levels "$bad" --out "$work/out" >/dev/null 2>&1
  [ $? -eq 2 ] || fail "--cycle-levels $bad was not refused"
done
exit $failed
