#!/usr/bin/env python3
"""Runs every level of the demo world headless through tessara-capture and checks,
from the per-frame dumps of the object table, that the world really does what it
is built to show: creatures reverse, transports carry them, lanterns and fountains
fire, fires flicker, followers turn after their leaders, the gnome walks with the
view, fired drops run out of life, and in 3,000 frames of the meadow and the pond no
walker (not even the gnome sent into it) stands in the water and no duck leaves it.
It also checks that every level loads and that two captures with the same seed and
keys come out byte for byte the same.

usage: check_demo.py CAPTURE_TOOL WORLD_FOLDER WORK_FOLDER

The world folder is copied into the work folder first, because the engine runs in
its world folder and writes its logs there. Python 3 standard library only.
Exit status 0 when everything was seen, 1 when something is missing or wrong,
2 on bad usage.
"""
import json
import os
import shutil
import subprocess
import sys
import time

SEED = 7
SIZE = "640x400"         # the world's design size, so positions are not rescaled
LEVEL_FRAMES = 300       # frames every level runs once it is reached
PAGE_UP = "LeftAlt+LeftCtrl+PageUp"

# Identity texts that carry meaning in the engine itself.
CREATURES = ("LIGHTBLUE", "BASEWANZE", "YELLOWSPIDER")
TRANSPORTS = {  # identity -> (direction field, position field, sign, word)
    "WALKRIGHT": ("MoveH", "MapX", 1, "right"),
    "WALKLEFT": ("MoveH", "MapX", -1, "left"),
    "WALKDOWN": ("MoveV", "MapY", 1, "down"),
    "WALKUP": ("MoveV", "MapY", -1, "up"),
}
ARROWS = {  # key name -> (position field, sign)
    "Right": ("MapX", 1), "Left": ("MapX", -1), "Down": ("MapY", 1), "Up": ("MapY", -1),
}
# A fired object is placed exactly, but if it comes after its firer in the table it
# has already taken one step when the frame is dumped; the fastest fired type steps
# 1.4 pixels at the design size.
PLACE_TOLERANCE = 2.0

# Each behaviour, and the levels built to show it: it must be seen in every one of them
# (at least MIN_SIGHTINGS times), so a fault that silences it in one level is caught.
BEHAVIOURS = [
    ("reversal", "a creature's MoveH or MoveV changing sign", (0, 1, 2, 3)),
    ("transport push", "a creature on a WALK* tile taking that tile's direction", (0, 1)),
    ("fired firefly", "a GREENFIREFLY going from IsActive 0 to live at a firing object", (0, 3)),
    ("fired water pixel", "a WATERPIXEL going from IsActive 0 to live at a firing object", (0, 2)),
    ("flicker", "an object with IsActive -1", (0, 3)),
    ("follower turning", "a follower's direction factor changing sign towards its target", (0, 2)),
    ("player step", "the player moving the way of a held arrow key, with the view following", (0, 3)),
    ("life time end", "an object going from live to IsActive 0 as its LifeTime reaches 0", (0, 2)),
]
MIN_SIGHTINGS = 3


class Capture:
    """One run of the capture tool: which level it shows and the keys it presses."""

    def __init__(self, name, level, walk=False, shot=None, level_frames=LEVEL_FRAMES):
        self.name, self.level, self.shot = name, level, shot
        self.keys = []  # (frame, keys, hold)
        # Space leaves the start screen; every Page Up combination steps one level on.
        # A combination is let go over the two frames after it, so they come 4 apart.
        frame = 1
        if level != 1000:
            frame = 2
            self.keys.append((frame, "Space", 1))
            for _ in range(level):
                frame += 2 if frame == 2 else 4
                self.keys.append((frame, PAGE_UP, 1))
            frame += 2
        self.arrival = frame  # the level is shown from this frame on at the latest
        self.frames = frame + level_frames
        self.held = {}  # frame -> arrow key held during that frame
        if walk:
            for start, key, hold in (WALK if walk is True else walk):
                self.keys.append((frame + start, key, hold))
                for f in range(frame + start, frame + start + hold):
                    self.held[f] = key
        if shot:
            self.shot = frame + shot

    def arguments(self, tool, world, out):
        args = [tool, world, "--size", SIZE, "--seed", str(SEED), "--frames", str(self.frames),
                "--dump-all", "--out", out, "--quiet"]
        for frame, keys, hold in self.keys:
            args += ["--key", "%d:%s:%d" % (frame, keys, hold)]
        if self.shot:
            args += ["--shot", str(self.shot)]
        return args


