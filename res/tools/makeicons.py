#!/usr/bin/env python3
"""Builds the icon library the icon chooser opens on where no Windows system folder
(SHELL32.dll of a Wine prefix) is at hand: a resource-only PE file holding several
icons, each with a 16 and a 32 pixel image.  (An .ico file is a single icon to the
chooser, however many sizes it holds, so the choice needs a library.)

The pictures are simple shapes in a 16 x 16 design grid, rendered with 8 x 8
supersampling.  Standard library only.

    python3 res/tools/makeicons.py [output file, default res/icons.dll]
"""
import math
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from drawimages import inside_polygon  # noqa: E402

SS = 8


def star(cx, cy, outer, inner, n=5):
    pts = []
    for k in range(2 * n):
        r = outer if k % 2 == 0 else inner
        a = -math.pi / 2 + k * math.pi / n
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


# Each icon: a list of (test(x, y) in design units, colour).  Later shapes paint over
# earlier ones.
ICONS = [
    # folder
    [(lambda x, y: 1 <= x <= 7 and 3 <= y <= 5, (214, 160, 40)),
     (lambda x, y: 1 <= x <= 15 and 5 <= y <= 14, (240, 190, 60))],
    # document
    [(lambda x, y: 3 <= x <= 13 and 1 <= y <= 15, (90, 90, 90)),
     (lambda x, y: 4 <= x <= 12 and 2 <= y <= 14, (250, 250, 250)),
     (lambda x, y: 5 <= x <= 11 and any(abs(y - r) < 0.5 for r in (5, 7, 9, 11)), (70, 110, 200))],
    # globe
    [(lambda x, y: (x - 8) ** 2 + (y - 8) ** 2 <= 49, (40, 120, 210)),
     (lambda x, y: (x - 8) ** 2 + (y - 8) ** 2 <= 49 and (abs(x - 8) < 0.6 or abs(y - 8) < 0.6
                                                          or abs((x - 8) ** 2 / 9 + (y - 8) ** 2 / 49 - 1) < 0.12),
      (200, 230, 255))],
    # star
    [(lambda x, y, p=star(8, 8.5, 7.5, 3.2): inside_polygon(p, x, y), (250, 200, 20))],
    # arrow
    [(lambda x, y: inside_polygon([(1, 6), (9, 6), (9, 2), (15, 8), (9, 14), (9, 10), (1, 10)], x, y),
      (40, 160, 70))],
    # gear
    [(lambda x, y: (lambda r, a: r <= 4.8 + (1.8 if math.cos(8 * a) > 0 else 0) and r >= 2.2)(
        math.hypot(x - 8, y - 8), math.atan2(y - 8, x - 8)), (120, 120, 135))],
    # no entry
    [(lambda x, y: (x - 8) ** 2 + (y - 8) ** 2 <= 49, (210, 40, 40)),
     (lambda x, y: 3 <= x <= 13 and 6.8 <= y <= 9.2, (255, 255, 255))],
    # monitor
    [(lambda x, y: 1 <= x <= 15 and 2 <= y <= 11, (60, 60, 70)),
     (lambda x, y: 2 <= x <= 14 and 3 <= y <= 10, (90, 170, 230)),
     (lambda x, y: 6 <= x <= 10 and 11 <= y <= 14, (60, 60, 70))],
]


