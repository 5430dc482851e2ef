#!/usr/bin/env python3
"""Builds the TESSARA demo world: configuration, type images and descriptors,
animation frames, sounds and level files, all drawn and synthesised here.

Usage:  python3 tools/make_demo_world.py [output folder]   (default: world/ beside tools/)

Python 3 standard library only, plus the sox command to turn WAV into Ogg Vorbis.
Every random choice comes from a fixed seed, so two runs write the same bytes.
The generator itself is the demo_world package beside this file, one job per module
(its __init__.py lists them); this file only runs it.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
# Leave no __pycache__ in the source tree, which may also be read-only.
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)

from demo_world.world import write_world  # noqa: E402  (needs the path above)

if __name__ == "__main__":
    write_world(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(HERE), "world"))