WALK = ((50, "Right", 40), (110, "Down", 30), (160, "Left", 50))
# Level 0's gnome sent down off the path and west across the pond, then back east.
TO_THE_POND = ((18, "Down", 60), (88, "Left", 400), (498, "Down", 100), (608, "Right", 200))

CAPTURES = [
    Capture("start screen", 1000),
    Capture("meadow", 0, walk=True),
    Capture("conveyor garden", 1),
    Capture("pond", 2),
    Capture("night forest", 3, walk=True, shot=80),
]
# Water stops walkers and keeps swimmers: the ponds painted into each level's ground
# (centre and radii in the level file's coordinates) and where the level's map start was
# placed, which turns dumped positions back into those coordinates.
WATER_FRAMES = 3000
PONDS = {0: ((-352, -240), [(96, 270, 70, 44), (760, 440, 90, 50)]),
         2: ((0, 0), [(320, 190, 166, 102)])}
WALKERS = CREATURES + ("HERO",)
# The ducklings are drawn trailing the duck inside tall frames of their own, so their
# boxes do not say where they swim; the duck leads them.
SWIMMERS = ("DUCK",)
WATER_CAPTURES = [
    Capture("meadow ponds", 0, walk=TO_THE_POND, level_frames=WATER_FRAMES),
    Capture("pond, long", 2, level_frames=WATER_FRAMES),
]

# The capture run twice to show that a seed and a key script fix the whole run: the
# forest, reached through three other levels, walked through with the view scrolling,
# and shot while lantern light and flickering fireflies are added to the picture.
REPEATED = CAPTURES[4]


class Report:
    def __init__(self):
        self.found = {name: [] for name, _, _ in BEHAVIOURS}
        self.faults = []

    def saw(self, behaviour, capture, frame, text):
        self.found[behaviour].append((capture.level, frame, text))

    def fault(self, capture, frame, text):
        self.faults.append("level %d frame %d: %s" % (capture.level, frame, text))


def read_descriptor(world, object_file):
    """Key/value pairs of a type's descriptor file (a key line, then its value line)."""
    path = os.path.join(world, "GFX", object_file + ".dll")
    try:
        with open(path, "rb") as f:
            lines = f.read().decode("latin-1").splitlines()
    except OSError:
        return {}
    return {lines[k]: lines[k + 1] for k in range(0, len(lines) - 1, 2)}


def sign(v):
    return (v > 0) - (v < 0)


def near_box(a, b, margin):
    return (a["MapX"] - margin < b["MapX"] + b["Width"] and a["MapX"] + a["Width"] + margin > b["MapX"]
            and a["MapY"] - margin < b["MapY"] + b["Height"] and a["MapY"] + a["Height"] + margin > b["MapY"])


def where(o):
    return "%s #%d at (%.1f, %.1f)" % (o["id"], o["i"], o["MapX"], o["MapY"])


def compare_frames(cap, types, prev, cur, report):
    """Looks for the behaviours between two consecutive dumps of the same level."""
    frame = cur["frame"]
    before, after = prev["objects"], cur["objects"]
    transports = [o for o in before if o["id"] in TRANSPORTS and o["IsActive"] == 1]
    for a, b in zip(before, after):
        ident = b["id"]

        if ident in CREATURES and a["IsActive"] and b["IsActive"]:
            for field in ("MoveH", "MoveV"):
                if a[field] * b[field] < 0:
                    report.saw("reversal", cap, frame, "%s %s %g -> %g" % (where(b), field, a[field], b[field]))
            # A transport releases the mover along its own axis only, so the step of a
            # push runs along that axis in the tile's direction and the other axis holds.
            for t in transports:
                field, pos, s, word = TRANSPORTS[t["id"]]
                other = "MapY" if pos == "MapX" else "MapX"
                if (a[field] != s and b[field] == s and sign(b[pos] - a[pos]) == s and b[other] == a[other]
                        and near_box(a, t, 2)):
                    report.saw("transport push", cap, frame,
                               "%s pushed %s by %s #%d" % (where(b), word, t["id"], t["i"]))
                    break

        if a["IsActive"] == 0 and b["IsActive"] != 0 and ident in ("GREENFIREFLY", "WATERPIXEL"):
            check_fired(cap, types, cur, b, report)

        if b["IsActive"] == -1:
            report.saw("flicker", cap, frame, where(b) + " hidden")

        if a["IsActive"] and b["IsActive"] == 0 and a["LifeTime"] > 0 and b["LifeTime"] <= 0:
            report.saw("life time end", cap, frame, "%s ended, LifeTime %g -> %g" % (where(b), a["LifeTime"], b["LifeTime"]))

        follow = types.get(b["ObjectFile"], {}).get("follow")
        if follow and a["IsActive"] and b["IsActive"]:
            check_follower(cap, prev, cur, a, b, follow, report)

        if b["PlayerID"] and a["IsActive"]:
            check_player(cap, prev, cur, a, b, report)


