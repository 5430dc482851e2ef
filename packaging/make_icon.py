#!/usr/bin/env python3
"""Draws the desktop icon, a ladybird seen from above on a transparent ground, as
tessara-64.png and tessara-128.png. Same output on every run; the PNGs beside it are
what this makes (tests/install/install.sh checks that they still are)."""
import struct
import sys
import zlib
from pathlib import Path

SAMPLES = 4  # per pixel side, for smooth edges

RED = (214, 38, 44)
BLACK = (24, 22, 26)
WHITE = (245, 245, 240)
SHINE = (245, 120, 110)


def inside_ellipse(x, y, cx, cy, rx, ry):
    return ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0


def colour_at(x, y):
    """The colour at a point of the unit square (0..1 both ways), None for ground."""
    # Eyes and head before the body, which they overlap.
    for ex in (0.43, 0.57):
        if inside_ellipse(x, y, ex, 0.20, 0.035, 0.035):
            return WHITE
    if inside_ellipse(x, y, 0.5, 0.25, 0.17, 0.12):
        return BLACK
    # Legs: three short strokes each side.
    for ly in (0.45, 0.60, 0.75):
        if abs(y - ly - (abs(x - 0.5) - 0.36) * 0.4) < 0.022 and 0.36 < abs(x - 0.5) < 0.46:
            return BLACK
    if not inside_ellipse(x, y, 0.5, 0.58, 0.36, 0.34):
        return None
    if abs(x - 0.5) < 0.018 and y > 0.30:
        return BLACK  # where the wing cases meet
    for sx, sy, r in ((0.34, 0.45, 0.065), (0.30, 0.66, 0.06), (0.42, 0.80, 0.05), (0.40, 0.60, 0.045)):
        for px in (sx, 1.0 - sx):
            if inside_ellipse(x, y, px, sy, r, r):
                return BLACK
    if inside_ellipse(x, y, 0.33, 0.38, 0.06, 0.035):
        return SHINE
    return RED


def draw(size):
    rows = []
    n = SAMPLES * SAMPLES
    for py in range(size):
        row = bytearray([0])  # filter: none
        for px in range(size):
            r = g = b = a = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = colour_at((px + (sx + 0.5) / SAMPLES) / size, (py + (sy + 0.5) / SAMPLES) / size)
                    if c:
                        r, g, b, a = r + c[0], g + c[1], b + c[2], a + 1
            # Colour averaged over the covered samples only: no dark fringe on the edges.
            row += bytes((r // a, g // a, b // a, 255 * a // n)) if a else bytes(4)
        rows.append(bytes(row))
    return b"".join(rows)


def png(size, pixels):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b"")


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent
    for size in (64, 128):
        (out / f"tessara-{size}.png").write_bytes(png(size, draw(size)))


if __name__ == "__main__":
    main()
