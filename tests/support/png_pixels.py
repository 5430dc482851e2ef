#!/usr/bin/env python3
"""Reads the pixels of the 8-bit RGB and RGBA PNG files the engine writes (screenshots,
captured frames), without an imaging library the test machines may lack.
As a program: png_pixels.py FILE X,Y ... prints each pixel's colour as rrggbb."""
import struct
import sys
import zlib


def decode(path):
    """(width, height, rows): each row the colour of its pixels, three bytes each. The
    alpha of a shot of an opaque screen says nothing, so it is left out."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: no PNG")
    pos, idat, header = 8, b"", None
    while pos + 8 <= len(data):
        size, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + size]
        if kind == b"IHDR":
            header = struct.unpack(">IIBB", body[:10])
        elif kind == b"IDAT":
            idat += body
        pos += 12 + size
    if header is None:
        raise ValueError(f"{path}: no IHDR")
    w, h, depth, colour = header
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
        rows.append(bytes(line[x * bpp + k] for x in range(w) for k in range(3)))
        prev = line
    return w, h, rows


def main():
    _, _, rows = decode(sys.argv[1])
    for xy in sys.argv[2:]:
        x, y = map(int, xy.split(","))
        print(rows[y][3 * x:3 * x + 3].hex())


if __name__ == "__main__":
    main()
