#!/usr/bin/env python3
"""Draws the pictures of the tutorial world "Your first world" (docs/worlds.md).

Usage:  python3 make_images.py [WORLD_FOLDER]   (default: the folder of this script)

Writes GFX/MAPSTART.png, GFX/FLOOR.png, GFX/WALL.png, GFX/BUG.png and the two
frames ANIM/BUG/DEFAULT/1.png and 2.png. Python 3 standard library only; the same
bytes on every run. Pure white (255, 255, 255) is the transparent colour.
"""
import os
import struct
import sys
import zlib

COLOURS = {
    ".": (255, 255, 255),  # transparent
    "k": (30, 26, 44),     # outline, legs, head
    "r": (204, 58, 66),    # red shell
    "R": (150, 40, 52),    # shell shadow
    "s": (222, 196, 150),  # sand
    "S": (206, 178, 130),  # darker sand
    "g": (120, 122, 136),  # stone
    "G": (84, 86, 104),    # dark stone
}


def write_png(path, rows):
    """rows: strings of colour letters, all the same length."""
    width, height = len(rows[0]), len(rows)
    raw = bytearray()
    for row in rows:
        raw.append(0)  # no filter
        for letter in row:
            raw.extend(COLOURS[letter])

    def chunk(tag, data):
        return (struct.pack(">I", len(data)) + tag + data
                + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF))

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)


# A single white pixel: the map start is a marker nobody should see.
MAPSTART = ["."]

# Sand with a few darker grains, 32 x 20; the level stretches it over the screen.
FLOOR = ["".join("S" if (x * 7 + y * 13) % 11 == 0 else "s" for x in range(32)) for y in range(20)]

# Stone with a shadow along its lower edge; the level stretches it into walls.
WALL = ["gggggggg"] * 6 + ["GGGGGGGG"] * 2

# A ladybird seen from above, in two steps of its legs.
BUG_1 = [
    "................",
    "......kkkk......",
    "..k..kkkkkk..k..",
    "...k.kkkkkk.k...",
    "....rrrkkrrr....",
    "k..rrrrkkrrrr..k",
    ".kkrkkrkkrkkrkk.",
    "...rkkrkkrkkr...",
    "...rrrrkkrrrr...",
    ".kkrrkkkkkkrrkk.",
    "k..rrkkkkkkrr..k",
    "...RrrrkkrrrR...",
    "....RRrkkrRR....",
    "...k..RRRR..k...",
    "..k..........k..",
    "................",
]
BUG_2 = [
    "................",
    "......kkkk......",
    "....kkkkkkkk....",
    "..kk.kkkkkk.kk..",
    "....rrrkkrrr....",
    "...rrrrkkrrrr...",
    "kkkrkkrkkrkkrkkk",
    "...rkkrkkrkkr...",
    "...rrrrkkrrrr...",
    "...rrkkkkkkrr...",
    "kkkrrkkkkkkrrkkk",
    "...RrrrkkrrrR...",
    "....RRrkkrRR....",
    "..kk..RRRR..kk..",
    "................",
    "................",
]


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    world = argv[1] if len(argv) > 1 else here
    write_png(os.path.join(world, "GFX", "MAPSTART.png"), MAPSTART)
    write_png(os.path.join(world, "GFX", "FLOOR.png"), FLOOR)
    write_png(os.path.join(world, "GFX", "WALL.png"), WALL)
    write_png(os.path.join(world, "GFX", "BUG.png"), BUG_1)
    write_png(os.path.join(world, "ANIM", "BUG", "DEFAULT", "1.png"), BUG_1)
    write_png(os.path.join(world, "ANIM", "BUG", "DEFAULT", "2.png"), BUG_2)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
