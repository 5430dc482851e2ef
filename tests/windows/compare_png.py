#!/usr/bin/env python3
"""Compares the PNG files of the same names in two folders pixel by pixel and prints, per
file, how many pixels differ and by how much at most. Exit status 1 when a file is missing
or more pixels differ, or by more, than allowed.
Usage: compare_png.py FOLDER_A FOLDER_B [--max-pixels N] [--max-delta D]"""
import argparse
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from png_pixels import decode  # noqa: E402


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
