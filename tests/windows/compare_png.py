#!/usr/bin/env python3
"""Compares the PNG files of the same names in two folders pixel by pixel and prints, per
file, how many pixels differ and by how much at most. Exit status 1 when a file is missing
or more pixels differ, or by more, than allowed.
Usage: compare_png.py FOLDER_A FOLDER_B [--max-pixels N] [--max-delta D]"""
import argparse
import os
import struct
import sys
import zlib


def decode(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: no PNG")
    pos, idat = 8, b""
    while pos < len(data):
        size, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + size]
        if kind == b"IHDR":
            w, h, depth, colour = struct.unpack(">IIBB", body[:10])
        elif kind == b"IDAT":
            idat += body
        pos += 12 + size
    if depth != 8 or colour not in (2, 6):
        raise ValueError(f"{path}: only 8-bit RGB and RGBA are read here")
    bpp = 3 if colour == 2 else 4
    raw, stride, rows, prev = zlib.decompress(idat), w * bpp, [], bytearray(w * bpp)
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    # Colour only: the alpha of a shot of an opaque screen says nothing.
    return w, h, [bytes(r[x * bpp + k] for x in range(w) for k in range(3)) for r in rows]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("a")
    parser.add_argument("b")
    parser.add_argument("--max-pixels", type=int, default=0)
    parser.add_argument("--max-delta", type=int, default=0)
    args = parser.parse_args()
    names = sorted(n for n in os.listdir(args.a) if n.endswith(".png"))
    if not names:
        sys.exit(f"no PNG in {args.a}")
    bad = False
    for name in names:
        other = os.path.join(args.b, name)
        if not os.path.exists(other):
            print(f"{name}: missing in {args.b}")
            bad = True
            continue
        wa, ha, ra = decode(os.path.join(args.a, name))
        wb, hb, rb = decode(other)
        if (wa, ha) != (wb, hb):
            print(f"{name}: {wa}x{ha} against {wb}x{hb}")
            bad = True
            continue
        differ, delta = 0, 0
        for y in range(ha):
            if ra[y] == rb[y]:
                continue
            for x in range(wa):
                d = max(abs(ra[y][3 * x + k] - rb[y][3 * x + k]) for k in range(3))
                if d:
                    differ += 1
                    delta = max(delta, d)
        print(f"{name}: {differ} of {wa * ha} pixels differ" + (f", by at most {delta}" if differ else ""))
        if differ > args.max_pixels or delta > args.max_delta:
            bad = True
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
