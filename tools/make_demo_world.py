#!/usr/bin/env python3
"""Builds the TESSARA demo world: configuration, type images and descriptors,
animation frames, sounds and level files, all drawn and synthesised here.

Usage:  python3 tools/make_demo_world.py [output folder]   (default: world/ beside tools/)

Python 3 standard library only, plus the sox command to turn WAV into Ogg Vorbis.
Every random choice comes from a fixed seed, so two runs write the same bytes.
"""
import math
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import wave
import zlib

CRLF = "\r\n"

# ---------------------------------------------------------------------------
# Palette. One small set of colours for the whole world; pure white is the
# transparent colour of every image, so no drawn pixel may be (255, 255, 255).

PALETTE = {
    ".": (255, 255, 255),  # transparent
    "k": (30, 26, 44),     # outline
    "g": (36, 82, 52),     # dark green
    "G": (62, 128, 60),    # green
    "l": (118, 178, 72),   # light green
    "L": (182, 214, 112),  # pale green
    "b": (82, 54, 40),     # dark brown
    "B": (134, 90, 56),    # brown
    "o": (200, 148, 92),   # tan
    "s": (84, 86, 104),    # dark stone
    "S": (138, 140, 158),  # stone
    "w": (196, 198, 212),  # light stone
    "c": (246, 236, 208),  # cream
    "d": (36, 50, 104),    # deep blue
    "u": (58, 112, 196),   # blue
    "U": (116, 182, 238),  # light blue
    "a": (184, 230, 250),  # pale blue
    "y": (244, 206, 66),   # yellow
    "Y": (252, 240, 150),  # pale yellow
    "O": (232, 128, 46),   # orange
    "r": (204, 58, 66),    # red
    "R": (126, 34, 52),    # dark red
    "p": (236, 144, 176),  # pink
    "v": (128, 86, 170),   # violet
    "n": (14, 18, 40),     # night
    "N": (28, 36, 76),     # night blue
    "m": (60, 70, 120),    # dusk
    "e": (46, 120, 36),    # glow green, dim
    "E": (120, 226, 84),   # glow green
    "f": (226, 255, 170),  # glow core
}
WHITE = PALETTE["."]


def C(key):
    return PALETTE[key]


# ---------------------------------------------------------------------------
# Images: a width, a height and a flat list of RGB tuples.

class Image:
    def __init__(self, w, h, fill=WHITE):
        self.w, self.h = w, h
        self.px = [fill] * (w * h)

    def get(self, x, y):
        return self.px[y * self.w + x]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y * self.w + x] = c

    def rect(self, x, y, w, h, c):
        for yy in range(max(0, y), min(self.h, y + h)):
            for xx in range(max(0, x), min(self.w, x + w)):
                self.px[yy * self.w + xx] = c

    def blit(self, other, x, y):
        """Copies the other image's non-transparent pixels."""
        for yy in range(other.h):
            for xx in range(other.w):
                c = other.px[yy * other.w + xx]
                if c != WHITE:
                    self.set(x + xx, y + yy, c)

    def copy(self):
        im = Image(self.w, self.h)
        im.px = list(self.px)
        return im


def from_art(text):
    rows = [r.strip() for r in text.strip().splitlines()]
    w = len(rows[0])
    assert all(len(r) == w for r in rows), rows
    im = Image(w, len(rows))
    for y, r in enumerate(rows):
        for x, ch in enumerate(r):
            im.px[y * w + x] = PALETTE[ch]
    return im


def from_halves(left, right=None):
    """A symmetric sprite from its left half; with a second half list the right
    side is taken from it (mirrored), which gives alternating leg poses."""
    left = [r.strip() for r in left.strip().splitlines()]
    right = left if right is None else [r.strip() for r in right.strip().splitlines()]
    return from_art("\n".join(a + b[::-1] for a, b in zip(left, right)))


def flip_v(im):
    out = Image(im.w, im.h)
    for y in range(im.h):
        out.px[y * im.w:(y + 1) * im.w] = im.px[(im.h - 1 - y) * im.w:(im.h - y) * im.w]
    return out


def rot_cw(im):
    """Quarter turn clockwise: the top row becomes the right column."""
    out = Image(im.h, im.w)
    for ny in range(out.h):
        for nx in range(out.w):
            out.px[ny * out.w + nx] = im.px[(im.h - 1 - nx) * im.w + ny]
    return out


def rot_ccw(im):
    return rot_cw(rot_cw(rot_cw(im)))


def outline(im, c=None):
    """Adds a one-pixel outline around every drawn pixel."""
    c = c or C("k")
    out = im.copy()
    for y in range(im.h):
        for x in range(im.w):
            if im.get(x, y) != WHITE:
                continue
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                xx, yy = x + dx, y + dy
                if 0 <= xx < im.w and 0 <= yy < im.h and im.get(xx, yy) != WHITE:
                    out.set(x, y, c)
                    break
    return out


def ellipse(im, cx, cy, rx, ry, c):
    for y in range(im.h):
        for x in range(im.w):
            dx = (x + 0.5 - cx) / rx
            dy = (y + 0.5 - cy) / ry
            if dx * dx + dy * dy <= 1.0:
                im.set(x, y, c)