def render(shapes, side):
    """Rows top-down of (r, g, b, a)."""
    scale = side / 16.0
    rows = []
    for py in range(side):
        row = []
        for px in range(side):
            acc = [0, 0, 0, 0]
            for sy in range(SS):
                for sx in range(SS):
                    x = (px + (sx + 0.5) / SS) / scale
                    y = (py + (sy + 0.5) / SS) / scale
                    colour = None
                    for test, rgb in shapes:
                        if test(x, y):
                            colour = rgb
                    if colour:
                        acc[0] += colour[0]
                        acc[1] += colour[1]
                        acc[2] += colour[2]
                        acc[3] += 1
            n = acc[3]
            if n == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append((acc[0] // n, acc[1] // n, acc[2] // n, 255 * n // (SS * SS)))
        rows.append(row)
    return rows


def dib(rows):
    """A 32-bit icon image: BITMAPINFOHEADER (double height), BGRA bottom-up, AND mask."""
    side = len(rows)
    out = struct.pack("<IiiHHIIiiII", 40, side, 2 * side, 1, 32, 0, 0, 0, 0, 0, 0)
    for row in reversed(rows):
        for r, g, b, a in row:
            out += bytes((b, g, r, a))
    stride = ((side + 31) // 32) * 4
    for row in reversed(rows):
        bits = bytearray(stride)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        out += bytes(bits)
    return out


def pe(groups):
    """A minimal PE32 file with one .rsrc section holding RT_ICON and RT_GROUP_ICON;
    groups: lists of (side, image bytes); group ids and icon ids count from 1."""
    raw_offset, va = 0x200, 0x1000
    icons, group_res = [], []
    next_icon = 1
    for gid, images in enumerate(groups, 1):
        d = struct.pack("<HHH", 0, 1, len(images))
        for side, data in images:
            d += struct.pack("<BBBBHHIH", side & 0xFF, side & 0xFF, 0, 0, 1, 32, len(data), next_icon)
            icons.append((next_icon, data))
            next_icon += 1
        group_res.append((gid, d))

    r = bytearray()

    def put(fmt, at, *values):
        size = struct.calcsize(fmt)
        if len(r) < at + size:
            r.extend(b"\0" * (at + size - len(r)))
        struct.pack_into(fmt, r, at, *values)

    def dir_header(at, ids):
        put("<IIIHH", at, 0, 0, 0, 0, ids)

    icon_type = 16 + 2 * 8
    group_type = icon_type + 16 + 8 * len(icons)
    pos = group_type + 16 + 8 * len(group_res)
    r.extend(b"\0" * pos)
    dir_header(0, 2)
    put("<IIII", 16, 3, 0x80000000 | icon_type, 14, 0x80000000 | group_type)
    fixups = []

    def add(type_dir, entries):
        nonlocal pos
        dir_header(type_dir, len(entries))
        for i, (rid, data) in enumerate(entries):
            entry = type_dir + 16 + 8 * i
            lang = pos
            dir_header(lang, 1)
            put("<II", lang + 16, 0x409, lang + 24)
            put("<II", entry, rid, 0x80000000 | lang)
            fixups.append((lang + 24, data))
            pos = lang + 24 + 16
            put("<I", pos - 4, 0)

    add(icon_type, icons)
    add(group_type, group_res)
    for entry, data in fixups:
        pos = (pos + 3) & ~3
        put("<IIII", entry, va + pos, len(data), 0, 0)
        del r[pos:]
        r.extend(b"\0" * (pos - len(r)))
        r.extend(data)
        pos = len(r)
    r.extend(b"\0" * (((len(r) + 0x1FF) & ~0x1FF) - len(r)))

    f = bytearray(raw_offset)
    f[0:2] = b"MZ"
    struct.pack_into("<I", f, 0x3C, 0x40)
    struct.pack_into("<I", f, 0x40, 0x00004550)
    coff, opt = 0x44, 0x44 + 20
    struct.pack_into("<HH", f, coff, 0x14C, 1)
    struct.pack_into("<HH", f, coff + 16, 224, 0x2102)
    struct.pack_into("<H", f, opt, 0x10B)
    struct.pack_into("<I", f, opt + 92, 16)
    struct.pack_into("<II", f, opt + 96 + 16, va, len(r))
    sec = opt + 224
    f[sec:sec + 5] = b".rsrc"
    struct.pack_into("<IIII", f, sec + 8, len(r), va, len(r), raw_offset)
    return bytes(f + r)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "icons.dll")
    groups = [[(side, dib(render(shapes, side))) for side in (16, 32)] for shapes in ICONS]
    with open(out, "wb") as f:
        f.write(pe(groups))


if __name__ == "__main__":
    main()
