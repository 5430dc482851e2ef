#!/bin/bash
# The tutorial world of docs/worlds.md ("Your first world", examples/first-world) runs as
# the guide says, so the guide cannot drift from the engine:
#  - every file the guide shows in full is the example's file, byte for byte, and
#    make_images.py draws exactly the example's pictures;
#  - run headless, level 1 loads with its objects in layer order, the ladybird walks,
#    meets the walls and never enters one; Left Alt + Left Ctrl + Page Up brings level 2
#    (the pillar, created in layer 1, comes before the ladybirds), where the same holds;
#    one more Page Up asks for a level without a file, and the missing-level mark stays
#    after going back; the missing sounds and level are written to the warning log;
#  - the scale factors and bottom strip on 4:3, 16:10, 16:9 and 21:9 screens are those
#    of the guide's table.
# usage: first_world.sh TESSARA_CAPTURE SOURCE_DIR
# The captures go to a scratch folder that is removed when the check passes and kept
# (its path is printed) when it fails.
set -u
if [ $# -ne 2 ] || [ ! -x "$1" ] || [ ! -f "$2/examples/first-world/CORE/ini.crc" ]; then
  echo "usage: $0 TESSARA_CAPTURE SOURCE_DIR" >&2
  exit 2
fi
if ! command -v python3 >/dev/null; then
  echo "first_world: python3 is needed" >&2
  exit 2
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/tessara-first-world.XXXXXX") || exit 2
python3 - "$1" "$2" "$work" <<'EOF'
import filecmp
import json
import os
import re
import shutil
import subprocess
import sys

tool, source, work = sys.argv[1:4]
example = os.path.join(source, "examples", "first-world")
guide = os.path.join(source, "docs", "worlds.md")
problems = []

# --- The guide's files are the example's files. A block the guide shows is preceded by
# the comment <!-- file: PATH --> when it is the whole file and <!-- excerpt: PATH -->
# when it is a run of lines in it (PATH inside the world folder).
with open(guide, encoding="utf-8") as f:
    text = f.read()
shown = re.findall(r"<!-- (file|excerpt): (\S+) -->\s*\n```[^\n]*\n(.*?)```", text, re.S)
whole = sum(kind == "file" for kind, _, _ in shown)
if whole < 8:
    problems.append("the guide shows only %d whole files of the tutorial world" % whole)
for kind, path, body in shown:
    try:
        with open(os.path.join(example, path), encoding="latin-1", newline="") as f:
            actual = f.read()
    except OSError:
        problems.append("the guide shows %s, which examples/first-world does not have" % path)
        continue
    if (actual != body) if kind == "file" else ("\n" + body not in "\n" + actual):
        problems.append("%s in the guide differs from examples/first-world/%s" % (path, path))

# --- make_images.py draws the example's pictures.
drawn = os.path.join(work, "drawn")
subprocess.run([sys.executable, os.path.join(example, "make_images.py"), drawn], check=True)
pictures = sorted(os.path.relpath(os.path.join(d, n), drawn) for d, _, names in os.walk(drawn) for n in names)
if len(pictures) != 6:
    problems.append("make_images.py drew %d pictures, the guide names 6" % len(pictures))
for p in pictures:
    committed = os.path.join(example, p)
    if not os.path.exists(committed) or not filecmp.cmp(os.path.join(drawn, p), committed, shallow=False):
        problems.append("examples/first-world/%s is not what make_images.py draws" % p)

# --- The tutorial run. The engine writes its logs into the world folder: use a copy,
# without the logs of earlier runs in the example.
world = os.path.join(work, "world")
shutil.copytree(example, world, ignore=shutil.ignore_patterns("__pycache__", "*.log"))
NEXT, PREVIOUS = "LeftAlt+LeftCtrl+PageUp", "LeftAlt+LeftCtrl+PageDown"
TO_2, TO_3, BACK_TO_2, FRAMES = 250, 550, 560, 580  # a combination acts one frame later


def capture(out, size, frames, keys=(), dump_all=False):
    args = [tool, world, "--size", size, "--seed", "7", "--frames", str(frames), "--out", out, "--quiet"]
    args += ["--dump-all"] if dump_all else ["--dump", str(frames)]
    for frame, combination in keys:
        args += ["--key", "%d:%s" % (frame, combination)]
    result = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if result.returncode != 0:
        problems.append("tessara-capture %s exited with %d: %s"
                        % (size, result.returncode, result.stderr.decode("utf-8", "replace")[-400:]))
        return []
    if dump_all:
        with open(os.path.join(out, "dumps.jsonl"), encoding="utf-8") as f:
            return [json.loads(line) for line in f]
    with open(os.path.join(out, "frame%05d.json" % frames), encoding="utf-8") as f:
        return [json.loads(f.read())]


def box(o):
    return (o["MapX"], o["MapY"], o["MapX"] + o["Width"], o["MapY"] + o["Height"])


def overlap(a, b):
    return a[0] < b[2] and a[2] > b[0] and a[1] < b[3] and a[3] > b[1]


def touching(a, b):
    """Edge to edge, without overlap."""
    meet_x = a[0] == b[2] or a[2] == b[0]
    meet_y = a[1] == b[3] or a[3] == b[1]
    spans_x = a[0] < b[2] and a[2] > b[0]
    spans_y = a[1] < b[3] and a[3] > b[1]
    return (meet_x and spans_y) or (meet_y and spans_x)


def check_level(dumps, level, expected_files):
    frames = [d for d in dumps if d["CurrentLevel"] == level]
    if not frames:
        problems.append("level %d was never shown" % level)
        return
    files = [o["ObjectFile"] for o in frames[0]["objects"]]
    if files != expected_files:
        problems.append("level %d: objects in index order %s, the guide says %s" % (level, files, expected_files))
        return
    walls = [box(o) for o in frames[0]["objects"] if o["ObjectFile"] == "WALL"]
    outer = (min(w[0] for w in walls), min(w[1] for w in walls), max(w[2] for w in walls), max(w[3] for w in walls))
    bugs = [o["i"] for o in frames[0]["objects"] if o["ObjectFile"] == "BUG"]
    for i in bugs:
        path = [(d["frame"], d["objects"][i]) for d in frames]
        met = turned = 0
        travelled = 0.0
        for (f0, a), (f1, b) in zip(path, path[1:]):
            if f1 != f0 + 1:
                continue
            travelled += abs(b["MapX"] - a["MapX"]) + abs(b["MapY"] - a["MapY"])
            turned += (a["MoveH"] * b["MoveH"] < 0) + (a["MoveV"] * b["MoveV"] < 0)
        for frame, bug in path:
            b = box(bug)
            if any(overlap(b, w) for w in walls) or not (outer[0] <= b[0] and b[2] <= outer[2]
                                                          and outer[1] <= b[1] and b[3] <= outer[3]):
                problems.append("level %d frame %d: ladybird #%d at %s is in or beyond a wall"
                                % (level, frame, i, b[:2]))
                break
            met += any(touching(b, w) for w in walls)
        if travelled < 100:
            problems.append("level %d: ladybird #%d walked only %g pixels" % (level, i, travelled))
        if met == 0 or turned == 0:
            problems.append("level %d: ladybird #%d touched a wall in %d frames and turned %d times; "
                            "it should meet the walls and turn away" % (level, i, met, turned))
    print("level %d: %d frames, %d objects, %d ladybirds" % (level, len(frames), len(expected_files), len(bugs)))


dumps = capture(os.path.join(work, "run"), "640x400", FRAMES, dump_all=True,
                keys=[(TO_2, NEXT), (TO_3, NEXT), (BACK_TO_2, PREVIOUS)])
if dumps:
    walls = ["WALL"] * 4
    check_level([d for d in dumps if d["frame"] <= TO_2], 1, ["MAPSTART", "FLOOR"] + walls + ["BUG"])
    check_level([d for d in dumps if TO_2 < d["frame"] <= TO_3], 2,
                ["MAPSTART", "FLOOR"] + walls + ["WALL", "BUG", "BUG"])
    seen = [(d["frame"], d["CurrentLevel"], d["LevelFileMissing"]) for d in dumps
            if d["frame"] in (TO_2, TO_3, TO_3 + 1, BACK_TO_2 + 1, FRAMES)]
    want = [(TO_2, 1, 0), (TO_3, 2, 0), (TO_3 + 1, 3, 1), (BACK_TO_2 + 1, 2, 1), (FRAMES, 2, 1)]
    if seen != want:
        problems.append("(frame, level, missing-level mark): %s, expected %s" % (seen, want))
    if dumps[-1]["LastObjectIndex"] != 8:
        problems.append("level 2 loaded again has %d objects, expected 9" % (dumps[-1]["LastObjectIndex"] + 1))

with open(os.path.join(world, "CORE", "warnings.log"), encoding="latin-1") as f:
    warnings = f.read()
# In load order: no level has its sound, and level 3 has no file, of which a plain run
# (as the guide says) writes nothing.
found = re.findall(r"COULD NOT FIND (?:SOUND|LEVEL):\S+", warnings)
want = ["COULD NOT FIND SOUND:#L1.ogg", "COULD NOT FIND SOUND:#L2.ogg", "COULD NOT FIND SOUND:#L3.ogg",
        "COULD NOT FIND SOUND:#L2.ogg"]
if found != want:
    problems.append("warning log: %s, expected %s" % (found, want))
if os.path.exists(os.path.join(world, "CORE", "errors.log")):
    problems.append("the engine wrote a fault report")

# --- Screen shapes: the guide's table (screen -> scale, bottom strip, first view of the
# ladybird at (312, 128) in design pixels). Dumped before the first update moves it.
SHAPES = [
    ("1280x800", 2.0, 1.0, (624, 256)),    # 16:10, the design's own shape
    ("1024x768", 1.6, 128.0, (500, 205)),  # 4:3
    ("1920x1080", 3.0, -120.0, (936, 384)),  # 16:9: 40 design rows below the screen
    ("2560x1080", 4.0, -520.0, (1248, 512)),  # 21:9: 130 design rows below the screen
]
for size, scale, strip, place in SHAPES:
    d = capture(os.path.join(work, size), size, 1)
    if not d:
        continue
    d = d[0]
    bug = [o for o in d["objects"] if o["ObjectFile"] == "BUG"]
    got = (d["ScaleX"], d["ScaleY"], d["BottomBarHeight"], (bug[0]["MapX"], bug[0]["MapY"]) if bug else None)
    if any(abs(g - w) > 1e-5 for g, w in zip(got[:3], (scale, scale, strip))) or got[3] != place:
        problems.append("%s: scale %g x %g, bottom strip %g, ladybird at %s; the guide says scale %g, strip %g, at %s"
                        % ((size,) + got + (scale, strip, place)))

if problems:
    print("FAILED:")
    for p in problems:
        print("  - " + p)
    sys.exit(1)
print("the tutorial world runs as the guide says")
EOF
status=$?
if [ $status -eq 0 ]; then
  rm -rf "$work"
else
  echo "first_world: captures kept in $work"
fi
exit $status