def check_fired(cap, types, cur, shot, report):
    frame = cur["frame"]
    objects = cur["objects"]
    if shot["id"] == "GREENFIREFLY":
        # A firefly starts with its corner at the centre of the object that fired it.
        owner = shot["OwnerIndex"]
        if not 0 < owner < len(objects) or types.get(objects[owner]["ObjectFile"], {}).get("weapon") != "GREENFIREFLY":
            report.fault(cap, frame, "%s went live without a firing object (OwnerIndex %d)" % (where(shot), owner))
            return
        firer = objects[owner]
        x = firer["MapX"] + firer["Width"] / 2
        y = firer["MapY"] + firer["Height"] / 2
        if abs(shot["MapX"] - x) > PLACE_TOLERANCE or abs(shot["MapY"] - y) > PLACE_TOLERANCE:
            report.fault(cap, frame, "%s fired by %s should start near (%.1f, %.1f)" % (where(shot), where(firer), x, y))
            return
        report.saw("fired firefly", cap, frame, "%s from %s" % (where(shot), where(firer)))
        return
    # A water pixel starts half its own size right of and below the firer's corner.
    for firer in objects:
        if types.get(firer["ObjectFile"], {}).get("weapon") != "WATERPIXEL" or not firer["IsActive"]:
            continue
        x = firer["MapX"] + shot["Width"] / 2
        y = firer["MapY"] + shot["Height"] / 2
        if abs(shot["MapX"] - x) <= PLACE_TOLERANCE and abs(shot["MapY"] - y) <= PLACE_TOLERANCE:
            report.saw("fired water pixel", cap, frame, "%s from %s" % (where(shot), where(firer)))
            return
    report.fault(cap, frame, "%s went live away from every object that fires water pixels" % where(shot))


def check_follower(cap, prev, cur, a, b, follow, report):
    """A follower turns only towards the first live object of the type it follows.
    Objects before it in the table have already moved when it steers, later ones not;
    its own position is the one it had before its move."""
    target_index = next((o["i"] for o in prev["objects"] if o["id"] == follow and o["IsActive"]), None)
    for field, pos in (("MoveH", "MapX"), ("MoveV", "MapY")):
        if a[field] * b[field] >= 0:
            continue
        if target_index is None:
            report.fault(cap, cur["frame"], "%s turned (%s) with no live %s to follow" % (where(b), field, follow))
            continue
        target = (cur if target_index < b["i"] else prev)["objects"][target_index]
        if sign(target[pos] - a[pos]) != sign(b[field]):
            report.fault(cap, cur["frame"], "%s turned %s to %g, away from %s" % (where(b), field, b[field], where(target)))
        else:
            report.saw("follower turning", cap, cur["frame"],
                       "%s %s %g -> %g towards %s" % (where(b), field, a[field], b[field], where(target)))


def check_player(cap, prev, cur, a, b, report):
    frame = cur["frame"]
    # With the view travelling with the player, its place on the screen never changes.
    for pos, offset in (("MapX", "MatrixOffsetX"), ("MapY", "MatrixOffsetY")):
        moved = (b[pos] + cur[offset]) - (a[pos] + prev[offset])
        if abs(moved) > 0.01:
            report.fault(cap, frame, "%s moved %.2f on the screen along %s; the view should follow" % (where(b), moved, pos))
    key = cap.held.get(frame)
    if key is None:
        return
    pos, s = ARROWS[key]
    if sign(b[pos] - a[pos]) == s:
        report.saw("player step", cap, frame, "%s walked %s by %.2f" % (where(b), key, b[pos] - a[pos]))


