#!/usr/bin/env python3
"""Every member of the engine's state records (core/state.h) is written only by the files
the table below names, its owners; code anywhere else changes it through its owners'
verbs (RequestLevel, TogglePause, ScrollView, ...). A write from elsewhere, or a member the
table does not know, fails here. The editor and the program write none.

A write is an assignment (=, +=, -=, ...), an increment or decrement, a call of a
changing method of a table (resize, assign, push_back, ...), or a reference or pointer
taken to a member that is not const; a write through such a reference is the taker's.

usage: check_state_writes.py SOURCE_FOLDER [--list]   (--list prints who writes what)
"""
import os
import re
import subprocess
import sys

RECORDS = ("Program", "World", "Level", "View")
FLOORS = ("core", "content", "simulation", "overlay", "presentation", "engine", "editor", "program", "tools")

# member -> the files that may write it (paths from the top of the repository). The
# state's own file (core/state.cpp) starts every record and may write everything.
OWNERS = {}


def own(files, *members):
    for m in members:
        OWNERS.setdefault(m, set()).update(files.split())


own("engine/devices.cpp", "Program.DesktopWidth", "Program.DesktopHeight", "Program.ScreenOpened",
    "Program.JoystickPresent")
# The checker reads a world without opening a screen: it takes the design size for one.
own("engine/devices.cpp tools/tessara_check.cpp", "Program.ScreenWidth", "Program.ScreenHeight")
own("engine/main_loop.cpp", "Program.QuitRequested")
CONFIG = ("SYSTEMTEXT ATOMSYSTEM MATRIXSIZE CODECS GFX MAXOBJECTS SIMCORE SOURCEWIDTH ANIMSYSTEM MAXANIMFRAMES "
          "SOURCEHEIGHT SOUNDPATH FILELOADMUSIC ERRORPATH WARNINGS USRSCROLL VERSION DYNAMICSCROLL PIP APPENTRY "
          "APPSMOOTH GFXCODEC SOUNDCODEC MUSICCODEC MultitaskConfigured ErrorTexts").split()
own("core/configuration.cpp", *["World." + k for k in CONFIG])
# The checker leaves the world's logs alone.
own("tools/tessara_check.cpp", "World.WARNINGS", "World.ERRORPATH")
# A start-up file that cannot be opened, and a table size the engine cannot allocate, get
# their texts where the error is met.
own("core/errors.cpp engine/world_frame.cpp", "World.ErrorTexts")
own("core/configuration.cpp content/grid.cpp content/level_load.cpp", "World.AreaWidth", "World.AreaHeight")
own("core/configuration.cpp content/level_load.cpp engine/world_frame.cpp presentation/input.cpp",
    "World.MultitaskDelay")
own("core/state.cpp", "World.RequestedLevel")  # the verb RequestLevel
own("content/catalogue.cpp", "World.TypeSprites", "World.TypeNames", "World.Sounds", "World.LastTypeIndex",
    "World.TypeCount", "World.LastSoundIndex")
own("content/catalogue.cpp content/descriptor.cpp", "World.Descriptors")
own("content/loading_screen.cpp", "World.LoadScreenItems")
# The object records are what every pass of the engine works on: the level load makes
# them, the simulation moves them, the presentation pass and the keys change them. The
# world frame sizes the tables; the checker lends record 0 to the frame loader.
own("content/ simulation/ presentation/ engine/world_frame.cpp tools/tessara_check.cpp", "World.Objects")
own("engine/world_frame.cpp content/level_load.cpp simulation/firing.cpp", "World.Snapshots")
own("engine/world_frame.cpp content/level_load.cpp", "World.CollisionList")
own("engine/world_frame.cpp content/animation_folders.cpp", "World.FrameTables")
own("content/level_load.cpp", "World.SnapshotSlot", "World.CurrentLevel", "World.LevelFileMissing",
    "World.LoadSoundId", "World.LevelSound")
# The checker reads levels without drawing their loading screen.
own("content/level_load.cpp tools/tessara_check.cpp", "World.LevelLoading")
own("content/grid.cpp", "World.Grid")
own("content/scale.cpp", "World.ScaleX", "World.ScaleY", "World.BottomBarHeight", "World.SourceAspect",
    "World.ScreenAspect", "World.AspectText", "World.BandUnit", "World.BandHeight")