def write_png(path, im):
    raw = bytearray()
    for y in range(im.h):
        raw.append(0)
        for c in im.px[y * im.w:(y + 1) * im.w]:
            raw.extend(c)
    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    data = b"\x89PNG\r\n\x1a\n"
    data += chunk(b"IHDR", struct.pack(">IIBBBBB", im.w, im.h, 8, 2, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    data += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


# ---------------------------------------------------------------------------
# Pixel font, 5 x 7, for the title picture, the sign and the loading picture.

FONT = {
    "A": ".###.|#...#|#...#|#####|#...#|#...#|#...#",
    "B": "####.|#...#|#...#|####.|#...#|#...#|####.",
    "C": ".###.|#...#|#....|#....|#....|#...#|.###.",
    "D": "####.|#...#|#...#|#...#|#...#|#...#|####.",
    "E": "#####|#....|#....|####.|#....|#....|#####",
    "F": "#####|#....|#....|####.|#....|#....|#....",
    "G": ".###.|#...#|#....|#.###|#...#|#...#|.####",
    "H": "#...#|#...#|#...#|#####|#...#|#...#|#...#",
    "I": ".###.|..#..|..#..|..#..|..#..|..#..|.###.",
    "K": "#...#|#..#.|#.#..|##...|#.#..|#..#.|#...#",
    "L": "#....|#....|#....|#....|#....|#....|#####",
    "M": "#...#|##.##|#.#.#|#.#.#|#...#|#...#|#...#",
    "N": "#...#|#...#|##..#|#.#.#|#..##|#...#|#...#",
    "O": ".###.|#...#|#...#|#...#|#...#|#...#|.###.",
    "P": "####.|#...#|#...#|####.|#....|#....|#....",
    "R": "####.|#...#|#...#|####.|#.#..|#..#.|#...#",
    "S": ".####|#....|#....|.###.|....#|....#|####.",
    "T": "#####|..#..|..#..|..#..|..#..|..#..|..#..",
    "U": "#...#|#...#|#...#|#...#|#...#|#...#|.###.",
    "V": "#...#|#...#|#...#|#...#|#...#|.#.#.|..#..",
    "W": "#...#|#...#|#...#|#.#.#|#.#.#|#.#.#|.#.#.",
    "Y": "#...#|#...#|.#.#.|..#..|..#..|..#..|..#..",
    " ": ".....|.....|.....|.....|.....|.....|.....",
}


def text_image(text, scale, fill, edge=None, shade=None):
    """Text in the pixel font; optional outline and a lower shade band."""
    gw = 5 * scale
    w = len(text) * (gw + scale) - scale
    h = 7 * scale
    pad = 1 if edge else 0
    im = Image(w + 2 * pad, h + 2 * pad)
    for i, ch in enumerate(text):
        rows = FONT[ch].split("|")
        for gy, row in enumerate(rows):
            for gx, bit in enumerate(row):
                if bit != "#":
                    continue
                for sy in range(scale):
                    for sx in range(scale):
                        y = gy * scale + sy
                        c = fill
                        if shade and y >= h * 0.55:
                            c = shade
                        im.set(pad + i * (gw + scale) + gx * scale + sx, pad + y, c)
    if edge:
        im = outline(im, edge)
    return im


# ---------------------------------------------------------------------------
# Creatures. Crawlers are drawn from above facing up; the other directions are
# turned or mirrored copies, so every direction has the same frames.

def four_ways(up_frames):
    return {
        "UP": up_frames,
        "DOWN": [flip_v(f) for f in up_frames],
        "RIGHT": [rot_cw(f) for f in up_frames],
        "LEFT": [rot_ccw(f) for f in up_frames],
    }


BEETLE_A = """
....k...
.....k..
......kk
.....kbb
k....kcb
.k..kkkk
..kkkRRR
...krrOr
kkkkrrrk
...krkrk
...krrrk
..kkrrrk
.k.krrkk
k...krrk
.....kkk
........
"""
BEETLE_B = """
....k...
.....k..
......kk
k....kbb
.k...kcb
..k.kkkk
...kkRRR
...krrOr
...krrrk
kkkkrkrk
...krrrk
...krrrk
..kkrrkk
.k..krrk
k....kkk
........
"""


def art_basewanze():
    up = [from_halves(BEETLE_A, BEETLE_B), from_halves(BEETLE_B, BEETLE_A)]
    ways = four_ways(up)
    ways["DEFAULT"] = [ways["DOWN"][0], ways["DOWN"][0], ways["DOWN"][1]]
    return ways["DOWN"][0], ways


SPIDER_A = """
.k....
..k..k
...kky
kk..ky
..kkky
.....k
kkk.ky
...kyy
..kkyO
.k.kyy
k...ky
.....k
"""
SPIDER_B = """
......
.k...k
..kkky
....ky
kkkkky
.....k
....ky
kkkkyy
...kyO
..kkyy
.k..ky
k....k
"""


def art_yellowspider():
    up = [from_halves(SPIDER_A, SPIDER_B), from_halves(SPIDER_B, SPIDER_A)]
    ways = four_ways(up)
    ways["DEFAULT"] = up
    return up[0], ways


def art_lightblue():
    """A soft jelly that breathes: four frames of squash and stretch."""
    shapes = [(6.5, 5.5, 0), (7.0, 5.0, 1), (6.5, 5.5, 0), (6.0, 6.0, -1)]
    frames = []
    for i, (rx, ry, dy) in enumerate(shapes):
        im = Image(16, 16)
        cy = 8.0 + dy * 0.5
        ellipse(im, 8, cy, rx, ry, C("U"))
        ellipse(im, 8, cy + ry * 0.45, rx * 0.85, ry * 0.5, C("u"))
        ellipse(im, 6.2, cy - ry * 0.45, rx * 0.35, ry * 0.3, C("a"))
        # feet: little tentacles that swing with the breath
        base = int(cy + ry) - 1
        for j, fx in enumerate((4, 7, 10)):
            off = (i + j) % 2
            im.set(fx + off, base + 1, C("u"))
            im.set(fx + off, base + 2, C("u"))
        im = outline(im, C("d"))
        ey = int(cy) - 1
        for ex in (5, 10):
            im.set(ex, ey, C("k"))
            im.set(ex, ey + 1, C("k"))
        im.set(5, ey, C("c"))
        im.set(10, ey, C("c"))
        im.set(7, ey + 3, C("d"))
        im.set(8, ey + 3, C("d"))
        frames.append(im)
    ways = {"DEFAULT": frames}
    for d in ("UP", "DOWN", "LEFT", "RIGHT"):
        ways[d] = frames
    return frames[0], ways


HERO = """
.......k
......kr
.....krr
.....krr
....krrr
...kkkkk
...koooo
...kokoo
...kcoop
..kucccc
.kuuuccc
.kokuucc
..kbbbby
...kuuuu
...kbbkk
...kkk..
"""


def art_hero():
    base = from_halves(HERO)
    bob = Image(16, 16)
    for y in range(14):
        for x in range(16):
            bob.set(x, y + 1, base.get(x, y))
    for y in (14, 15):
        for x in range(16):
            bob.set(x, y, base.get(x, y))
    blink = bob.copy()
    for x in range(16):
        if blink.get(x, 8) == C("k") and 4 <= x <= 11:
            blink.set(x, 8, C("o"))
    frames = [base, bob, base, blink]
    ways = {"DEFAULT": frames}
    for d in ("UP", "DOWN", "LEFT", "RIGHT"):
        ways[d] = frames
    return base, ways


WING_OPEN = """
...k.
....k
kkk.k
kOOkk
kOyOk
kOOOk
.kOkk
.kyOk
..kkk
.....
"""
WING_HALF = """
...k.
....k
..kkk
..kOk
.kOyk
.kOOk
..kOk
..kyk
...kk
.....
"""
WING_SHUT = """
...k.
....k
...kk
...kk
...kO
...kO
...kk
...kk
....k
.....
"""


def art_butterfly():
    """The butterfly sits in the right part of a wider box: a follower heads for
    its target's top-left corner, so it hovers beside the target's head."""
    frames = []
    for w in (WING_OPEN, WING_HALF, WING_SHUT, WING_HALF):
        im = Image(24, 12)
        im.blit(from_halves(w), 14, 1)
        frames.append(im)
    ways = {"DEFAULT": frames}
    for d in ("UP", "DOWN", "LEFT", "RIGHT"):
        ways[d] = frames
    return frames[0], ways


FROG = """
........
........
..kkkk..
.kccckk.
.kckkclk
.kcckllk
..kkllll
.kllllll
klGlllll
klGlkkkk
klGGlLLL
.kGGlLLL
kllkGGll
kGGkkGGl
.kkk.kkk
........
"""


def art_frog():
    base = from_halves(FROG)
    puff = base.copy()
    for x in range(3, 13):
        if puff.get(x, 12) in (C("G"), C("l")):
            puff.set(x, 12, C("L"))
    for x in range(2, 14):
        if puff.get(x, 9) == C("k") and 4 <= x <= 11:
            puff.set(x, 9, C("L"))
    puff = outline(puff)
    frames = [base, base, puff, puff]
    return base, {"DEFAULT": frames}


CRICKET_A = """
............
............
..........k.
.........k..
...kk...k...
..koOk.kkk..
.kBBBokBBck.
kbBBBBBBBBkk
.kkBkkkBkk..
..k.k..k.k..
.k..k...k.k.
............
"""
CRICKET_B = """
............
..........k.
.........k..
.kk.....k...
.koOk..k....
..koOkkkkk..
.kBBBokBBck.
kbBBBBBBBBkk
.kkBkkkBkk..
..k.k..k.k..
.k...k..k.k.
............
"""


def art_cricket():
    a, b = from_art(CRICKET_A), from_art(CRICKET_B)
    return a, {"DEFAULT": [a, b, a, a]}


OWL = """
........
..k.....
..kk....
..kBkkkk
.kBBBBBB
.kByyyBo
.kBykyBo
.kByyyBo
.kBBooBO
.kBBBBBO
.kBcBcBB
.kBBcBcB
.kBcBcBB
..kBBBBB
...kyykk
........
"""


def art_owl():
    base = from_halves(OWL)
    blink = base.copy()
    for y in (5, 7):
        for x in range(16):
            if blink.get(x, y) == C("y"):
                blink.set(x, y, C("B"))
    for x in range(16):
        if blink.get(x, 6) in (C("y"), C("k")) and 3 <= x <= 12:
            blink.set(x, 6, C("k"))
    return base, {"DEFAULT": [base, base, base, blink]}


DUCK = """
........
.......k
......ky
......kk
.....kGG
.....kGc
.....kGG
....kkkk
...koSSo
..koSSoo
..kooSoo
..koSSoo
..kooSSo
...kooSo
....kkoo
.....kkk
"""


def art_duck():
    body = from_halves(DUCK)
    frames = []
    for i in range(2):
        im = Image(16, 16)
        im.blit(body, 0, 0)
        # ripples behind the tail, left and right in turn
        for x in ((4, 5), (10, 11))[i]:
            im.set(x, 15, C("a"))
        frames.append(im)
    ways = four_ways(frames)
    ways["DEFAULT"] = ways["DOWN"]
    return ways["DOWN"][0], ways


DUCKLING = """
.....
....k
...ky
..kYy
.kYyy
.kyyy
.kyyy
.kyyy
..kyy
...kk
"""


def art_duckling(place):
    """A duckling drawn low in a tall, otherwise empty box. A follower heads for
    its leader's top-left corner; ducklings do not collide, so each would sit on
    the one in front of it. Drawn lower the further back it swims, the row of
    ducklings shows up as a line behind the duck."""
    body = from_halves(DUCKLING)
    for x in (4, 5):
        body.set(x, 1, C("O"))
    top = 5 + 12 * place
    frames = []
    for ripple in ((2, 7), (3, 6)):
        im = Image(16, top + 12)
        im.blit(body, 3, top)
        for x in ripple:
            im.set(x + 3, top - 1, C("a"))
        frames.append(im)
    return frames[0], {"DEFAULT": frames}


def art_greenfirefly():
    """A green spark for additive blending: bright core, soft rim."""
    frames = []
    for r in (2.2, 3.0, 3.8, 3.0):
        im = Image(8, 8)
        for y in range(8):
            for x in range(8):
                d = math.hypot(x + 0.5 - 4, y + 0.5 - 4)
                if d <= r * 0.45:
                    im.set(x, y, C("f"))
                elif d <= r * 0.8:
                    im.set(x, y, C("E"))
                elif d <= r:
                    im.set(x, y, C("e"))
        frames.append(im)
    return frames[1], {"DEFAULT": frames}


def art_waterpixel():
    a = from_art("""
    .aU.
    aUUu
    UUuu
    .uu.
    """)
    b = from_art("""
    .Ua.
    Uaau
    Uauu
    .uu.
    """)
    return a, {"DEFAULT": [a, b]}


def art_seed():
    a = from_art("""
    .c.c.c..
    ..cwc...
    .cwcwc..
    ..cBc...
    ....B...
    ....B...
    .....B..
    ........
    """)
    b = from_art("""
    ..c.c.c.
    ...cwc..
    ..cwcwc.
    ...cBc..
    ....B...
    ....B...
    ...B....
    ........
    """)
    return a, {"DEFAULT": [a, b]}


def art_wisp():
    frames = []
    for i in range(4):
        im = Image(16, 16)
        ellipse(im, 8, 6.5, 5, 5, C("a"))
        for x in range(3, 13):
            wave_y = 11 + int(round(math.sin((x + i) * 1.3) * 1.2))
            for y in range(6, wave_y + 1):
                im.set(x, y, C("a"))
        ellipse(im, 7, 5, 2.5, 2.2, C("c"))
        im = outline(im, C("U"))
        im.set(6, 6, C("d"))
        im.set(10, 6, C("d"))
        im.set(6, 7, C("d"))
        im.set(10, 7, C("d"))
        frames.append(im)
    return frames[0], {"DEFAULT": frames}


# ---------------------------------------------------------------------------
# Props and scenery.

LOGS = """
................
................
................
................
................
................
................
................
................
................
................
.kkbk.......kbbk
kbBBbkk..kkbBBBb
.kbBBBbkkbBBBbkk
..kkbbBBBBbbkk..
....kkkkkkkk....
"""


def art_campfire():
    rng = random.Random(11)
    frames = []
    for i in range(3):
        im = Image(16, 16)
        for x in range(3, 13):
            peak = 9 - abs(x - 7.5) * 1.1 + rng.uniform(-1.5, 1.5)
            top = int(round(11 - max(1.0, peak)))
            for y in range(top, 12):
                depth = (y - top) / max(1, 11 - top)
                edge = min(x - 3, 12 - x)
                if depth < 0.2 or edge == 0:
                    c = C("r")
                elif depth < 0.45 or edge == 1:
                    c = C("O")
                elif depth < 0.7:
                    c = C("y")
                else:
                    c = C("Y")
                im.set(x, y, c)
        # a spark above the flames, moving up frame by frame
        im.set(5 + i * 3, 3 - i, C("y"))
        frames.append(im)
    return frames[0], {"DEFAULT": frames}


def art_ember():
    """The logs and their glow under the camp fire: they stay while the flames flicker."""
    im = from_art(LOGS)
    for x, y, c in ((5, 12, "r"), (6, 12, "O"), (7, 12, "y"), (8, 12, "O"), (9, 12, "r"), (10, 12, "r"),
                    (4, 13, "r"), (7, 13, "r"), (8, 13, "r"), (11, 13, "r")):
        im.set(x, y, C(c))
    return im, None


LANTERN = """
......kkkk......
.....kssssk.....
....kssSSssk....
....kkkkkkkk....
.....kYYYYk.....
.....kYyyYk.....
.....kYyyYk.....
.....kYYYYk.....
....kkkkkkkk....
......kssk......
......kbBk......
......kbBk......
......kbBk......
......kbBk......
......kbBk......
......kbBk......
......kbBk......
......kbBk......
......kbBk......
......kbBk......
.....kbbBBk.....
....kbbbBBBk....
....kkkkkkkk....
................
"""


def art_lantern():
    return from_art(LANTERN), None


def art_fountain():
    im = Image(32, 32)
    ellipse(im, 16, 16, 15, 15, C("s"))
    ellipse(im, 16, 15.5, 14, 14, C("S"))
    ellipse(im, 15, 14, 13, 13, C("w"))
    ellipse(im, 16, 16, 12.5, 12.5, C("S"))
    ellipse(im, 16, 16, 11, 11, C("u"))
    ellipse(im, 16, 17, 10, 9, C("d"))
    ellipse(im, 16, 16, 9, 8.5, C("u"))
    for a in range(0, 360, 30):
        x = 16 + math.cos(math.radians(a)) * 7
        y = 16 + math.sin(math.radians(a)) * 7
        im.set(int(x), int(y), C("U"))
    ellipse(im, 16, 16, 3.5, 3.5, C("s"))
    ellipse(im, 15.5, 15.5, 2.5, 2.5, C("w"))
    ellipse(im, 16, 16, 1.2, 1.2, C("a"))
    return outline(im), None


def art_sign():
    im = Image(48, 24)
    im.rect(6, 15, 3, 9, C("b"))
    im.rect(39, 15, 3, 9, C("b"))
    im.rect(1, 1, 46, 15, C("B"))
    for y in (4, 9, 13):
        im.rect(2, y, 44, 1, C("b"))
    im.rect(2, 2, 44, 1, C("o"))
    im = outline(im)
    text = text_image("MEADOW", 1, C("c"), edge=C("b"))
    im.blit(text, (48 - text.w) // 2, 4)
    return im, None


def art_puddle():
    im = Image(32, 16)
    ellipse(im, 16, 8, 15.5, 7.5, C("d"))
    ellipse(im, 16, 8, 14, 6.2, C("u"))
    ellipse(im, 13, 6, 6, 2.2, C("U"))
    for x in range(9, 14):
        im.set(x, 5, C("a"))
    for x in range(19, 24):
        im.set(x, 11, C("U"))
    return im, None


def art_mirror():
    im = Image(24, 32)
    im.rect(10, 24, 4, 6, C("b"))
    im.rect(6, 29, 12, 3, C("B"))
    ellipse(im, 12, 12.5, 11, 12, C("O"))
    ellipse(im, 12, 12.5, 10, 11, C("y"))
    ellipse(im, 12, 12.5, 8, 9, C("U"))
    ellipse(im, 10, 9, 3, 4, C("a"))
    return outline(im), None


def art_reflect(w):
    """The water's surface along the shore: a few glints; the reflection itself is
    the mirror copy laid over it."""
    im = Image(w, 24)
    rng = random.Random(5)
    for _ in range(w // 10):
        x = rng.randrange(2, w - 8)
        y = rng.randrange(3, 22)
        for i in range(rng.randrange(3, 7)):
            im.set(x + i, y, C("a"))
    return im, None


def art_transvegi():
    """Tall grass that sways in three frames."""
    blades = [(2, 11, -1), (4, 14, 0), (6, 9, 1), (8, 15, 0), (10, 12, 1), (12, 10, -1), (13, 13, 1)]
    colors = [C("g"), C("G"), C("l"), C("G"), C("L"), C("l"), C("G")]
    frames = []
    for sway in (0, 1, 0, -1):
        im = Image(16, 16)
        for (bx, hgt, lean), c in zip(blades, colors):
            for i in range(hgt):
                y = 15 - i
                t = i / hgt
                x = bx + int(round(lean * t * 1.5 + sway * t * t * 2))
                im.set(x, y, c)
                if i < hgt * 0.4:
                    im.set(x + 1, y, c)
        frames.append(outline(im, C("g")))
    return frames[0], {"DEFAULT": frames}


def bushy(w, h, seed, base="g", mid="G", light="l"):
    """Leafy mass filling a box: overlapping round clumps with light from above."""
    rng = random.Random(seed)
    im = Image(w, h)
    clumps = []
    step = 6
    for cx in range(3, w, step):
        for cy in range(3, h, step):
            clumps.append((cx + rng.uniform(-2, 2), cy + rng.uniform(-2, 2), rng.uniform(3.5, 5.0)))
    for cx, cy, r in clumps:
        ellipse(im, cx, cy, r, r, C(base))
    for cx, cy, r in clumps:
        ellipse(im, cx - 0.6, cy - 0.8, r * 0.72, r * 0.72, C(mid))
    for cx, cy, r in clumps:
        ellipse(im, cx - 1.2, cy - 1.5, r * 0.35, r * 0.3, C(light))
    for y in range(h):
        for x in range(w):
            if x in (0, w - 1) or y in (0, h - 1):
                if im.get(x, y) != WHITE:
                    im.set(x, y, C(base))
    return im


def art_hedge(w, h, seed):
    im = bushy(w, h, seed)
    for x in range(w):
        for y in range(h):
            if (x in (0, w - 1) or y in (0, h - 1)) and im.get(x, y) == WHITE:
                im.set(x, y, C("g"))
    return im, None


def art_rock(w, h, seed):
    rng = random.Random(seed)
    im = Image(w, h)
    ellipse(im, w / 2, h / 2 + 0.5, w / 2 - 0.5, h / 2 - 1, C("s"))
    ellipse(im, w / 2 - 0.8, h / 2 - 0.5, w / 2 - 2, h / 2 - 2.5, C("S"))
    ellipse(im, w / 2 - 2, h / 2 - 2, w / 4, h / 5, C("w"))
    for _ in range(max(1, w // 10)):
        x = rng.randrange(w // 4, 3 * w // 4)
        y = rng.randrange(h // 3, 3 * h // 4)
        for i in range(3):
            im.set(x + i, y + (i % 2), C("s"))
    return outline(im), None


def art_trunk():
    im = from_art("""
    ................
    ......kkkk......
    .....kbBBbk.....
    .....kbBobk.....
    .....kbBBbk.....
    .....kbbBbk.....
    .....kbBBbk.....
    .....kbBobk.....
    .....kbBBbk.....
    ....kbbBBbbk....
    ...kbbBBBBbbk...
    ..kbbkbBBbkbbk..
    ..kkk.kbbk.kkk..
    ......kkkk......
    ................
    ................
    """)
    return im, None


def art_canopy(seed=3):
    im = Image(48, 48)
    rng = random.Random(seed)
    ellipse(im, 24, 24, 23, 22, C("g"))
    for _ in range(26):
        a = rng.uniform(0, math.tau)
        d = rng.uniform(0, 15)
        cx, cy = 24 + math.cos(a) * d, 23 + math.sin(a) * d
        ellipse(im, cx, cy, 6, 6, C("G"))
    for _ in range(18):
        a = rng.uniform(math.pi, math.tau)
        d = rng.uniform(2, 14)
        cx, cy = 21 + math.cos(a) * d, 20 + math.sin(a) * d
        ellipse(im, cx, cy, 3, 2.5, C("l"))
    for _ in range(10):
        im.set(rng.randrange(10, 38), rng.randrange(10, 38), C("L"))
    return outline(im), None


def art_pine():
    im = Image(32, 48)
    im.rect(14, 38, 4, 9, C("b"))
    for i, (top, half) in enumerate(((1, 6), (9, 10), (18, 13), (27, 15))):
        for y in range(top, top + 12):
            t = (y - top) / 11
            hw = 1 + t * half
            for x in range(32):
                if abs(x + 0.5 - 16) <= hw:
                    shade = "N" if x < 16 - hw * 0.3 else "g"
                    if abs(x + 0.5 - 16) > hw - 1.2 and y > top + 8:
                        shade = "n"
                    im.set(x, y, C(shade))
    return outline(im, C("n")), None


def art_mushroom():
    frames = []
    for glow in ("a", "U"):
        im = Image(16, 16)
        im.rect(6, 9, 4, 6, C("c"))
        im.rect(7, 9, 1, 6, C("w"))
        ellipse(im, 8, 8, 7, 5, C("u"))
        ellipse(im, 8, 7, 6, 3.8, C(glow))
        im.rect(1, 8, 14, 1, C("u"))
        for x, y in ((5, 5), (9, 4), (11, 7)):
            im.set(x, y, C("c"))
        im.rect(0, 9, 16, 1, WHITE)
        im.rect(6, 9, 4, 6, C("c"))
        frames.append(outline(im, C("d")))
    return frames[0], {"DEFAULT": frames + [frames[0]]}


def art_halo(size, tints):
    """A soft disc of light in four steps for additive blending."""
    im = Image(size, size)
    half = size / 2
    for y in range(size):
        for x in range(size):
            d = math.hypot(x + 0.5 - half, y + 0.5 - half) / half
            if d < 1.0:
                step = min(3, int((1.0 - d) * 4))
                im.set(x, y, tints[step])
    return im, None


def art_flowers(petal, seed):
    rng = random.Random(seed)
    im = Image(16, 16)
    for x, y in ((3, 3), (10, 1), (7, 8), (12, 10), (2, 11)):
        if rng.random() < 0.2:
            continue
        for i in range(1, 4):
            im.set(x, y + 1 + i, C("G"))
        im.set(x + 1, y + 3, C("l"))
        for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            im.set(x + dx, y + dy, C(petal))
        im.set(x, y, C("O") if petal == "y" else C("y"))
    return im, None


def art_tuft(seed):
    rng = random.Random(seed)
    im = Image(16, 16)
    for _ in range(12):
        x = rng.randrange(3, 13)
        hgt = rng.randrange(3, 8)
        lean = rng.choice((-1, 0, 1))
        c = C(rng.choice("gGl"))
        for i in range(hgt):
            im.set(x + (lean if i > hgt // 2 else 0), 14 - i, c)
    return im, None


def art_lilypad(flower):
    im = Image(16, 16)
    ellipse(im, 8, 8, 7, 6, C("G"))
    ellipse(im, 7, 7, 5, 4, C("l"))
    for i in range(6):
        im.set(8 + i // 2, 8 - i // 3, WHITE)
        im.set(9 + i // 2, 8 - i // 3, WHITE)
    im = outline(im, C("g"))
    if flower:
        for dx, dy in ((0, -1), (-1, 0), (1, 0), (0, 1)):
            im.set(6 + dx, 9 + dy, C("p"))
        im.set(6, 9, C("y"))
    return im, None


def art_walk():
    """Transport slab with chevrons that run in the slab's direction: four frames,
    two pixels apart, over a period of eight, so the run loops without a jump.
    Drawn pointing right and turned for the other three."""
    frames = []
    for shift in (0, 2, 4, 6):
        im = Image(16, 16)
        im.rect(0, 0, 16, 16, C("s"))
        im.rect(1, 1, 14, 14, C("S"))
        im.rect(1, 1, 14, 1, C("w"))
        im.rect(1, 1, 1, 14, C("w"))
        for base in range(shift - 16, 16, 8):
            for i in range(4):
                for t, c in ((0, "y"), (1, "y"), (2, "O")):
                    x = base + i + t
                    if 2 <= x <= 13:
                        im.set(x, 4 + i, C(c))
                        im.set(x, 11 - i, C(c))
        frames.append(im)
    return {
        "WALKRIGHT": frames,
        "WALKDOWN": [rot_cw(f) for f in frames],
        "WALKLEFT": [rot_cw(rot_cw(f)) for f in frames],
        "WALKUP": [rot_ccw(f) for f in frames],
    }


def art_rotor():
    """Four-bladed pinwheel on a stick; it looks the same after a quarter turn."""
    im = Image(24, 24)
    blade = ["r", "y", "u", "l"]
    shade = ["R", "O", "d", "G"]
    for y in range(24):
        for x in range(24):
            dx, dy = x + 0.5 - 12, y + 0.5 - 12
            r = math.hypot(dx, dy)
            if r > 11.5:
                continue
            a = (math.degrees(math.atan2(dy, dx)) + 360) % 360
            q = int(a // 90)
            inq = a - q * 90
            if inq < 62 * (1 - r / 30):
                im.set(x, y, C(shade[q] if inq > 40 * (1 - r / 30) else blade[q]))
    im = outline(im)
    ellipse(im, 12, 12, 2.2, 2.2, C("k"))
    im.set(11, 11, C("w"))
    return im, None


def art_loadpicture():
    """The loading emblem: a ring with a leaf and the engine's initial."""
    im = Image(64, 64)
    ellipse(im, 32, 32, 31, 31, C("G"))
    ellipse(im, 32, 32, 28, 28, C("g"))
    ellipse(im, 32, 32, 25, 25, C("N"))
    for a in range(0, 360, 45):
        x = 32 + math.cos(math.radians(a)) * 29.5
        y = 32 + math.sin(math.radians(a)) * 29.5
        ellipse(im, x, y, 1.6, 1.6, C("y"))
    t = text_image("T", 4, C("Y"), edge=C("k"), shade=C("y"))
    im.blit(t, 32 - t.w // 2, 32 - t.h // 2)
    return im, None


def art_loadcircle():
    im = Image(32, 32)
    steps = ["m", "u", "U", "a", "c", "Y", "y", "O"]
    for i, c in enumerate(steps):
        a = math.radians(i * 45)
        x = 16 + math.cos(a) * 11
        y = 16 + math.sin(a) * 11
        ellipse(im, x, y, 2 + i * 0.35, 2 + i * 0.35, C(c))
    return outline(im), None


def art_blank(w, h):
    return Image(w, h), None


# ---------------------------------------------------------------------------
# Backgrounds and grounds.

BAYER4 = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]


def dither(x, y, t):
    """True where an ordered dither of strength t (0..1) picks the second colour."""
    return t * 16 > BAYER4[y % 4][x % 4] + 0.5


def grass_field(w, h, seed, base="G", dark="g", light="l", flowers=True, density=1.0):
    """Meadow ground: one colour with sparse darker and lighter specks, tufts and,
    optionally, a sprinkling of small flowers."""
    rng = random.Random(seed)
    im = Image(w, h, C(base))
    for _ in range(int(w * h * 0.018 * density)):
        im.set(rng.randrange(w), rng.randrange(h), C(dark))
    for _ in range(int(w * h * 0.004 * density)):
        x, y = rng.randrange(w), rng.randrange(h)
        c = C(rng.choice((light, light, dark)))
        im.set(x, y, c)
        im.set(x - 1, y - 1, c)
        im.set(x + 1, y - 1, c)
        im.set(x, y - 2, c)
    if flowers:
        for _ in range(int(w * h * 0.0012 * density)):
            x, y = rng.randrange(w), rng.randrange(h)
            im.set(x, y, C(rng.choice("ypcU")))
    return im


def blob(im, cx, cy, rx, ry, color, rng, wobble=0.12):
    """A filled shape with a wavy rim."""
    k = [rng.uniform(0, math.tau) for _ in range(3)]
    for y in range(int(cy - ry - 3), int(cy + ry + 4)):
        for x in range(int(cx - rx - 3), int(cx + rx + 4)):
            a = math.atan2(y - cy, x - cx)
            r = 1.0 + wobble * (math.sin(3 * a + k[0]) + 0.6 * math.sin(5 * a + k[1]) + 0.3 * math.sin(9 * a + k[2])) / 1.9
            dx, dy = (x + 0.5 - cx) / rx, (y + 0.5 - cy) / ry
            if dx * dx + dy * dy <= r * r:
                im.set(x, y, color)


def pond(im, cx, cy, rx, ry, seed):
    rng = random.Random(seed)
    blob(im, cx, cy, rx + 4, ry + 4, C("o"), rng)
    rng = random.Random(seed)
    blob(im, cx, cy, rx + 1.5, ry + 1.5, C("B"), rng)
    rng = random.Random(seed)
    blob(im, cx, cy, rx, ry, C("u"), rng)
    deep = Image(im.w, im.h)
    rng = random.Random(seed + 1)
    blob(deep, cx + rx * 0.05, cy + ry * 0.1, rx * 0.6, ry * 0.55, C("d"), rng, 0.2)
    for y in range(deep.h):
        for x in range(deep.w):
            if deep.px[y * deep.w + x] != WHITE and dither(x, y, 0.5):
                im.px[y * im.w + x] = C("d")
    rng = random.Random(seed + 2)
    for _ in range(int(rx * ry / 120)):
        a = rng.uniform(0, math.tau)
        d = rng.uniform(0.1, 0.8)
        x, y = int(cx + math.cos(a) * rx * d), int(cy + math.sin(a) * ry * d)
        for i in range(rng.randrange(3, 8)):
            if im.get(min(im.w - 1, max(0, x + i)), min(im.h - 1, max(0, y))) in (C("u"), C("d")):
                im.set(x + i, y, C("U"))


def dirt(im, cx, cy, rx, ry, seed):
    rng = random.Random(seed)
    blob(im, cx, cy, rx, ry, C("B"), rng, 0.2)
    rng = random.Random(seed)
    blob(im, cx, cy, rx - 3, ry - 3, C("o"), rng, 0.2)
    rng = random.Random(seed + 7)
    for _ in range(int(rx * ry / 25)):
        a = rng.uniform(0, math.tau)
        d = rng.uniform(0, 0.8)
        im.set(int(cx + math.cos(a) * rx * d), int(cy + math.sin(a) * ry * d), C(rng.choice("Bbc")))


def path(im, points, width, seed):
    rng = random.Random(seed)
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        n = int(max(abs(x1 - x0), abs(y1 - y0)) / 3) + 1
        for i in range(n + 1):
            t = i / n
            x, y = x0 + (x1 - x0) * t, y0 + (y1 - y0) * t
            r = width / 2 + rng.uniform(-1, 1)
            for yy in range(int(y - r - 2), int(y + r + 3)):
                for xx in range(int(x - r - 2), int(x + r + 3)):
                    d = math.hypot(xx + 0.5 - x, yy + 0.5 - y)
                    if d <= r:
                        im.set(xx, yy, C("o"))
                    elif d <= r + 1.3 and im.get(min(im.w - 1, max(0, xx)), min(im.h - 1, max(0, yy))) != C("o"):
                        im.set(xx, yy, C("B"))
    for _ in range(len(points) * 40):
        i = rng.randrange(len(points) - 1)
        (x0, y0), (x1, y1) = points[i], points[i + 1]
        t = rng.random()
        x, y = x0 + (x1 - x0) * t + rng.uniform(-width / 3, width / 3), y0 + (y1 - y0) * t + rng.uniform(-width / 3, width / 3)
        im.set(int(x), int(y), C(rng.choice("Bc")))


def ground_meadow():
    """Level 0's ground, a meadow wider and taller than the screen. The picture
    starts 352 design pixels left of and 240 above the map start."""
    w, h = 1344, 832
    ox, oy = 352, 240
    im = grass_field(w, h, 101)
    path(im, [(ox + 312, oy + 196), (ox + 330, oy + 120), (ox + 420, oy + 40), (ox + 560, oy - 80), (ox + 760, oy - 150)], 14, 7)
    path(im, [(ox + 312, oy + 196), (ox + 200, oy + 200), (ox + 60, oy + 180), (ox - 120, oy + 240), (ox - 280, oy + 260)], 12, 8)
    path(im, [(ox + 320, oy + 200), (ox + 340, oy + 380), (ox + 420, oy + 520)], 12, 9)
    pond(im, ox + 96, oy + 270, 70, 44, 21)
    pond(im, ox + 760, oy + 440, 90, 50, 22)
    dirt(im, ox + 488, oy + 280, 48, 30, 31)
    dirt(im, ox - 180, oy - 80, 60, 36, 32)
    return im


def ground_garden():
    """Level 1: a paved courtyard of square flags with moss in the joints."""
    rng = random.Random(202)
    im = Image(640, 400, C("S"))
    for y in range(400):
        for x in range(640):
            if x % 32 == 0 or y % 32 == 0:
                im.px[y * 640 + x] = C("s")
            elif x % 32 == 1 or y % 32 == 1:
                im.px[y * 640 + x] = C("w")
    for _ in range(2600):
        im.set(rng.randrange(640), rng.randrange(400), C(rng.choice("wsS")))
    for _ in range(500):
        if rng.random() < 0.5:
            x, y = rng.randrange(0, 640, 32), rng.randrange(400)
        else:
            x, y = rng.randrange(640), rng.randrange(0, 400, 32)
        for i in range(rng.randrange(2, 6)):
            im.set(x + (i if y % 32 == 0 else 0), y + (i if x % 32 == 0 else 0), C(rng.choice("Gl")))
    return im


def ground_pond():
    """Level 2: a meadow with a large pond in the middle."""
    im = grass_field(640, 400, 303)
    pond(im, 320, 190, 166, 102, 41)
    path(im, [(0, 352), (150, 336), (320, 330), (490, 336), (640, 350)], 12, 10)
    return im


def bg_title():
    """The start screen, drawn at half the design size and stretched to the whole
    screen: sky, sun, clouds, hills, the title and the hint to press Space."""
    w, h = 320, 200
    im = Image(w, h)
    for y in range(h):
        for x in range(w):
            t = y / 100.0
            c = C("a") if dither(x, y, min(1.0, max(0.0, t * 1.1 - 0.05))) else C("U")
            im.px[y * w + x] = c
    ellipse(im, 294, 28, 14, 14, C("y"))
    ellipse(im, 293, 27, 11, 11, C("Y"))
    rng = random.Random(404)
    for cx, cy, n in ((60, 32, 5), (190, 22, 4), (300, 70, 3), (120, 78, 4)):
        for i in range(n):
            ellipse(im, cx + i * 7 - n * 3, cy + rng.uniform(-2, 2), 7 + rng.uniform(0, 3), 5, C("c"))
        for x in range(cx - n * 4 - 4, cx + n * 4 + 4):
            if im.get(max(0, min(w - 1, x)), cy + 3) == C("c"):
                im.set(x, cy + 4, C("w"))
    for y in range(h):
        for x in range(w):
            far = 92 + 6 * math.sin(x / 23.0) + 4 * math.sin(x / 9.0 + 1)
            near = 104 + 5 * math.sin(x / 31.0 + 2) + 3 * math.sin(x / 13.0)
            if y >= near:
                im.px[y * w + x] = C("G")
            elif y >= far:
                im.px[y * w + x] = C("l")
    meadow = grass_field(w, 100, 405, density=1.4)
    for y in range(100):
        for x in range(w):
            if im.get(x, y + 100) == C("G") and meadow.get(x, y) != C("G"):
                im.set(x, y + 100, meadow.get(x, y))
    title = text_image("TESSARA", 5, C("Y"), edge=C("k"), shade=C("y"))
    shadow = text_image("TESSARA", 5, C("d"), edge=C("d"))
    tx = (w - title.w) // 2
    im.blit(shadow, tx + 3, 14)
    im.blit(title, tx, 11)
    hint = text_image("PRESS SPACE", 2, C("c"), edge=C("k"))
    im.blit(hint, (w - hint.w) // 2, 66)
    return im


def ground_night():
    """Level 3's forest floor, dark ground with faint patches so that it does not look
    flat. It covers the whole strip the level is walked in and a little more, and it
    scrolls with the trees. The picture starts 680 design pixels left of and 40 above
    the level file's (0, 0)."""
    w, h = 2000, 460
    rng = random.Random(505)
    im = Image(w, h, C("n"))
    for _ in range(560):
        cx, cy = rng.uniform(0, w), rng.uniform(0, h)
        rx, ry = rng.uniform(10, 30), rng.uniform(6, 18)
        for y in range(int(cy - ry), int(cy + ry) + 1):
            for x in range(int(cx - rx), int(cx + rx) + 1):
                if 0 <= x < w and 0 <= y < h:
                    d = ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2
                    if d < 1 and dither(x, y, (1 - d) * 0.5):
                        im.set(x, y, C("N"))
    for _ in range(3600):
        im.set(rng.randrange(w), rng.randrange(h), C(rng.choice("NNmg")))
    return im


# ---------------------------------------------------------------------------
# Object types. Each type is an image in GFX, a descriptor beside it and, when
# animated, a folder of frames under ANIM. Behaviour that the engine ties to a
# type follows the identity text (worldFTileIDString), so several images may
# share one identity.

TYPES = {}


def add_type(name, art, ident, container=None, **keys):
    """art is (type image, {direction: frames} or None). keys are descriptor keys."""
    image, ways = art
    desc = [("worldFTileIDString", ident), ("worldFTileTransparency", keys.pop("worldFTileTransparency", 255))]
    if ways:
        desc.append(("animContainer", container or name))
    desc += list(keys.items())
    TYPES[name] = {"image": image, "ways": ways, "container": container or name, "desc": desc}


MOONLIT_RIM = (150, 160, 206)


def moonlit(im):
    """The outline pixels at the edge of the figure (next to transparency or the image
    border) turned to a pale rim; the inner lines stay dark."""
    out = im.copy()
    for y in range(im.h):
        for x in range(im.w):
            if im.get(x, y) != C("k"):
                continue
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                xx, yy = x + dx, y + dy
                if not (0 <= xx < im.w and 0 <= yy < im.h) or im.get(xx, yy) == WHITE:
                    out.set(x, y, MOONLIT_RIM)
                    break
    return out


def add_night_variant(name):
    """NAME_NIGHT: the type's images and frames with moonlit rims, its descriptor the
    same but for its own frame folder. The identity is the same, so it acts the same."""
    t = TYPES[name]
    night = name + "_NIGHT"
    ways = {d: [moonlit(f) for f in frames] for d, frames in t["ways"].items()} if t["ways"] else None
    desc = [(k, night if k == "animContainer" else v) for k, v in t["desc"]]
    TYPES[night] = {"image": moonlit(t["image"]), "ways": ways, "container": night, "desc": desc}


HALO_WARM = [(22, 14, 4), (44, 30, 8), (70, 48, 14), (96, 66, 22)]
HALO_COOL = [(6, 16, 26), (12, 32, 50), (20, 52, 78), (30, 74, 104)]


def build_types():
    TYPES.clear()
    solid = {"worldFTileCollision": 1}

    # Markers and backdrops.
    add_type("MAPSTART", art_blank(1, 1), "MAPSTART")
    add_type("BORDER", art_blank(4, 4), "BORDER", **solid)
    add_type("BG_TITLE", (bg_title(), None), "BACKGROUND", worldFStretch=1)
    add_type("GROUND_NIGHT", (ground_night(), None), "GROUND")
    add_type("GROUND_MEADOW", (ground_meadow(), None), "GROUND")
    add_type("GROUND_GARDEN", (ground_garden(), None), "GROUND")
    add_type("GROUND_POND", (ground_pond(), None), "GROUND")
    add_type("LOAD", art_loadpicture(), "LOADSCREEN")
    add_type("LOADCIRCLE", art_loadcircle(), "LOADSCREEN")

    # Creatures.
    add_type("LIGHTBLUE", art_lightblue(), "LIGHTBLUE", worldFTileTransparency=230,
             worldFTileVELO=0.5, worldFTileMoveH=1, worldFTileMoveV=1, worldFTileCollision=1,
             worldFTileRandomMove=120, animTimer=150, animAutoPlay=1)
    add_type("BASEWANZE", art_basewanze(), "BASEWANZE",
             worldFTileVELO=0.45, worldFTileMoveH=1, worldFTileMoveV=1, worldFTileCollision=1,
             worldFTileRandomMove=120, worldFTileUseMoveLogic=23, animTimer=110, animAutoPlay=0)
    # Collision code 2: a spider stops at walls, passes grass and rides
    # transports, but is not in the collision list, so nothing stops at a spider
    # and riders on a conveyor cannot jam one another.
    add_type("YELLOWSPIDER", art_yellowspider(), "YELLOWSPIDER",
             worldFTileVELO=0.6, worldFTileMoveH=-1, worldFTileMoveV=1, worldFTileCollision=2,
             worldFTileRandomMove=120, animTimer=90, animAutoPlay=1)
    add_type("HERO", art_hero(), "HERO",
             worldFTilePlayerID=1, worldFTileUseKeyboard=1, worldFTileVELO=1.5,
             worldFTileCollision=1, animTimer=180, animAutoPlay=1)
    add_type("BUTTERFLY", art_butterfly(), "BUTTERFLY",
             worldFTileFollowObject=1, worldFTileFollow="HERO", worldFTileVELO=1.7,
             worldFTileMoveH=1, worldFTileMoveV=1, worldFTileRandomMove=-1,
             animTimer=80, animAutoPlay=1)
    add_type("FROG", art_frog(), "FROG", worldFTileCollision=1, animTimer=380, animAutoPlay=1,
             worldFTileSoundFile="CROAK", worldFTileSoundDuration=4700, worldFTileSoundVolume=45)
    add_type("CRICKET", art_cricket(), "CRICKET", animTimer=120, animAutoPlay=1,
             worldFTileSoundFile="CHIRP", worldFTileSoundDuration=3300, worldFTileSoundVolume=25)
    add_type("OWL", art_owl(), "OWL", worldFTileCollision=1, animTimer=700, animAutoPlay=1,
             worldFTileSoundFile="HOOT", worldFTileSoundDuration=6400, worldFTileSoundVolume=40)
    add_type("DUCK", art_duck(), "DUCK",
             worldFTileVELO=0.35, worldFTileMoveH=1, worldFTileMoveV=1, worldFTileCollision=1,
             worldFTileRandomMove=120, worldFTileUseMoveLogic=23, animTimer=260, animAutoPlay=0,
             worldFTileSoundFile="QUACK", worldFTileSoundDuration=5300, worldFTileSoundVolume=35)
    # Ducklings follow in a chain and do not collide: a follower that collides
    # keeps pressing into the one it follows, which then can never move off.
    for i, leader in ((1, "DUCK"), (2, "DUCKLING1"), (3, "DUCKLING2")):
        add_type("DUCKLING%d" % i, art_duckling(i), "DUCKLING%d" % i,
                 worldFTileFollowObject=1, worldFTileFollow=leader, worldFTileVELO=0.45,
                 worldFTileMoveH=1, worldFTileMoveV=1, worldFTileRandomMove=-1,
                 animTimer=240, animAutoPlay=1)
    add_type("SEED", art_seed(), "SEED", worldFTileTransparency=240,
             worldFTileVELO=0.35, worldFTileMoveH=1, worldFTileMoveV=-1, worldFTileRandomMove=110,
             worldFTileLifeTime=12, worldFTileTimerMS=900, animTimer=300, animAutoPlay=1)
    add_type("WISP", art_wisp(), "WISP", worldFTileTransparency=200,
             worldFTileFadeIn=200, worldFTileFadeInStep=0.5,
             worldFTileVELO=0.3, worldFTileMoveH=1, worldFTileMoveV=1, worldFTileRandomMove=127,
             animTimer=160, animAutoPlay=1,
             worldFTileSoundFile="CHIME", worldFTileSoundDuration=5600, worldFTileSoundVolume=22)

    # Fired objects and the objects that fire them.
    add_type("GREENFIREFLY", art_greenfirefly(), "GREENFIREFLY", postEFFECT="2x2",
             worldFTileVELO=1.4, worldFTileMoveH=1, worldFTileMoveV=-1, worldFTileRandomMove=127,
             worldFTileHideOnStart=1, worldFTileFlire=5, animTimer=100, animAutoPlay=1)
    add_type("WATERPIXEL", art_waterpixel(), "WATERPIXEL", worldFTileTransparency=235,
             worldFTileVELO=1.0, worldFTileMoveH=1, worldFTileMoveV=-1, worldFTileRandomMove=30,
             worldFTileHideOnStart=1, worldFTileLifeTime=4, worldFTileTimerMS=140,
             animTimer=90, animAutoPlay=1)
    add_type("LANTERN", art_lantern(), "LANTERN", useWeapon="GREENFIREFLY", **solid)
    add_type("FOUNTAIN", art_fountain(), "FOUNTAIN", useWeapon="WATERPIXEL", worldFTileCollision=1,
             worldFTileSoundFile="BUBBLE", worldFTileSoundDuration=2600, worldFTileSoundVolume=30)

    # Transports, vegetation, rotors and other props.
    for name, frames in art_walk().items():
        add_type(name, (frames[0], {"DEFAULT": frames}), name,
                 worldFTileTransport=1, worldFTileCollision=1, animTimer=80, animAutoPlay=1)
    add_type("TRANSVEGI", art_transvegi(), "TRANSVEGI", worldFTileCollision=1,
             worldFTileTouchTransparency=120, animTimer=280, animAutoPlay=1)
    add_type("DEFAULTROTOR", art_rotor(), "DEFAULTROTOR", worldFTileRotate=0.05, **solid)
    add_type("EMBER", art_ember(), "EMBER")
    add_type("CAMPFIRE", art_campfire(), "CAMPFIRE", worldFTileCollision=1, worldFTileFlire=6,
             animTimer=110, animAutoPlay=1,
             worldFTileSoundFile="CRACKLE", worldFTileSoundDuration=1900, worldFTileSoundVolume=30)
    add_type("SIGN", art_sign(), "SIGN", worldFTileFadeIn=255, worldFTileFadeInStep=1, **solid)
    add_type("PUDDLE", art_puddle(), "PUDDLE", worldFTileIsMirror=110, worldFTileMirrorAt="TOP")
    add_type("MIRROR", art_mirror(), "MIRROR", worldFTileIsMirror=170, worldFTileMirrorAt="RIGHT", **solid)
    add_type("REFLECT", art_reflect(24), "REFLECT", worldFTileIsMirror=70, worldFTileMirrorAt="TOP")
    add_type("MUSHROOM", art_mushroom(), "MUSHROOM", animTimer=600, animAutoPlay=1)
    # The night forest's creatures: the same kinds with moonlit rims, since their dark
    # outlines vanish against the night ground.
    for name in ("LIGHTBLUE", "BASEWANZE", "YELLOWSPIDER", "HERO"):
        add_night_variant(name)
    add_type("HALO_WARM", art_halo(32, HALO_WARM), "GLOW", postEFFECT="2x2")
    add_type("HALO_BIG", art_halo(64, HALO_WARM), "GLOW", postEFFECT="2x2")
    add_type("HALO_COOL", art_halo(32, HALO_COOL), "GLOW", postEFFECT="2x2")

    # Walls and scenery.
    for n in (128, 64, 32):
        add_type("HEDGE_H%d" % n, art_hedge(n, 16, n), "HEDGE", **solid)
        add_type("HEDGE_V%d" % n, art_hedge(16, n, n + 1), "HEDGE", **solid)
    add_type("BUSH", art_hedge(16, 16, 7), "HEDGE", **solid)
    add_type("ROCK", art_rock(16, 16, 1), "ROCK", **solid)
    add_type("BOULDER", art_rock(32, 24, 2), "ROCK", **solid)
    add_type("TRUNK", art_trunk(), "TREE", **solid)
    add_type("PINE", art_pine(), "TREE", **solid)
    add_type("CANOPY", art_canopy(), "CANOPY", worldFTileTransparency=235)
    add_type("FLOWERS_Y", art_flowers("y", 1), "DECOR")
    add_type("FLOWERS_P", art_flowers("p", 2), "DECOR")
    add_type("FLOWERS_U", art_flowers("U", 3), "DECOR")
    add_type("TUFT", art_tuft(4), "DECOR")
    add_type("LILYPAD", art_lilypad(False), "DECOR")
    add_type("LILYFLOWER", art_lilypad(True), "DECOR")


# ---------------------------------------------------------------------------
# Levels. A level is a list of placements (type, x, y, w, h, layer) in design
# pixels (640 x 400). Objects are created layer by layer, in file order inside a
# layer, and the creation order is also the drawing order and the order of the
# collision list.
#
# Index plan, the same in every level, because the engine keeps fields such as
# the firing link of an object slot from one level to the next:
#   0      MAPSTART (never fires, so its "has a live shot" flag stays clear)
#   1      the background or ground
#   2..5   firing objects (LANTERN, FOUNTAIN) or ordinary objects
#   later  everything else; fired GREENFIREFLY objects only at 6 and above
# The start screen holds one hidden GREENFIREFLY and one hidden WATERPIXEL at 2
# and 3: they are created first after the program starts, so their start values
# sit in the lowest snapshot slots, where the reset of fired objects finds them
# in every level loaded later.

class Level:
    def __init__(self, number, title):
        self.number = number
        self.title = title
        self.objects = []

    def add(self, t, x, y, layer, w=None, h=None):
        assert t in TYPES, t
        im = TYPES[t]["image"]
        self.objects.append((t, x, y, im.w if w is None else w, im.h if h is None else h, layer))

    def row(self, t, x0, x1, y, layer, step=16):
        for x in range(x0, x1, step):
            self.add(t, x, y, layer)

    def column(self, t, x, y0, y1, layer, step=16):
        for y in range(y0, y1, step):
            self.add(t, x, y, layer)

    def wall_h(self, x0, x1, y, layer):
        """A hedge from x0 to x1 made of the longest pieces that fit."""
        x = x0
        while x < x1:
            for n, t in ((128, "HEDGE_H128"), (64, "HEDGE_H64"), (32, "HEDGE_H32"), (16, "BUSH")):
                if x + n <= x1 or n == 16:
                    self.add(t, x, y, layer)
                    x += n
                    break

    def wall_v(self, x, y0, y1, layer):
        y = y0
        while y < y1:
            for n, t in ((128, "HEDGE_V128"), (64, "HEDGE_V64"), (32, "HEDGE_V32"), (16, "BUSH")):
                if y + n <= y1 or n == 16:
                    self.add(t, x, y, layer)
                    y += n
                    break

    def creation_order(self):
        order = []
        for layer in range(9):
            order += [o for o in self.objects if o[5] == layer]
        return order

    def text(self):
        lines = ["0", "0"]
        for t, x, y, w, h, layer in self.objects:
            lines += ["TILE", t, TYPES[t]["desc"][0][1], fmt(x), fmt(y), fmt(w), fmt(h), str(layer)]
        lines.append("ENGINETILEINFOEND")
        return lines


def fmt(v):
    return str(int(v)) if float(v).is_integer() else repr(float(v))


def conveyor_loop(lv, x0, y0, x1, y1, layer):
    """A clockwise ring of transports with corners at (x0, y0) and (x1, y1).
    The corners are created first and the right-hand column last: a rider at a
    corner still touches the side it came from, and the reaction that runs last
    decides its direction, so it finishes the old side before it turns."""
    lv.add("WALKRIGHT", x0, y0, layer)
    lv.add("WALKDOWN", x1, y0, layer)
    lv.add("WALKLEFT", x1, y1, layer)
    lv.add("WALKUP", x0, y1, layer)
    lv.row("WALKRIGHT", x0 + 16, x1, y0, layer)
    lv.row("WALKLEFT", x0 + 16, x1, y1, layer)
    lv.column("WALKUP", x0, y0 + 16, y1, layer)
    lv.column("WALKDOWN", x1, y0 + 16, y1, layer)


def screen_fence(lv, top, bottom, layer):
    """Invisible walls just inside the edges of the first screen. They reach a few
    pixels into the view so that they always count as on the screen, whatever the
    rounding of the scale; the bottom one stays above the strip that a 16:9
    screen does not show."""
    lv.add("BORDER", -20, top - 20, layer, 680, 24)
    lv.add("BORDER", -20, bottom, layer, 680, 24)
    lv.add("BORDER", -20, top, layer, 24, bottom - top)
    lv.add("BORDER", 636, top, layer, 24, bottom - top)


def shore(lv, cx, cy, rx, ry, layer, count):
    """Invisible stones along the shore of a pond painted into the ground (the ellipse
    of pond()), close enough that nothing as wide as a creature passes between them:
    walkers stay on land and what swims or splashes stays in the water."""
    for k in range(count):
        a = 2 * math.pi * k / count
        x = cx + (rx + 4) * math.cos(a)
        y = cy + (ry + 4) * math.sin(a)
        lv.add("BORDER", int(round(x - 6)), int(round(y - 6)), layer, 12, 12)


def scatter(lv, types, count, box, layer, seed, keep_out=()):
    rng = random.Random(seed)
    x0, y0, x1, y1 = box
    placed = 0
    while placed < count:
        x, y = rng.randrange(x0, x1), rng.randrange(y0, y1)
        if any(a <= x < c and b <= y < d for a, b, c, d in keep_out):
            continue
        lv.add(rng.choice(types), x, y, layer)
        placed += 1


def level_title():
    lv = Level(1000, "The start screen")
    lv.add("MAPSTART", 0, 0, 0)
    lv.add("BG_TITLE", 0, 0, 0, 640, 400)
    lv.add("GREENFIREFLY", 320, 150, 0)
    lv.add("WATERPIXEL", 320, 150, 0)
    screen_fence(lv, 204, 340, 1)
    for x, y in ((96, 250), (524, 236)):
        lv.add("DEFAULTROTOR", x, y, 2)
    for x, y in ((200, 306), (216, 306), (232, 306), (420, 300), (436, 300)):
        lv.add("TRANSVEGI", x, y, 2)
    for x, y in ((60, 224), (300, 262), (560, 300)):
        lv.add("LIGHTBLUE", x, y, 3)
    for x, y in ((160, 232), (460, 316)):
        lv.add("BASEWANZE", x, y, 3)
    for x, y in ((380, 224), (260, 320)):
        lv.add("YELLOWSPIDER", x, y, 3)
    return lv


def level_meadow():
    lv = Level(0, "The meadow")
    # The map start sits at the meadow's top-left corner: the first view still
    # shows the level file's (0, 0) to (640, 400), and the overview, which
    # draws world positions without the scroll, shows the whole meadow.
    lv.add("MAPSTART", -352, -240, 0)
    lv.add("GROUND_MEADOW", -352, -240, 0)
    lv.add("LANTERN", 584, 20, 0)
    lv.add("FOUNTAIN", 80, 254, 0)

    # Flat things on the ground.
    keep = [(384, 208, 608, 352), (60, 236, 140, 300), (280, 150, 350, 210)]
    scatter(lv, ["FLOWERS_Y", "FLOWERS_P", "FLOWERS_U", "TUFT"], 40, (-310, -200, 940, 540), 1, 61, keep)
    scatter(lv, ["FLOWERS_Y", "FLOWERS_P", "FLOWERS_U"], 16, (120, -190, 620, -20), 1, 62)
    lv.add("PUDDLE", 232, 300, 1)
    lv.add("PUDDLE", 660, 150, 1)

    # Hedges all round the meadow; walls come before the transports in the
    # collision list, so a transport always has the last word with a rider.
    lv.wall_h(-320, 960, -224, 2)
    lv.wall_h(-320, 960, 560, 2)
    lv.wall_v(-336, -208, 560, 2)
    lv.wall_v(960, -208, 560, 2)
    for x, y in ((-336, -224), (960, -224), (-336, 560), (960, 560)):
        lv.add("BUSH", x, y, 2)
    # Rocks: stones round the fire, a rock garden in the east.
    lv.add("ROCK", 462, 276, 2)
    lv.add("ROCK", 514, 276, 2)
    # The two ponds: water stops walkers.
    shore(lv, 96, 270, 70, 44, 2, 26)
    shore(lv, 760, 440, 90, 50, 2, 32)
    for x, y in ((700, 40), (736, 40), (780, 90), (820, 40), (860, 120), (700, 220), (760, 260),
                 (880, 240), (820, 320), (900, 360)):
        lv.add("BOULDER" if (x + y) % 3 else "ROCK", x, y, 2)
    for x, y in ((-200, 380), (-60, -160), (600, 480), (120, 470)):
        lv.add("BOULDER", x, y, 2)
    # Trees: trunks are solid, crowns are drawn last, over everything.
    trees = [(200, 56), (-260, -150), (-150, -60), (-280, 60), (-90, 150), (-230, 300), (-120, 440), (500, 420)]
    for x, y in trees:
        lv.add("TRUNK", x, y, 2)
    # Tall grass that lets creatures through.
    for x in (400, 416, 432):
        for y in (40, 56):
            lv.add("TRANSVEGI", x, y, 2)
    for x, y in ((-40, 260), (-24, 260), (-40, 276), (640, 380), (656, 380), (40, -120), (56, -120), (56, -104)):
        lv.add("TRANSVEGI", x, y, 2)
    conveyor_loop(lv, 400, 224, 576, 320, 2)
    for x, y in ((40, 24), (100, 60), (36, 108), (200, -120), (420, -160)):
        lv.add("DEFAULTROTOR", x, y, 2)
    lv.add("EMBER", 488, 272, 2)
    lv.add("CAMPFIRE", 488, 272, 2)
    lv.add("SIGN", 300, 60, 2)
    # Beside the ring of transports, so that it shows the riders going up its west side.
    lv.add("MIRROR", 374, 256, 2)
    lv.add("FROG", 166, 292, 2)
    lv.add("FROG", 700, 470, 2)
    lv.add("CRICKET", 24, 196, 2)
    lv.add("CRICKET", 840, 200, 2)

    # Creatures.
    for x, y in ((120, 160), (480, 120), (608, 176), (-200, 200), (300, -100), (884, 450), (760, 170)):
        lv.add("LIGHTBLUE", x, y, 3)
    for x, y in ((160, 132), (344, 300), (-180, -20), (-250, 380), (560, 500)):
        lv.add("BASEWANZE", x, y, 3)
    for x, y in ((520, 184), (402, 280), (482, 226), (820, 280), (-60, 60), (200, 400)):
        lv.add("YELLOWSPIDER", x, y, 3)
    for x, y in ((300, -60), (330, -120), (360, -80), (250, -140), (150, 20), (210, 0)):
        lv.add("SEED", x, y, 3)
    lv.add("HERO", 312, 176, 4)
    lv.add("BUTTERFLY", 290, 170, 5)

    for _ in range(16):
        lv.add("WATERPIXEL", 88, 262, 6)
    for _ in range(14):
        lv.add("GREENFIREFLY", 588, 30, 7)
    for x, y in trees:
        lv.add("CANOPY", x - 16, y - 40, 8)
    return lv


def level_garden():
    lv = Level(1, "The conveyor garden")
    lv.add("MAPSTART", 0, 0, 0)
    lv.add("GROUND_GARDEN", 0, 0, 0)
    # Outer hedge and two inner walls with gaps for the lanes and grass gates. The
    # bottom hedge is thick: its top row ends where a 16:9 screen's view ends, and it
    # fills the design area down to its edge, so no empty paving shows below it on a
    # 16:10 or a 4:3 screen either.
    lv.wall_h(0, 640, 0, 1)
    for y in (344, 360, 376, 384):
        lv.wall_h(0, 640, y, 1)
    lv.wall_v(0, 16, 344, 1)
    lv.wall_v(624, 16, 344, 1)
    for x in (200, 424):
        lv.wall_v(x, 16, 96, 1)
        lv.wall_v(x, 112, 176, 1)
        lv.wall_v(x, 208, 256, 1)
        lv.wall_v(x, 272, 344, 1)
    for x, y in ((80, 56), (120, 280), (520, 56), (560, 280), (300, 40), (300, 290)):
        lv.add("ROCK", x, y, 1)
    # Grass gates in the inner walls.
    for x in (200, 424):
        lv.add("TRANSVEGI", x, 176, 2)
        lv.add("TRANSVEGI", x, 192, 2)
    # Lanes: east along the top, west along the bottom, and a roundabout between.
    conveyor_loop(lv, 264, 144, 376, 224, 2)
    lv.row("WALKRIGHT", 152, 472, 96, 2)
    for x in range(472, 152, -16):
        lv.add("WALKLEFT", x, 256, 2)
    lv.add("DEFAULTROTOR", 308, 172, 2)
    for x, y in ((88, 176), (536, 176)):
        lv.add("DEFAULTROTOR", x, y, 2)
    # West: jellies and bugs; east: spiders; the roundabout starts with riders.
    for x, y in ((60, 40), (140, 150), (40, 230)):
        lv.add("LIGHTBLUE", x, y, 3)
    for x, y in ((120, 48), (48, 300), (600, 150)):
        lv.add("BASEWANZE", x, y, 3)
    for x, y in ((470, 40), (600, 300), (500, 200), (560, 120)):
        lv.add("YELLOWSPIDER", x, y, 3)
    for x, y in ((302, 146), (378, 180), (320, 226), (266, 200), (160, 98), (440, 258)):
        lv.add("YELLOWSPIDER", x, y, 3)
    lv.add("LIGHTBLUE", 240, 300, 3)
    return lv


def level_pond():
    lv = Level(2, "The pond")
    lv.add("MAPSTART", 0, 0, 0)
    lv.add("GROUND_POND", 0, 0, 0)
    lv.add("FOUNTAIN", 232, 150, 0)
    lv.add("FOUNTAIN", 376, 196, 0)
    for x, y in ((196, 200), (440, 150), (300, 250), (410, 250), (280, 112), (190, 150), (430, 110)):
        lv.add("LILYPAD" if (x // 10) % 2 else "LILYFLOWER", x, y, 1)
    # The far shore mirrored in the water: a row of narrow mirrors, each just below the
    # shore line above it, so that together they follow the pond's curve.
    for x in range(200, 440, 24):
        top = max(190 - 102 * math.sqrt(max(0.0, 1 - ((cx - 320) / 166) ** 2)) for cx in (x, x + 24))
        lv.add("REFLECT", x, int(math.ceil(top)) + 2, 1)
    scatter(lv, ["FLOWERS_Y", "FLOWERS_P", "FLOWERS_U", "TUFT"], 18, (10, 10, 620, 330), 1, 63,
            [(140, 80, 500, 305)])
    # The shore: invisible stones that keep ducks in the water and the rest out.
    shore(lv, 320, 190, 166, 102, 2, 60)
    screen_fence(lv, 0, 340, 2)
    for x, y in ((130, 120), (130, 136), (500, 240), (516, 240), (500, 256), (240, 300), (256, 300)):
        lv.add("TRANSVEGI", x, y, 2)
    lv.add("FROG", 196, 200, 2)
    lv.add("FROG", 440, 150, 2)
    lv.add("CRICKET", 560, 300, 2)
    lv.add("DEFAULTROTOR", 560, 60, 2)
    lv.add("DEFAULTROTOR", 60, 300, 2)
    lv.add("DUCK", 300, 200, 3)
    for i in (1, 2, 3):
        lv.add("DUCKLING%d" % i, 300, 200, 3)
    for x, y in ((60, 60), (580, 120), (100, 200), (520, 300)):
        lv.add("LIGHTBLUE", x, y, 3)
    for x, y in ((40, 130), (600, 220)):
        lv.add("BASEWANZE", x, y, 3)
    for x, y in ((120, 40), (540, 30)):
        lv.add("YELLOWSPIDER", x, y, 3)
    for _ in range(30):
        lv.add("WATERPIXEL", 240, 158, 6)
    return lv


def level_night():
    lv = Level(3, "The night forest")
    lv.add("MAPSTART", -660, -20, 0)
    lv.add("GROUND_NIGHT", -680, -40, 0)
    lanterns = [(150, 40), (720, 260), (1150, 60), (-420, 240)]
    for x, y in lanterns:
        lv.add("LANTERN", x, y, 0)
    # Invisible bounds: a strip three screens wide, one screen high.
    lv.add("BORDER", -660, -20, 1, 1960, 24)
    lv.add("BORDER", -660, 340, 1, 1960, 24)
    lv.add("BORDER", -660, -20, 1, 24, 384)
    lv.add("BORDER", 1276, -20, 1, 24, 384)
    pines = [(-600, 30), (-560, 200), (-470, 90), (-330, 20), (-300, 250), (-180, 120), (-90, 260),
             (20, 150), (60, 20), (420, 20), (470, 230), (560, 110), (820, 40), (880, 230),
             (980, 120), (1060, 250), (1180, 200), (1220, 20), (150, 250), (560, 290), (250, 110),
             (600, 10)]
    for x, y in pines:
        lv.add("PINE", x, y, 2)
    lv.add("EMBER", 312, 250, 2)
    lv.add("CAMPFIRE", 312, 250, 2)
    lv.add("OWL", 940, 70, 2)
    mushrooms = [(-520, 300), (-400, 60), (-240, 300), (-40, 60), (110, 300), (240, 100),
                 (520, 300), (640, 170), (780, 300), (1000, 30), (1100, 160), (1240, 300)]
    for x, y in mushrooms:
        lv.add("MUSHROOM", x, y, 2)
    for x, y in ((450, 130), (-300, 160)):
        lv.add("WISP", x, y, 3)
    for x, y in ((200, 200), (-250, 80), (900, 300), (1100, 90)):
        lv.add("LIGHTBLUE_NIGHT", x, y, 3)
    for x, y in ((380, 300), (-500, 140), (1000, 200)):
        lv.add("YELLOWSPIDER_NIGHT", x, y, 3)
    for x, y in ((250, 40), (-150, 300), (700, 120)):
        lv.add("BASEWANZE_NIGHT", x, y, 3)
    lv.add("HERO_NIGHT", 312, 176, 4)
    for _ in range(24):
        lv.add("GREENFIREFLY", 160, 50, 7)
    # Light: additive glows over the lanterns, the fire and the mushrooms.
    for x, y in lanterns:
        lv.add("HALO_WARM", x - 8, y - 10, 8)
    lv.add("HALO_BIG", 312 + 8 - 32, 250 + 8 - 36, 8)
    for x, y in mushrooms:
        lv.add("HALO_COOL", x - 8, y - 10, 8)
    return lv


LEVEL_BUILDERS = [level_title, level_meadow, level_garden, level_pond, level_night]
SHOOTER_SLOTS = range(2, 6)


def check_level(lv, max_objects):
    order = lv.creation_order()
    assert len(order) <= max_objects + 1, (lv.number, len(order))
    assert order[0][0] == "MAPSTART", lv.number
    for i, o in enumerate(order):
        desc = dict(TYPES[o[0]]["desc"])
        if desc.get("useWeapon"):
            assert i in SHOOTER_SLOTS, (lv.number, i, o)
        if desc["worldFTileIDString"] == "GREENFIREFLY" and lv.number != 1000:
            assert i not in SHOOTER_SLOTS and i > 1, (lv.number, i)
    if lv.number == 1000:
        assert [order[2][0], order[3][0]] == ["GREENFIREFLY", "WATERPIXEL"]
        assert not any(dict(TYPES[o[0]]["desc"]).get("useWeapon") for o in order)
    return order


def check_start_positions(lv):
    """No moving, colliding object may start inside a solid one: it would stay
    stuck there. Vegetation and transports are meant to be stood on."""
    order = lv.creation_order()
    def val(t, key, default=0):
        return float(dict(TYPES[t]["desc"]).get(key, default))
    solids = [o for o in order if val(o[0], "worldFTileCollision") == 1
              and val(o[0], "worldFTileVELO") == 0 and val(o[0], "worldFTileTransport") == 0
              and dict(TYPES[o[0]]["desc"])["worldFTileIDString"] != "TRANSVEGI"]
    for m in order:
        if val(m[0], "worldFTileVELO") == 0 or val(m[0], "worldFTileCollision") == 0:
            continue
        for s in solids:
            if m[1] < s[1] + s[3] and m[1] + m[3] > s[1] and m[2] < s[2] + s[4] and m[2] + m[4] > s[2]:
                raise AssertionError("level %d: %s at %s starts inside %s at %s" % (lv.number, m[0], m[1:3], s[0], s[1:3]))


# ---------------------------------------------------------------------------
# Text files. Every text file uses CR LF line ends.

MAX_OBJECTS = 2000
MAX_ANIM_FRAMES = 8

CONFIG = [
    ("SYSTEMTEXT", "CORE\\systext.crc"),
    ("GRIDSIZE", "32"),
    ("MATRIXSIZE", "40"),
    ("MATRIX_OFFSET_X", "0"),
    ("MATRIX_OFFSET_Y", "0"),
    ("APPMODE", "0"),
    ("CODECS", "CORE\\codecs.crc"),
    ("GFX", "GFX\\"),
    ("MAXOBJECTS", str(MAX_OBJECTS)),
    ("SIMCORE", "LEVELS\\"),
    ("SOURCEWIDTH", "640"),
    ("SOURCEHEIGHT", "400"),
    ("ANIMSYSTEM", "ANIM\\"),
    ("MAXANIMFRAMES", str(MAX_ANIM_FRAMES)),
    ("SOUNDPATH", "SOUND\\"),
    ("FILELOADMUSIC", "LOADMUSIC"),
    ("ERRORPATH", "CORE\\errors.log"),
    ("WARNINGS", "CORE\\warnings.log"),
    ("USRSCROLL", "0"),
    ("VERSION", "TESSARA DEMO WORLD 1.0"),
    ("DYNAMICSCROLL", "1"),
    ("PIP", "0"),
    ("APPENTRY", "1000"),
    ("APPSMOOTH", "0"),
    ("MULTITASK", "5"),
]

CODECS = [("GFXCODEC", ".png"), ("SOUNDCODEC", ".ogg"), ("MUSICCODEC", ".ogg")]

SYSTEM_TEXTS = [
    ("#ERROR_UNKNOWN", "An unknown error has occurred."),
    ("#ERROR_INIT_IO", "The keyboard, mouse or joystick could not be started."),
    ("#ERROR_INIT_2D_GFX", "The 2D drawing service could not be started."),
    ("#ERROR_INIT_3D_GFX", "The 3D sprite service could not be started. Please check the graphics driver."),
    ("#ERROR_INIT_UI", "The user interface could not be started."),
    ("#ERROR_INIT_INIT", "TESSARA could not read its set-up files. Start it in the folder that holds CORE, "
                         "and check that CORE\\ini.crc and the system text file it names are there."),
    ("#ERROR_OPEN_DEVELOPER_WINDOW", "The developer window could not be opened."),
    ("#ERROR_OPEN_WORLD_SCREEN", "The full screen could not be opened. Please check the display and its driver."),
]


def write_lines(path, lines):
    with open(path, "wb") as f:
        f.write("".join(line + CRLF for line in lines).encode("latin-1"))


def pairs(items):
    out = []
    for k, v in items:
        out += [k, str(v)]
    return out


def value_text(v):
    if isinstance(v, float):
        return repr(v)
    return str(v)


def write_core(out):
    core = os.path.join(out, "CORE")
    os.makedirs(core, exist_ok=True)
    write_lines(os.path.join(core, "ini.crc"), pairs(CONFIG))
    codec_lines = []
    for k, v in CODECS:
        codec_lines += [k, "-", v, "-"]
    write_lines(os.path.join(core, "codecs.crc"), codec_lines)
    write_lines(os.path.join(core, "systext.crc"), pairs(SYSTEM_TEXTS))


def write_types(out):
    gfx = os.path.join(out, "GFX")
    anim = os.path.join(out, "ANIM")
    os.makedirs(gfx, exist_ok=True)
    written = set()
    for name, t in sorted(TYPES.items()):
        if name.startswith(("BG_", "GROUND_")):
            assert WHITE not in t["image"].px, name
        write_png(os.path.join(gfx, name + ".png"), t["image"])
        write_lines(os.path.join(gfx, name + ".dll"), [x for k, v in t["desc"] for x in (k, value_text(v))])
        if t["ways"] and t["container"] not in written:
            written.add(t["container"])
            for direction, frames in sorted(t["ways"].items()):
                assert len(frames) <= MAX_ANIM_FRAMES
                folder = os.path.join(anim, t["container"], direction)
                os.makedirs(folder, exist_ok=True)
                for i, f in enumerate(frames, 1):
                    write_png(os.path.join(folder, "%d.png" % i), f)


def write_levels(out, levels):
    folder = os.path.join(out, "LEVELS")
    os.makedirs(folder, exist_ok=True)
    for lv in levels:
        write_lines(os.path.join(folder, "LVL%d.dll" % lv.number), lv.text())


# ---------------------------------------------------------------------------
# Sounds: synthesised into WAV, then turned into Ogg Vorbis by sox. Level sounds
# are loops: every note's tail wraps round to the start of the buffer, so the
# loop has no seam.

RATE = 22050


def midi(n):
    return 440.0 * 2 ** ((n - 69) / 12.0)


def voice(freq, dur, kind="pluck", vib=0.0):
    n = int(dur * RATE)
    out = [0.0] * n
    phase = 0.0
    for i in range(n):
        t = i / RATE
        f = freq * (1 + vib * math.sin(t * 2 * math.pi * 5.5))
        phase += 2 * math.pi * f / RATE
        if kind == "pluck":
            env = min(1.0, t / 0.005) * math.exp(-t * 5.0)
            v = math.sin(phase) + 0.3 * math.sin(2 * phase) * math.exp(-t * 9) + 0.1 * math.sin(3 * phase)
        elif kind == "bell":
            env = min(1.0, t / 0.003) * math.exp(-t * 2.6)
            v = math.sin(phase) + 0.45 * math.sin(2.76 * phase) * math.exp(-t * 4) + 0.2 * math.sin(5.4 * phase) * math.exp(-t * 7)
        elif kind == "pad":
            env = min(1.0, t / 0.6) * min(1.0, (dur - t) / 0.8)
            v = math.sin(phase) + 0.25 * math.sin(2 * phase) + 0.12 * math.sin(3 * phase)
        elif kind == "marimba":
            env = min(1.0, t / 0.002) * math.exp(-t * 9.0)
            v = math.sin(phase) + 0.25 * math.sin(4 * phase) * math.exp(-t * 30)
        else:
            raise ValueError(kind)
        out[i] = v * env
    return out


def mix_into(buf, sound, start, gain, wrap=True):
    n = len(buf)
    for i, v in enumerate(sound):
        j = start + i
        if wrap:
            j %= n
        elif j >= n:
            break
        buf[j] += v * gain


def normalise(buf, peak):
    m = max(1e-9, max(abs(v) for v in buf))
    return [v * peak / m for v in buf]


def fade_edges(buf, ms=8):
    k = int(RATE * ms / 1000)
    for i in range(min(k, len(buf))):
        buf[i] *= i / k
        buf[-1 - i] *= i / k
    return buf


def loop_title():
    beat = 0.25
    buf = [0.0] * int(RATE * beat * 32)
    chords = [[60, 64, 67, 72], [57, 60, 64, 69], [53, 57, 60, 65], [55, 59, 62, 67]]
    for bar, ch in enumerate(chords):
        for step in range(8):
            note = ch[[0, 1, 2, 3, 2, 1, 2, 3][step]] + 12
            mix_into(buf, voice(midi(note), 1.2, "bell"), int(RATE * beat * (bar * 8 + step)), 0.25)
        mix_into(buf, voice(midi(ch[0] - 12), beat * 8, "pad"), int(RATE * beat * bar * 8), 0.35)
    return normalise(buf, 0.30)


def loop_meadow():
    beat = 0.3
    buf = [0.0] * int(RATE * beat * 32)
    chords = [[65, 69, 72], [62, 65, 69], [58, 62, 65], [60, 64, 67]]
    melody = [77, 76, 74, 72, 74, 72, 69, 72, 70, 69, 67, 65, 67, 69, 72, 0]
    for bar, ch in enumerate(chords):
        for note in ch:
            mix_into(buf, voice(midi(note - 12), beat * 8, "pad"), int(RATE * beat * bar * 8), 0.18)
    for i, note in enumerate(melody):
        if note:
            mix_into(buf, voice(midi(note), 1.0, "pluck"), int(RATE * beat * 2 * i), 0.3)
    return normalise(buf, 0.9)


def loop_garden():
    beat = 0.25
    buf = [0.0] * int(RATE * beat * 24)
    rng = random.Random(77)
    scale = [60, 62, 64, 67, 69, 72, 74]
    for step in range(24):
        click = [math.sin(i * 0.9) * math.exp(-i / 40.0) for i in range(400)]
        mix_into(buf, click, int(RATE * beat * step), 0.25 if step % 2 == 0 else 0.12)
        if step % 3 != 2:
            mix_into(buf, voice(midi(rng.choice(scale)), 0.6, "marimba"), int(RATE * beat * step), 0.35)
    for bar in range(3):
        mix_into(buf, voice(midi([48, 45, 43][bar]), beat * 8, "pad"), int(RATE * beat * bar * 8), 0.3)
    return normalise(buf, 0.9)


def loop_pond():
    length = 8.0
    buf = [0.0] * int(RATE * length)
    rng = random.Random(88)
    for i in range(14):
        start = rng.uniform(0, length)
        f0 = rng.uniform(900, 1600)
        n = int(RATE * 0.25)
        ph = 0.0
        s = []
        for k in range(n):
            t = k / RATE
            f = f0 * (1 + 0.8 * math.exp(-t * 30))
            ph += 2 * math.pi * f / RATE
            s.append(math.sin(ph) * math.exp(-t * 18) * min(1, t / 0.002))
        mix_into(buf, s, int(start * RATE), 0.3)
    for k, note in enumerate([57, 60, 64, 62]):
        mix_into(buf, voice(midi(note), 2.2, "pad"), int(RATE * 2.0 * k), 0.25)
    return normalise(buf, 0.85)


def loop_night():
    length = 10.0
    buf = [0.0] * int(RATE * length)
    for note in (45, 52):
        ph = 0.0
        f = midi(note)
        for i in range(len(buf)):
            t = i / RATE
            # two cycles of the swell per loop, so the loop closes smoothly
            buf[i] += 0.2 * math.sin(2 * math.pi * f * t) * (0.6 + 0.4 * math.sin(2 * math.pi * t / 5.0))
    for t, note in ((0.5, 81), (2.8, 76), (4.1, 79), (6.3, 84), (8.2, 76)):
        mix_into(buf, voice(midi(note), 2.5, "bell"), int(RATE * t), 0.22)
    return normalise(buf, 0.85)


def loop_loading():
    beat = 0.125
    buf = [0.0] * int(RATE * beat * 16)
    notes = [60, 64, 67, 71, 72, 71, 67, 64] * 2
    for i, note in enumerate(notes):
        mix_into(buf, voice(midi(note + 12), 0.5, "bell"), int(RATE * beat * i), 0.3)
    return normalise(buf, 0.5)


def sfx_croak():
    out = [0.0] * int(RATE * 0.75)
    for start in (0.0, 0.38):
        n = int(RATE * 0.3)
        for i in range(n):
            t = i / RATE
            pulse = 1.0 if (t * 38) % 1.0 < 0.35 else 0.0
            v = math.sin(2 * math.pi * 170 * t) + 0.5 * math.sin(2 * math.pi * 340 * t)
            env = min(1, t / 0.02) * min(1, (0.3 - t) / 0.05)
            out[int(start * RATE) + i] += v * pulse * env
    return fade_edges(normalise(out, 0.8))


def sfx_chirp():
    out = [0.0] * int(RATE * 0.5)
    for k in range(3):
        start = int(RATE * k * 0.14)
        for i in range(int(RATE * 0.09)):
            t = i / RATE
            am = 0.5 + 0.5 * math.sin(2 * math.pi * 120 * t)
            out[start + i] += math.sin(2 * math.pi * 4300 * t) * am * math.sin(math.pi * t / 0.09)
    return fade_edges(normalise(out, 0.6))


def sfx_crackle():
    rng = random.Random(99)
    out = [0.0] * int(RATE * 0.9)
    low = 0.0
    for i in range(len(out)):
        low += (rng.uniform(-1, 1) - low) * 0.05
        out[i] = low * 0.3
    for _ in range(16):
        p = rng.randrange(len(out) - 200)
        amp = rng.uniform(0.3, 1.0)
        for k in range(rng.randrange(20, 90)):
            out[p + k] += rng.uniform(-amp, amp) * math.exp(-k / 25.0)
    return fade_edges(normalise(out, 0.7), 30)


def sfx_bubble():
    out = [0.0] * int(RATE * 0.6)
    for k, f0 in enumerate((320, 420, 360, 500)):
        start = int(RATE * k * 0.12)
        ph = 0.0
        for i in range(int(RATE * 0.1)):
            t = i / RATE
            ph += 2 * math.pi * f0 * (1 + 6 * t) / RATE
            out[start + i] += math.sin(ph) * math.sin(math.pi * t / 0.1)
    return fade_edges(normalise(out, 0.7))


def sfx_hoot():
    out = [0.0] * int(RATE * 1.2)
    for start, f, dur in ((0.0, 392, 0.35), (0.5, 370, 0.6)):
        s = voice(f, dur, "pad", vib=0.01)
        mix_into(out, s, int(start * RATE), 1.0, wrap=False)
    return fade_edges(normalise(out, 0.8))


def sfx_quack():
    out = [0.0] * int(RATE * 0.55)
    for start in (0.0, 0.28):
        ph = 0.0
        for i in range(int(RATE * 0.2)):
            t = i / RATE
            f = 520 * (1 - 0.3 * t / 0.2)
            ph += f / RATE
            saw = 2 * (ph % 1.0) - 1
            env = min(1, t / 0.01) * math.exp(-t * 6)
            out[int(start * RATE) + i] += saw * env * (0.6 + 0.4 * math.sin(2 * math.pi * 1300 * t))
    low = 0.0
    for i in range(len(out)):
        low += (out[i] - low) * 0.35
        out[i] = low
    return fade_edges(normalise(out, 0.7))


def sfx_chime():
    out = voice(midi(88), 1.4, "bell")
    mix_into(out, voice(midi(95), 1.2, "bell"), int(RATE * 0.15), 0.6, wrap=False)
    return fade_edges(normalise(out, 0.6), 20)


SOUNDS = {
    "#L1000": loop_title,
    "#L0": loop_meadow,
    "#L1": loop_garden,
    "#L2": loop_pond,
    "#L3": loop_night,
    "LOADMUSIC": loop_loading,
    "CROAK": sfx_croak,
    "CHIRP": sfx_chirp,
    "CRACKLE": sfx_crackle,
    "BUBBLE": sfx_bubble,
    "HOOT": sfx_hoot,
    "QUACK": sfx_quack,
    "CHIME": sfx_chime,
}


def write_sounds(out):
    folder = os.path.join(out, "SOUND")
    os.makedirs(folder, exist_ok=True)
    sox = shutil.which("sox")
    if not sox:
        sys.exit("make_demo_world: the sox command is needed to encode the sounds")
    with tempfile.TemporaryDirectory() as tmp:
        for name, make in sorted(SOUNDS.items()):
            samples = make()
            wav = os.path.join(tmp, "sound.wav")
            with wave.open(wav, "wb") as w:
                w.setnchannels(1)
                w.setsampwidth(2)
                w.setframerate(RATE)
                w.writeframes(b"".join(struct.pack("<h", max(-32767, min(32767, int(v * 32767)))) for v in samples))
            # -R: sox's repeatable mode, so the Ogg stream is the same on every run
            subprocess.run([sox, "-R", wav, "-C", "2", os.path.join(folder, name + ".ogg")], check=True)


# ---------------------------------------------------------------------------
# The guide for users, written next to the world.

LEVELS_MD = """# The TESSARA demo world

Everything in this folder is made by `tools/make_demo_world.py`: the pictures
are drawn by the script and the sounds are synthesised by it. Run it again to
rebuild the folder; two runs give the same files.

Start the engine with this folder as its working folder. The world runs by
itself; you only watch, and you may walk the gnome where there is one.

## Keys

- Space: leave the start screen for the meadow.
- Arrow keys: walk the gnome (the view travels with him).
- Left Alt + Left Ctrl + Page Up / Page Down: next / previous level.
- M: overview of the whole level at a fifth of its size; M again to return.
- P: pause. F10: mirror copies off and on.
- Left Alt + Left Ctrl + S: level music off and on.
- Left Alt + Left Ctrl + D: the diagnostics overlay.
- Left Alt + Left Ctrl + K: ends the gnome.
- Escape + Left Alt: quit.

The levels are 1000 (the start screen), then 0, 1, 2 and 3. Stepping past
level 3, or below level 0, asks for a level that does not exist: the engine then
shows its "missing connection" screen, and it keeps showing it over every level
until the program is restarted. So from level 3 go back with Page Down.

## Level 1000: the start screen

A picture of hills under a blue sky with the title TESSARA and the words
PRESS SPACE, stretched over the whole screen. A few jellies, beetles and
spiders wander slowly on the grass below the title, between two pinwheels and
some tall grass. Press Space to go to the meadow.

## Level 0: the meadow

A meadow about two screens wide and two screens high, fenced by hedges. You
start in the middle with the gnome; the arrow keys walk him and the view goes
with him. A butterfly follows him wherever he goes.

On the first screen:

- Light blue jellies (LIGHTBLUE) float about and bounce off whatever they meet,
  but pass through each other and through tall grass.
- Red beetles (BASEWANZE) crawl along one axis at a time and turn their heads
  to the way they go; yellow spiders (YELLOWSPIDER) scuttle in every direction.
  Both stop at obstacles and walk straight through tall grass (TRANSVEGI),
  which turns see-through while something is inside it. Spiders are small
  enough that nothing else stops at them.
- A ring of moving slabs around the camp fire: the top row carries to the
  right, the right side down, the bottom row to the left and the left side up
  (WALKRIGHT, WALKDOWN, WALKLEFT, WALKUP). Spiders that step on it ride round
  and round; the gnome is carried too.
- Pinwheels (DEFAULTROTOR) turn, and now and then change speed or stop.
- The lantern in the top right corner releases green fireflies
  (GREENFIREFLY). They glow, twinkle, swarm out and are gone once they leave
  the screen; then the lantern sends them out again.
- The fountain in the pond sprays water drops (WATERPIXEL) that vanish after
  a moment.
- The camp fire flickers and crackles; the frog croaks and the cricket chirps
  while they are on the screen.
- The wooden sign fades in slowly.
- The puddle below the path shows a copy of what is above it, and the standing
  mirror shows what is to its right.
- Dandelion seeds drift about and vanish after about twenty seconds.

Walk around to find a wood in the west, a rock garden in the east, a flower
field in the north with more pinwheels and seeds, and a second pond with a
frog in the south-east.

## Level 1: the conveyor garden

A walled courtyard in three parts, seen whole on one screen. Two long
conveyor lanes run through gaps in the inner walls: the upper one carries
everything to the east, the lower one back to the west. In the middle a ring
of slabs turns round a large pinwheel, with spiders riding on it. Jellies and
beetles live in the west, spiders in the east; tall-grass gates in the inner
walls let creatures wander across, and whatever steps on a lane is carried to
the other side.

## Level 2: the pond

A big pond with two fountains spraying water, lily pads and two frogs. A duck
paddles about with three ducklings in a row behind it: each duckling follows
the one in front. Along the top of the pond the water shows a faint copy of
the shore above it. Around the pond jellies, beetles and spiders wander in the
grass, a pinwheel turns by the path and a cricket chirps in the corner.

## Level 3: the night forest

A dark pine forest three screens wide, to walk through with the gnome. The
lanterns, the camp fire and blue glowing mushrooms give light that is added to
the picture beneath it (additive blending), and the fireflies from the
lanterns glow the same way. Two pale wisps fade in out of the dark and drift
about with a soft chime; an owl hoots from among the trees to the east.
Creatures roam the forest floor.

## Things worth knowing

- Fireflies only leave when they cross the edge of the screen; a lantern in
  the middle of the screen has a cloud of them hanging about it for a while.
- Objects only act while they are on the screen. In the meadow and the night
  forest the creatures off the screen wait where they are until you come
  near, and walls off the screen do not stop a creature that is half out of
  view.
- On a 16:9 screen the lowest tenth of the world is below the edge of the
  screen; the levels keep the creatures above it. On a 4:3 or 5:4 screen a
  dark bar fills the bottom of the screen instead.
- Each level starts with a loading screen: two emblems turn while the objects
  are made, one step per object, to a little loading tune.
"""


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(here), "world")
    build_types()
    levels = [build() for build in LEVEL_BUILDERS]
    for lv in levels:
        check_level(lv, MAX_OBJECTS)
        check_start_positions(lv)
    os.makedirs(out, exist_ok=True)
    for sub in ("GFX", "ANIM", "SOUND", "LEVELS"):
        shutil.rmtree(os.path.join(out, sub), ignore_errors=True)
    write_core(out)
    write_types(out)
    write_levels(out, levels)
    write_sounds(out)
    with open(os.path.join(out, "LEVELS.md"), "w", newline="\n") as f:
        f.write(LEVELS_MD)
    with open(os.path.join(out, ".gitignore"), "w", newline="\n") as f:
        f.write("# written by the engine while it runs\nCORE/*.log\n")
    for lv in levels:
        print("level %5d: %3d objects  %s" % (lv.number, len(lv.objects), lv.title))


if __name__ == "__main__":
    main()