def analyse(cap, dumps, world, report):
    """Streams the dumps (they are large) and compares each frame with the one before."""
    types = {}
    prev = last = None
    lines = level_frames = 0
    with open(dumps, encoding="utf-8") as f:
        for line in f:
            lines += 1
            try:
                cur = json.loads(line)
            except ValueError:
                return ["dump line %d is not valid JSON" % lines]
            if cur.get("CurrentLevel") != cap.level:
                prev = None
                continue
            level_frames += 1
            for o in cur["objects"]:
                if o["ObjectFile"] not in types:
                    d = read_descriptor(world, o["ObjectFile"])
                    follows = d.get("worldFTileFollowObject", "0").strip() not in ("", "0")
                    types[o["ObjectFile"]] = {"follow": d.get("worldFTileFollow") if follows else None,
                                              "weapon": d.get("useWeapon")}
            if prev is not None and len(prev["objects"]) == len(cur["objects"]):
                compare_frames(cap, types, prev, cur, report)
            prev = last = cur
    problems = []
    if lines != cap.frames:
        problems.append("the capture ended after %d of %d frames" % (lines, cap.frames))
    if last is None:
        problems.append("level %d was never shown" % cap.level)
        return problems
    if level_frames < LEVEL_FRAMES:
        problems.append("level %d was shown for only %d frames" % (cap.level, level_frames))
    if last["LevelFileMissing"] != 0:
        problems.append("level %d: LevelFileMissing is %g" % (cap.level, last["LevelFileMissing"]))
    if not last["objects"]:
        problems.append("level %d has no objects" % cap.level)
    print("  level %4d: %3d frames, %3d objects" % (cap.level, level_frames, len(last["objects"])))
    return problems


