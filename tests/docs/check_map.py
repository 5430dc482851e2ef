#!/usr/bin/env python3
"""docs/ARCHITECTURE.md is the map of the code: every file of the engine's floors is on
it, and every file it names is there. A file added, moved or removed without the map
following fails here.

usage: check_map.py SOURCE_FOLDER
"""
import os
import re
import subprocess
import sys

FLOORS = ("platform", "core", "content", "simulation", "overlay", "presentation", "engine", "editor", "program")
NAME = re.compile(r"`([A-Za-z0-9_./{},-]+\.(?:cpp|h|py|sh|\{[a-z,]+\}))`")


def expand(name):
    """core/state.{h,cpp} -> core/state.h, core/state.cpp"""
    m = re.match(r"(.*)\.\{([a-z,]+)\}$", name)
    if not m:
        return [name]
    return [m.group(1) + "." + ext for ext in m.group(2).split(",")]


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    root = sys.argv[1]
    text = open(os.path.join(root, "docs", "ARCHITECTURE.md"), encoding="utf-8").read()
    tracked = set(subprocess.run(["git", "-C", root, "ls-files"], capture_output=True, text=True,
                                 check=True).stdout.split())
    named = set()
    missing = []
    for raw in NAME.findall(text):
        for name in expand(raw):
            # The platform's table names its files from inside platform/.
            found = [p for p in (name, "platform/" + name) if p in tracked or os.path.exists(os.path.join(root, p))]
            if found:
                named.add(found[0])
            elif "/" in name or name.startswith("pf_"):
                missing.append(name)
    unnamed = sorted(p for p in tracked
                     if p.split("/", 1)[0] in FLOORS and p.endswith((".cpp", ".h")) and p not in named)
    for name in sorted(set(missing)):
        print("check_map: docs/ARCHITECTURE.md names %s, which is not in the tree" % name)
    for name in unnamed:
        print("check_map: %s is not on the map in docs/ARCHITECTURE.md" % name)
    if missing or unnamed:
        return 1
    print("check_map: the map names every file of the floors, and only files that exist")
    return 0


if __name__ == "__main__":
    sys.exit(main())
