"""Creature art. Each art_* function returns the type image and its frames by direction.
Crawlers are drawn from above facing up; the other directions are turned or mirrored
copies, so every direction has the same frames."""
import math

from .pixels import C, Image, ellipse, flip_v, from_art, from_halves, outline, rot_ccw, rot_cw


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