def check_water(cap, dumps, report):
    """No walker's centre in a pond, no swimmer's outside one, in any frame of the level."""
    start, ponds = PONDS[cap.level]
    def in_water(x, y):
        return any(((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 < 1 for cx, cy, rx, ry in ponds)
    frames = 0
    with open(dumps) as f:
        for line in f:
            d = json.loads(line)
            if d["CurrentLevel"] != cap.level:
                continue
            frames += 1
            objects = d["objects"]
            origin = next(o for o in objects if o["id"] == "MAPSTART")
            dx, dy = start[0] - origin["MapX"], start[1] - origin["MapY"]
            for o in objects:
                if not o["IsActive"] or o["id"] not in WALKERS + SWIMMERS:
                    continue
                wet = in_water(o["MapX"] + dx + o["Width"] / 2, o["MapY"] + dy + o["Height"] / 2)
                if wet != (o["id"] in SWIMMERS):
                    report.fault(cap, d["frame"], "%s is %s" % (where(o), "in the water" if wet else "out of the water"))
    print("%s: %d frames checked for water" % (cap.name, frames))
    return [] if frames >= WATER_FRAMES else ["the level was shown for %d frames only" % frames]


def run_capture(tool, world, cap, out):
    os.makedirs(out, exist_ok=True)
    started = time.monotonic()
    result = subprocess.run(cap.arguments(tool, world, out), stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    seconds = time.monotonic() - started
    problems = []
    if result.returncode != 0:
        tail = result.stderr.decode("utf-8", "replace").strip().splitlines()[-15:]
        problems.append("tessara-capture exited with %d:\n      %s" % (result.returncode, "\n      ".join(tail)))
    fault_log = os.path.join(world, "CORE", "errors.log")
    if os.path.exists(fault_log):
        with open(fault_log, "rb") as f:
            text = f.read().decode("latin-1").strip()
        os.remove(fault_log)
        problems.append("the engine wrote a fault report:\n      " + text.replace("\n", "\n      "))
    print("%s (level %d): %d frames in %.1f s" % (cap.name, cap.level, cap.frames, seconds))
    return problems


def first_difference(path_a, path_b):
    with open(path_a, "rb") as a, open(path_b, "rb") as b:
        for number, (la, lb) in enumerate(zip(a, b), 1):
            if la != lb:
                return "line %d (frame %d)" % (number, number)
    return "length"


def same_bytes(path_a, path_b):
    with open(path_a, "rb") as a, open(path_b, "rb") as b:
        return a.read() == b.read()


def main(argv):
    if len(argv) != 4:
        sys.stderr.write(__doc__)
        return 2
    tool, source_world, work = argv[1], argv[2], argv[3]
    world = os.path.join(work, "world")
    shutil.rmtree(world, ignore_errors=True)
    shutil.copytree(source_world, world)

    report = Report()
    problems = []
    for number, cap in enumerate(CAPTURES):
        out = os.path.join(work, "capture%d" % number)
        run_problems = run_capture(tool, world, cap, out)
        dumps = os.path.join(out, "dumps.jsonl")
        if os.path.exists(dumps):
            run_problems += analyse(cap, dumps, world, report)
        else:
            run_problems.append("no dumps were written")
        problems += ["%s: %s" % (cap.name, p) for p in run_problems]

    for number, cap in enumerate(WATER_CAPTURES):
        out = os.path.join(work, "water%d" % number)
        run_problems = run_capture(tool, world, cap, out)
        dumps = os.path.join(out, "dumps.jsonl")
        if os.path.exists(dumps):
            run_problems += check_water(cap, dumps, report)
        else:
            run_problems.append("no dumps were written")
        problems += ["%s: %s" % (cap.name, p) for p in run_problems]

    # The same seed and keys again: every dump line and the screenshot must match.
    out = os.path.join(work, "repeat")
    problems += ["%s, second run: %s" % (REPEATED.name, p) for p in run_capture(tool, world, REPEATED, out)]
    first = os.path.join(work, "capture%d" % CAPTURES.index(REPEATED))
    dumps_a, dumps_b = os.path.join(first, "dumps.jsonl"), os.path.join(out, "dumps.jsonl")
    shot_name = "frame%05d.png" % REPEATED.shot
    shot_a, shot_b = os.path.join(first, shot_name), os.path.join(out, shot_name)
    if not (os.path.exists(dumps_a) and os.path.exists(dumps_b)):
        problems.append("repeated capture: a dump file is missing")
    elif not same_bytes(dumps_a, dumps_b):
        problems.append("repeated capture: the dumps differ from %s on" % first_difference(dumps_a, dumps_b))
    else:
        print("repeated capture: dumps identical")
    if not (os.path.exists(shot_a) and os.path.exists(shot_b)):
        problems.append("repeated capture: screenshot %s is missing" % shot_name)
    elif not same_bytes(shot_a, shot_b):
        problems.append("repeated capture: screenshot %s differs" % shot_name)
    else:
        with open(shot_a, "rb") as f:
            if f.read(8) != b"\x89PNG\r\n\x1a\n":
                problems.append("repeated capture: %s is not a PNG file" % shot_name)
            else:
                print("repeated capture: screenshot %s identical" % shot_name)

    print()
    missing = []
    for name, meaning, expected_levels in BEHAVIOURS:
        seen = report.found[name]
        per_level = {}
        for level, _, _ in seen:
            per_level[level] = per_level.get(level, 0) + 1
        short = [lv for lv in expected_levels if per_level.get(lv, 0) < MIN_SIGHTINGS]
        if short:
            missing.append("%s (%s) in level %s" % (name, meaning, ", ".join(map(str, short))))
        if not seen:
            print("%-18s MISSING" % name)
            continue
        level, frame, text = seen[0]
        print("%-18s %5d times, %s; first: level %d frame %d: %s"
              % (name, len(seen), ", ".join("level %d: %d" % kv for kv in sorted(per_level.items())),
                 level, frame, text))

    for fault in report.faults[:20]:
        problems.append("wrong behaviour: " + fault)
    if len(report.faults) > 20:
        problems.append("... and %d more wrong behaviours" % (len(report.faults) - 20))
    if missing:
        problems.append("not seen often enough where the level shows it: " + "; ".join(missing))
    if problems:
        print("\nFAILED:")
        for p in problems:
            print("  - " + p)
        return 1
    print("\nall behaviours seen, every level loaded, repeated capture identical")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
