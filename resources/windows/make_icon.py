#!/usr/bin/env python3
"""Writes alignment_view.ico: the program's picture of a plane, a reference circle with its two gauge
axes and the bending vector's point, green (inside the class limits) and off centre. One PNG per size
(16, 24, 32, 48, 64 and 256 pixels), the form Windows reads since Vista; Python's standard library only.
Usage: make_icon.py [output.ico]      (default: alignment_view.ico beside this script)"""

import os
import struct
import sys
import zlib

SIZES = (16, 24, 32, 48, 64, 256)
SUBSAMPLES = 4  # per axis, for smooth edges

RING = (60, 64, 72)
AXES = (150, 156, 166)
POINT = (0, 160, 60)
FACE = (255, 255, 255)


def coverage(size, inside):
    """Fraction of each pixel's subsamples for which inside(x, y) holds; x, y in 0..1 across the icon."""
    step = 1.0 / (size * SUBSAMPLES)
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            hits = 0
            for sy in range(SUBSAMPLES):
                y = (py * SUBSAMPLES + sy + 0.5) * step
                for sx in range(SUBSAMPLES):
                    x = (px * SUBSAMPLES + sx + 0.5) * step
                    hits += inside(x, y)
            row.append(hits / (SUBSAMPLES * SUBSAMPLES))
        rows.append(row)
    return rows


def draw(size):
    """RGBA rows: a white disc with a dark ring, light axes through its centre, a green point."""
    line = max(1.2 / size, 0.045)  # at least a pixel wide at 16 px
    radius = 0.44

    def dist2(x, y, cx=0.5, cy=0.5):
        return (x - cx) ** 2 + (y - cy) ** 2

    disc = coverage(size, lambda x, y: dist2(x, y) <= (radius + line / 2) ** 2)
    ring = coverage(size, lambda x, y: (radius - line / 2) ** 2 <= dist2(x, y) <= (radius + line / 2) ** 2)
    axes = coverage(size, lambda x, y: dist2(x, y) < radius**2 and
                    (abs(x - 0.5) <= line / 3 or abs(y - 0.5) <= line / 3))
    point = coverage(size, lambda x, y: dist2(x, y, 0.66, 0.36) <= 0.115**2)

    pixels = []
    for py in range(size):
        row = []
        for px in range(size):
            colour = FACE
            for paint, amount in ((AXES, axes[py][px]), (RING, ring[py][px]), (POINT, point[py][px])):
                colour = tuple(round(c * (1 - amount) + p * amount) for c, p in zip(colour, paint))
            row.append((*colour, round(255 * disc[py][px])))
        pixels.append(row)
    return pixels


def png(pixels):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    size = len(pixels)
    raw = b"".join(b"\x00" + bytes(v for pixel in row for v in pixel) for row in pixels)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def ico(images):
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = len(directory) + 16 * len(images)
    entries, data = b"", b""
    for size, image in images:
        side = 0 if size == 256 else size  # 0 stands for 256
        entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(image), offset + len(data))
        data += image
    return directory + entries + data


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                             "alignment_view.ico")
    with open(out, "wb") as f:
        f.write(ico([(size, png(draw(size))) for size in SIZES]))


if __name__ == "__main__":
    main()
