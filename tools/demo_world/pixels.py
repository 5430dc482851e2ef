"""Pixels: the palette, the Image type and its drawing helpers, PNG writing and the
5 x 7 pixel font. Everything drawn in the world is made of these."""
import struct
import zlib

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
