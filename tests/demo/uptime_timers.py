#!/usr/bin/env python3
"""The engine's timers on machines up for a long time: the demo world's first frames,
captured with the clock started as on a machine up 40 minutes, 28.9 days, 40 days and
57.9 days, must do the same things. Every value of every dumped object is compared
frame by frame, except the clock's own readings: the clock itself, and the time a
sound last started, of which only whether it ever started is compared. On the wrapping
32-bit clock, a machine up between 24.9 and 49.7 days used to read negative, so a fresh
object's timers (which hold 0) never fell due: no object sound started and no life
counter fell.

usage: uptime_timers.py CAPTURE_TOOL WORLD_FOLDER WORK_FOLDER
Exit status 0 when the four runs agree and do start sounds and drop life counters.
"""
import json
import shutil
import subprocess
import sys

DAY = 86400000
UPTIMES = [40 * 60000, int(28.9 * DAY), 40 * DAY, int(57.9 * DAY)]
FRAMES = 600


def run(capture, world, out, uptime):
    subprocess.run([capture, world, "--size", "640x400", "--seed", "7", "--frames", str(FRAMES),
                    "--key", "40:Space", "--dump-all", "--quiet", "--uptime", str(uptime), "--out", out],
                   check=True)
    frames = []
    with open(out + "/dumps.jsonl") as f:
        for line in f:
            dump = json.loads(line)
            dump.pop("Clock")
            for o in dump["objects"]:
                o["SoundStartTime"] = o["SoundStartTime"] != 0
            frames.append(dump)
    return frames


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    capture, world, work = sys.argv[1:]
    shutil.copytree(world, work + "/world")  # the engine writes its logs there
    runs = {u: run(capture, work + "/world", "%s/up%d" % (work, u), u) for u in UPTIMES}
    first = runs[UPTIMES[0]]
    # What the comparison must see happen at all, or agreeing would prove nothing.
    sounds, fell, lives = set(), set(), {}
    for dump in first:
        for o in dump["objects"]:
            key = (dump["CurrentLevel"], o["i"])
            if o["SoundStartTime"]:
                sounds.add(key)
            lives.setdefault(key, o["LifeTime"])
            if o["LifeTime"] < lives[key]:
                fell.add(key)
    failed = False
    if not sounds or not fell:
        print("uptime_timers: at 40 minutes %d object sounds started and %d life counters fell; "
              "expected some of each" % (len(sounds), len(fell)))
        failed = True
    for uptime in UPTIMES[1:]:
        for a, b in zip(first, runs[uptime]):
            if a != b:
                diff = [o["i"] for o, p in zip(a["objects"], b["objects"]) if o != p]
                print("uptime_timers: at an uptime of %.1f days frame %d differs from 40 minutes "
                      "(objects %s)" % (uptime / DAY, a["frame"], diff[:10] or "the globals"))
                failed = True
                break
    if not failed:
        print("uptime_timers: %d frames alike at all %d uptimes; %d object sounds started, %d life counters fell"
              % (FRAMES, len(UPTIMES), len(sounds), len(fell)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
