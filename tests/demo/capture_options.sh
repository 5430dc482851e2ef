#!/bin/bash
# tessara-capture's command line: --help prints the usage to standard output and
# succeeds; every refusal is one line saying what is wrong and one pointing at --help,
# with exit 2; --out makes the missing folders above it.
# usage: capture_options.sh TESSARA_CAPTURE WORLD_FOLDER
set -u
if [ $# -ne 2 ] || [ ! -x "$1" ] || [ ! -f "$2/CORE/ini.crc" ]; then
  echo "usage: $0 TESSARA_CAPTURE WORLD_FOLDER" >&2
  exit 2
fi
capture=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/tessara-options.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
  echo "capture_options: $*" >&2
  failed=1
}
# The engine writes its logs into the world folder: run a copy.
cp -r "$2" "$work/world"
world=$work/world

# Help wins wherever it stands, even without a world folder.
for args in "--help" "-h" "$world --frames 3 --help"; do
  # shellcheck disable=SC2086  # the case is split into its words on purpose
  "$capture" $args >"$work/stdout" 2>"$work/stderr"
  status=$?
  [ $status -eq 0 ] || fail "'$args' exited with $status"
  if ! grep -q '^usage: tessara-capture WORLD_FOLDER' "$work/stdout" || ! grep -q -- '--soak-report FILE' "$work/stdout"; then
    fail "'$args' did not print the full usage on standard output"
  fi
  [ -s "$work/stderr" ] && fail "'$args' wrote to standard error: $(head -1 "$work/stderr")"
done

touch "$work/a-file"
# arguments (split on spaces)|what the first line of the refusal must contain
while IFS='|' read -r args want; do
  # shellcheck disable=SC2086
  "$capture" $args </dev/null >"$work/stdout" 2>"$work/stderr"
  status=$?
  [ $status -eq 2 ] || fail "'$args' exited with $status, expected 2"
  [ -s "$work/stdout" ] && fail "'$args' wrote to standard output"
  first=$(sed -n 1p "$work/stderr")
  second=$(sed -n 2p "$work/stderr")
  lines=$(wc -l <"$work/stderr")
  if [ "$lines" -ne 2 ] || [[ $first != "tessara-capture: "*"$want"* ]] ||
    [ "$second" != "Try 'tessara-capture --help'." ]; then
    fail "'$args' should say '$want' in two lines, got $lines: $(cat "$work/stderr")"
  fi
done <<EOF
$world --bogus|unknown option --bogus
$world --frames|--frames needs a value
$world --size 10x10|bad --size
$world --level 2.5|bad --level
$world --key 5:NoSuchKey|unknown key name
|no world folder
$work/missing|not found
$world --out $work/a-file/out|cannot create output folder
EOF

# --out makes every missing folder on the way, and writes into the innermost.
"$capture" "$world" --frames 2 --shot 2 --dump 2 --quiet --out "$work/new/deeper/out" 2>"$work/stderr" ||
  fail "a nested --out failed: $(cat "$work/stderr")"
if [ ! -f "$work/new/deeper/out/frame00002.png" ] || [ ! -f "$work/new/deeper/out/frame00002.json" ]; then
  fail "the nested --out folder has no shot or dump"
fi
# --level starts on that level instead of the world's entry level.
"$capture" "$world" --level 2 --frames 3 --dump 3 --quiet --out "$work/level-out" 2>"$work/stderr" ||
  fail "--level 2 failed: $(cat "$work/stderr")"
grep -q '"CurrentLevel":2,' "$work/level-out/frame00003.json" ||
  fail "--level 2 did not start on level 2: $(head -c 200 "$work/level-out/frame00003.json")"

# Dumps are UTF-8 JSON: a type named KÄFER (a UTF-8 file name) keeps its name, and an
# identity written in Latin-1 has its byte escaped as \udcc4, not turned into another letter.
source "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"
make_box_world "$work/names"
cp "$work/names/GFX/BOX.bmp" "$work/names/GFX/KÄFER.bmp"
printf 'worldFTileTransparency\r\n255\r\nworldFTileIDString\r\nK\xc4FER\r\n' >"$work/names/GFX/KÄFER.dll"
crlf 0 0 T KÄFER - 10 10 20 20 0 ENGINETILEINFOEND >"$work/names/LEVELS/LVL0.dll"
"$capture" "$work/names" --frames 3 --dump 3 --quiet --out "$work/names-out" 2>"$work/stderr" ||
  fail "the world of names failed: $(cat "$work/stderr")"
python3 - "$work/names-out/frame00003.json" <<'PY' || fail "the dump does not keep the names"
import json, sys
raw = open(sys.argv[1], "rb").read()
raw.decode("utf-8")  # the whole dump is UTF-8
o = json.loads(raw)["objects"][0]
assert o["ObjectFile"] == "KÄFER", o["ObjectFile"]
assert o["id"].encode("utf-8", "surrogateescape") == b"K\xc4FER", ascii(o["id"])
PY

# A run that an error ends is no success: a refused configuration ends with exit 1,
# a normal end with 0.
cp -r "$world" "$work/bad"
printf 'MAXOBJECTS\r\n5000000\r\n' >>"$work/bad/CORE/ini.crc"
"$capture" "$work/bad" --frames 3 --quiet --out "$work/bad-out" >/dev/null 2>&1
status=$?
[ $status -eq 1 ] || fail "a world with MAXOBJECTS 5000000 ended with $status, expected 1"
"$capture" "$world" --frames 3 --quiet --out "$work/good-out" >/dev/null 2>&1
status=$?
[ $status -eq 0 ] || fail "a normal capture ended with $status, expected 0"

exit $failed
