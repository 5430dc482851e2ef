"""Backgrounds and grounds: the start screen's picture and each level's ground, painted
from grass, ponds, dirt and paths."""
import math
import random

from .pixels import WHITE, C, Image, ellipse, text_image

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
