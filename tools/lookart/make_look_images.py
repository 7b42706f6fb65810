#!/usr/bin/python3
"""Draws the small pictures the looks' style sheets use: check marks, radio dots, arrows and
the close and float marks of pane titles, each in the colours the looks need, at 1x and 2x.

    tools/lookart/make_look_images.py

Writes resources/Styles/images/*.png and platform/widgets/Looks.qrc, which builds the style
sheets of resources/Styles and these pictures into the kit; everything is committed, so the
build needs nothing of this. Shapes are drawn as strokes in a unit square and anti-aliased by
supersampling.
"""

import math
import os
import struct
import zlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
STYLES = os.path.join(ROOT, "resources", "Styles")
OUT = os.path.join(STYLES, "images")
QRC = os.path.join(ROOT, "platform", "widgets", "Looks.qrc")

# Ink of each variant: dark for light looks, light for dark looks, muted for disabled parts,
# white over the accent colour.
INKS = {
    "dark": (0x3d, 0x47, 0x56),
    "light": (0xdf, 0xe2, 0xe7),
    "muted": (0x9c, 0xa3, 0xad),
    "white": (0xff, 0xff, 0xff),
}

# name: (size in px at 1x, stroke width as a share of the size, polylines, dots)
SHAPES = {
    "check": (10, 0.15, [[(0.16, 0.52), (0.40, 0.76), (0.86, 0.26)]], []),
    "dash": (10, 0.16, [[(0.22, 0.5), (0.78, 0.5)]], []),
    "dot": (10, 0.0, [], [((0.5, 0.5), 0.26)]),
    "arrow-down": (9, 0.15, [[(0.16, 0.34), (0.5, 0.68), (0.84, 0.34)]], []),
    "arrow-up": (9, 0.15, [[(0.16, 0.66), (0.5, 0.32), (0.84, 0.66)]], []),
    "arrow-right": (9, 0.15, [[(0.34, 0.16), (0.68, 0.5), (0.34, 0.84)]], []),
    "arrow-left": (9, 0.15, [[(0.66, 0.16), (0.32, 0.5), (0.66, 0.84)]], []),
    "close": (10, 0.13, [[(0.2, 0.2), (0.8, 0.8)], [(0.8, 0.2), (0.2, 0.8)]], []),
    "float": (10, 0.11, [[(0.36, 0.14), (0.86, 0.14), (0.86, 0.64), (0.36, 0.64), (0.36, 0.14)],
                         [(0.14, 0.36), (0.64, 0.36), (0.64, 0.86), (0.14, 0.86), (0.14, 0.36)]], []),
}

# Which inks each shape is drawn in.
VARIANTS = {
    "check": ("white", "dark", "light"),
    "dash": ("white",),
    "dot": ("white", "dark", "light"),
    "arrow-down": ("dark", "light", "muted"),
    "arrow-up": ("dark", "light", "muted"),
    "arrow-right": ("dark", "light", "muted"),
    "arrow-left": ("dark", "light", "muted"),
    "close": ("dark", "light"),
    "float": ("dark", "light"),
}

SUPERSAMPLE = 5


def segment_distance(px, py, a, b):
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy
    t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length2))
    cx, cy = ax + t * dx, ay + t * dy
    return math.hypot(px - cx, py - cy)


def inside(px, py, width, lines, dots):
    for line in lines:
        for a, b in zip(line, line[1:]):
            if segment_distance(px, py, a, b) <= width / 2:
                return True
    for (cx, cy), r in dots:
        if math.hypot(px - cx, py - cy) <= r:
            return True
    return False


def render(size, width, lines, dots, ink):
    rows = []
    n = SUPERSAMPLE
    for y in range(size):
        row = bytearray()
        for x in range(size):
            hits = 0
            for sy in range(n):
                for sx in range(n):
                    px = (x + (sx + 0.5) / n) / size
                    py = (y + (sy + 0.5) / n) / size
                    hits += inside(px, py, width, lines, dots)
            alpha = round(255 * hits / (n * n))
            row += bytes((*ink, alpha))
        rows.append(bytes(row))
    return rows


def write_png(path, rows):
    height, width = len(rows), len(rows[0]) // 4

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + r for r in rows)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def main():
    os.makedirs(OUT, exist_ok=True)
    count = 0
    for name, (size, width, lines, dots) in SHAPES.items():
        for variant in VARIANTS[name]:
            for scale, suffix in ((1, ""), (2, "@2x")):
                rows = render(size * scale, width, lines, dots, INKS[variant])
                write_png(os.path.join(OUT, f"{name}-{variant}{suffix}.png"), rows)
                count += 1
    print(f"{count} pictures in {OUT}")
    write_qrc()


def write_qrc():
    sheets = sorted(f for f in os.listdir(STYLES) if f.endswith(".qss"))
    images = sorted(f for f in os.listdir(OUT) if f.endswith(".png"))
    lines = ['<!DOCTYPE RCC>',
             '<!-- The looks built into the program, used where its Styles folder lacks a file.',
             '     Written by tools/lookart/make_look_images.py. -->',
             '<RCC version="1.0">', '<qresource prefix="/kit/Styles">']
    lines += [f'  <file alias="{f}">../../resources/Styles/{f}</file>' for f in sheets]
    lines += [f'  <file alias="images/{f}">../../resources/Styles/images/{f}</file>' for f in images]
    lines += ['</qresource>', '</RCC>', '']
    with open(QRC, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main()
