"""Props and scenery art: fire, lantern, fountain, sign, mirrors, hedges, rocks, trees,
plants, glows, transports, pinwheels and the loading pictures. An art_* function returns
the type image and its frames by direction (None when the type is not animated);
art_walk returns the frames of all four transports."""
import math
import random

from .pixels import WHITE, C, Image, ellipse, from_art, outline, rot_ccw, rot_cw, text_image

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