own("engine/world_frame.cpp", "World.FramesThisSecond", "World.NextRateCheck")
own("presentation/screen_effects.cpp", "World.PipImage", "World.PipSprite", "World.PipWidth", "World.PipHeight",
    "World.SmoothImage", "World.SmoothSprite")
own("presentation/object_draw.cpp", "World.BlendSource", "World.BlendDestination", "World.MirrorImage",
    "World.MirrorSprite")
own("content/level_load.cpp", "Level.LastObjectIndex", "Level.CollisionCount")
own("content/level_load.cpp engine/world_frame.cpp", "Level.LastCollisionIndex")
own("content/catalogue.cpp", "Level.CurrentType")
own("content/level_load.cpp content/grid.cpp core/configuration.cpp simulation/steering.cpp presentation/input.cpp",
    "Level.MatrixOffsetX", "Level.MatrixOffsetY")
own("content/level_load.cpp", "Level.ClearEachFrame")
own("core/configuration.cpp presentation/input.cpp", "View.AppMode")
own("presentation/overview.cpp", "View.OverviewMode", "View.OverviewZoomX", "View.OverviewZoomY")
own("presentation/input.cpp", "View.Paused", "View.MirrorsOff", "View.MusicOn", "View.MouseX", "View.MouseY", "View.MouseWorldX", "View.MouseWorldY",
    "View.JoyAxisX", "View.JoyAxisY")
own("presentation/input.cpp content/grid.cpp", "View.AreaX", "View.AreaY")

MEMBER = r"\b(" + "|".join(RECORDS) + r")\.([A-Za-z_][A-Za-z0-9_]*)"
CHANGING = "resize|assign|push_back|emplace_back|clear|erase|insert|pop_back|swap|append"
WRITES = [
    re.compile(MEMBER + r"(?:\[[^\]]*\]|\.[A-Za-z_]\w*|->[A-Za-z_]\w*)*\s*(?:[-+*/%&|^]|<<|>>)?=(?!=)"),
    re.compile(MEMBER + r"(?:\[[^\]]*\]|\.[A-Za-z_]\w*)*\s*(?:\+\+|--)"),
    re.compile(r"(?:\+\+|--)\s*" + MEMBER),
    re.compile(MEMBER + r"(?:\[[^\]]*\])*\.(?:" + CHANGING + r")\s*\("),
    # A reference or pointer that is not const, taken to a member.
    re.compile(r"(?<!const )(?<![\w:<>])[A-Za-z_][\w:<>]*\s*[&*]\s*\w+\s*=\s*&?\s*" + MEMBER),
    re.compile(r"(?<!const )\bauto\s*&\s*\w+\s*=\s*" + MEMBER),
]


def strip(text):
    """Code without comments and string or character literals, lines kept."""
    out, i, n = [], 0, len(text)
    while i < n:
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
        elif text[i] in "\"'":
            q, j = text[i], i + 1
            while j < n and text[j] != q and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(q + q)
            i = j + 1
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


def writes(path):
    found = []
    for number, line in enumerate(strip(open(path, encoding="utf-8", errors="replace").read()).split("\n"), 1):
        for pattern in WRITES:
            for m in pattern.finditer(line):
                found.append((number, m.group(1) + "." + m.group(2)))
    return sorted(set(found))


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "."
    listing = "--list" in sys.argv
    files = subprocess.run(["git", "-C", root, "ls-files", "-co", "--exclude-standard"], capture_output=True,
                           text=True, check=True).stdout.split()
    failed = False
    seen = {}
    for rel in sorted(files):
        if rel.split("/", 1)[0] not in FLOORS or not rel.endswith((".cpp", ".h")) or rel == "core/state.cpp":
            continue
        for number, member in writes(os.path.join(root, rel)):
            seen.setdefault(member, set()).add(rel)
            if listing:
                continue
            if member not in OWNERS:
                print("check_state_writes: %s:%d writes %s, which has no owner in this table" % (rel, number, member))
                failed = True
            elif not any(rel == o or (o.endswith("/") and rel.startswith(o)) for o in OWNERS[member]):
                print("check_state_writes: %s:%d writes %s, which only %s may write; call a verb of theirs" %
                      (rel, number, member, ", ".join(sorted(OWNERS[member]))))
                failed = True
    if listing:
        for member in sorted(seen):
            print(member, " ".join(sorted(seen[member])))
        return 0
    if not failed:
        print("check_state_writes: every write to the state records is its owners'")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
