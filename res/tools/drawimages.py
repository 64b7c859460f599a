#!/usr/bin/env python3
"""Draws the program's toolbar image strips and its application icon as PNG files,
at every size the program shows them (twice the size for a screen at 200 %).

The pictures are described with a few vector shapes in a 16 x 15 design grid and
rendered with 8 x 8 supersampling, so the small (16 x 15) and the large (32 x 30)
strip come from the same drawing.  Standard library only.

    python3 res/tools/drawimages.py [output folder, default res/images]
"""
import math
import os
import struct
import sys
import zlib

SS = 8  # samples per pixel along each axis


def png_bytes(width, height, pixels):
    """pixels: list of rows of (r, g, b, a) tuples, 0..255."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for r, g, b, a in row:
            raw += bytes((r, g, b, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def inside_polygon(points, x, y):
    """Even-odd rule: whether (x, y) lies inside the polygon `points`."""
    hit = False
    j = len(points) - 1
    for i in range(len(points)):
        xi, yi = points[i]
        xj, yj = points[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            hit = not hit
        j = i
    return hit


class Canvas:
    """A premultiplied-alpha canvas; shapes are given in design units times `scale`."""

    def __init__(self, width, height, scale):
        self.w, self.h, self.s = width, height, scale
        self.px = [[(0.0, 0.0, 0.0, 0.0) for _ in range(width)] for _ in range(height)]

    # -- coverage and compositing
    def _paint(self, inside, colour, box):
        r, g, b = (c / 255.0 for c in colour[:3])
        alpha = colour[3] / 255.0 if len(colour) > 3 else 1.0
        x0, y0, x1, y1 = box
        x0 = max(0, int(math.floor(x0)) - 1)
        y0 = max(0, int(math.floor(y0)) - 1)
        x1 = min(self.w, int(math.ceil(x1)) + 1)
        y1 = min(self.h, int(math.ceil(y1)) + 1)
        for py in range(y0, y1):
            for px in range(x0, x1):
                hits = 0
                for sy in range(SS):
                    y = py + (sy + 0.5) / SS
                    for sx in range(SS):
                        if inside(px + (sx + 0.5) / SS, y):
                            hits += 1
                if not hits:
                    continue
                a = alpha * hits / (SS * SS)
                pr, pg, pb, pa = self.px[py][px]
                self.px[py][px] = (r * a + pr * (1 - a), g * a + pg * (1 - a),
                                   b * a + pb * (1 - a), a + pa * (1 - a))

    def _p(self, x, y):
        return x * self.s, y * self.s

    # -- shapes (design units)
    def polygon(self, points, colour):
        pts = [self._p(x, y) for x, y in points]

        def inside(x, y):
            return inside_polygon(pts, x, y)
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]
        self._paint(inside, colour, (min(xs), min(ys), max(xs), max(ys)))

    def rect(self, x0, y0, x1, y1, colour, radius=0.0):
        X0, Y0 = self._p(x0, y0)
        X1, Y1 = self._p(x1, y1)
        R = radius * self.s

        def inside(x, y):
            if not (X0 <= x <= X1 and Y0 <= y <= Y1):
                return False
            cx = min(max(x, X0 + R), X1 - R)
            cy = min(max(y, Y0 + R), Y1 - R)
            return (x - cx) ** 2 + (y - cy) ** 2 <= R * R + 1e-9
        self._paint(inside, colour, (X0, Y0, X1, Y1))

    def ellipse(self, cx, cy, rx, ry, colour):
        CX, CY = self._p(cx, cy)
        RX, RY = rx * self.s, ry * self.s
        self._paint(lambda x, y: ((x - CX) / RX) ** 2 + ((y - CY) / RY) ** 2 <= 1.0,
                    colour, (CX - RX, CY - RY, CX + RX, CY + RY))

    def ring(self, cx, cy, r, width, colour, start=0.0, end=360.0):
        CX, CY = self._p(cx, cy)
        R, W = r * self.s, width * self.s / 2

        def inside(x, y):
            d = math.hypot(x - CX, y - CY)
            if abs(d - R) > W:
                return False
            ang = math.degrees(math.atan2(y - CY, x - CX)) % 360
            if start <= end:
                return start <= ang <= end
            return ang >= start or ang <= end
        self._paint(inside, colour, (CX - R - W, CY - R - W, CX + R + W, CY + R + W))

    def line(self, points, width, colour):
        """A polyline with round joins and caps."""
        pts = [self._p(x, y) for x, y in points]
        W = width * self.s / 2

        def seg_dist(x, y, a, b):
            ax, ay = a
            bx, by = b
            dx, dy = bx - ax, by - ay
            t = ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy or 1)
            t = max(0.0, min(1.0, t))
            return math.hypot(x - ax - t * dx, y - ay - t * dy)

        def inside(x, y):
            return any(seg_dist(x, y, pts[i], pts[i + 1]) <= W for i in range(len(pts) - 1))
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]
        self._paint(inside, colour, (min(xs) - W, min(ys) - W, max(xs) + W, max(ys) + W))

    def rgba(self):
        out = []
        for row in self.px:
            line = []
            for r, g, b, a in row:
                if a <= 0:
                    line.append((0, 0, 0, 0))
                else:
                    line.append((round(min(1, r / a) * 255), round(min(1, g / a) * 255),
                                 round(min(1, b / a) * 255), round(a * 255)))
            out.append(line)
        return out


# ---- palette
INK = (40, 44, 52)
PAPER = (252, 252, 248)
PAPER_EDGE = (110, 116, 128)
FOLD = (205, 210, 218)
GREEN = (46, 150, 60)
GREEN_DARK = (24, 96, 36)
BLUE = (40, 104, 196)
BLUE_DARK = (22, 62, 130)
RED = (206, 44, 40)
RED_DARK = (132, 22, 20)
GOLD = (236, 176, 44)
GREY = (150, 156, 166)
GLASS = (190, 222, 250)
ARROW = (32, 96, 184)


def document(c, x0=2.5, y0=0.5, x1=11.5, y1=14.5, fold=3.0):
    """A sheet with a folded corner, outlined."""
    c.polygon([(x0, y0), (x1 - fold, y0), (x1, y0 + fold), (x1, y1), (x0, y1)], PAPER_EDGE)
    c.polygon([(x0 + 0.75, y0 + 0.75), (x1 - fold - 0.3, y0 + 0.75), (x1 - 0.75, y0 + fold + 0.3),
               (x1 - 0.75, y1 - 0.75), (x0 + 0.75, y1 - 0.75)], PAPER)
    c.polygon([(x1 - fold, y0), (x1 - fold, y0 + fold), (x1, y0 + fold)], FOLD)
    c.line([(x1 - fold, y0), (x1 - fold, y0 + fold), (x1, y0 + fold)], 0.6, PAPER_EDGE)


def shortcut_arrow(c, x, y, size=5.0):
    """The small curved arrow that marks a shortcut, in a white box."""
    c.rect(x, y, x + size, y + size, PAPER_EDGE)
    c.rect(x + 0.6, y + 0.6, x + size - 0.6, y + size - 0.6, PAPER)
    k = size / 5.0
    c.line([(x + 1.3 * k, y + 4.0 * k), (x + 1.5 * k, y + 2.6 * k), (x + 2.6 * k, y + 1.9 * k),
            (x + 3.4 * k, y + 1.9 * k)], 0.9 * k, ARROW)
    c.polygon([(x + 3.0 * k, y + 0.9 * k), (x + 4.4 * k, y + 1.9 * k), (x + 3.0 * k, y + 2.9 * k)], ARROW)


def text_lines(c, x0, x1, ys, colour=GREY, width=0.8):
    for y in ys:
        c.line([(x0, y), (x1, y)], width, colour)


def draw_check(c):
    document(c)
    shortcut_arrow(c, 3.5, 8.5)
    c.line([(7.0, 9.5), (9.6, 12.3), (14.6, 5.0)], 3.0, GREEN_DARK)
    c.line([(7.0, 9.5), (9.6, 12.3), (14.6, 5.0)], 1.7, GREEN)


def draw_find(c):
    document(c, 1.0, 0.5, 10.0, 14.5)
    text_lines(c, 2.6, 6.5, [4.0, 6.0])
    c.line([(10.2, 10.2), (14.6, 14.2)], 2.6, INK)
    c.line([(10.2, 10.2), (14.3, 13.9)], 1.4, (150, 96, 40))
    c.ellipse(8.5, 8.3, 4.0, 4.0, INK)
    c.ellipse(8.5, 8.3, 2.9, 2.9, GLASS)
    c.ring(8.5, 8.3, 2.0, 0.7, (255, 255, 255), 190, 260)


def draw_add(c):
    document(c, 1.0, 0.5, 10.0, 14.5)
    shortcut_arrow(c, 2.0, 8.5)
    c.rect(8.2, 5.2, 15.8, 12.8, GREEN_DARK, radius=1.2)
    c.rect(11.2, 6.4, 12.8, 11.6, (255, 255, 255))
    c.rect(9.4, 8.2, 14.6, 9.8, (255, 255, 255))


def draw_empty_recent(c):
    # A waste bin with a small clock: the recent documents go.
    c.polygon([(3.0, 4.5), (12.0, 4.5), (11.0, 14.5), (4.0, 14.5)], INK)
    c.polygon([(4.0, 5.4), (11.0, 5.4), (10.2, 13.6), (4.8, 13.6)], (176, 186, 198))
    for x in (6.0, 7.5, 9.0):
        c.line([(x, 6.8), (x, 12.4)], 0.7, (120, 128, 140))
    c.rect(2.0, 2.6, 13.0, 4.6, INK, radius=0.6)
    c.rect(6.0, 1.2, 9.0, 2.8, INK, radius=0.5)
    c.ellipse(12.0, 11.0, 3.6, 3.6, INK)
    c.ellipse(12.0, 11.0, 2.7, 2.7, (255, 255, 255))
    c.line([(12.0, 9.2), (12.0, 11.0), (13.4, 11.9)], 0.7, RED)


def draw_edit(c):
    document(c)
    text_lines(c, 4.2, 9.5, [5.0, 7.0, 9.0, 11.0])
    # A pencil across the sheet.
    c.polygon([(13.4, 2.0), (15.4, 4.0), (8.0, 11.4), (6.0, 9.4)], INK)
    c.polygon([(13.4, 3.0), (14.4, 4.0), (8.0, 10.4), (7.0, 9.4)], GOLD)
    c.polygon([(6.0, 9.4), (8.0, 11.4), (4.8, 12.6)], (232, 200, 160))
    c.polygon([(5.5, 11.2), (6.3, 12.0), (4.8, 12.6)], INK)
    c.polygon([(13.4, 2.0), (15.4, 4.0), (14.4, 5.0), (12.4, 3.0)], (226, 110, 120))


def draw_delete(c):
    c.line([(3.5, 2.5), (12.5, 12.5)], 3.6, RED_DARK)
    c.line([(12.5, 2.5), (3.5, 12.5)], 3.6, RED_DARK)
    c.line([(3.5, 2.5), (12.5, 12.5)], 2.2, RED)
    c.line([(12.5, 2.5), (3.5, 12.5)], 2.2, RED)


def draw_resolve(c):
    # A target: the shortcut finds its way back to what it points at.
    c.ellipse(7.0, 8.0, 6.5, 6.5, INK)
    c.ellipse(7.0, 8.0, 5.6, 5.6, (255, 255, 255))
    c.ellipse(7.0, 8.0, 4.3, 4.3, RED)
    c.ellipse(7.0, 8.0, 3.0, 3.0, (255, 255, 255))
    c.ellipse(7.0, 8.0, 1.7, 1.7, RED)
    c.line([(7.0, 8.0), (14.2, 1.2)], 1.2, INK)
    c.polygon([(12.0, 1.2), (15.5, 0.0), (14.2, 3.5)], BLUE_DARK)
    c.polygon([(7.0, 8.0), (8.6, 5.6), (9.4, 6.4)], INK)


def draw_options(c):
    # A gear.
    cx, cy = 8.0, 7.5
    teeth = []
    for i in range(8):
        a = math.radians(i * 45)
        for da, r in ((-14, 5.0), (-9, 7.0), (9, 7.0), (14, 5.0)):
            teeth.append((cx + r * math.cos(a + math.radians(da)), cy + r * math.sin(a + math.radians(da))))
    c.polygon(teeth, INK)
    c.ellipse(cx, cy, 5.4, 5.4, INK)
    c.ellipse(cx, cy, 4.5, 4.5, (150, 160, 176))
    c.ellipse(cx, cy, 3.7, 3.7, (188, 196, 208))
    c.ellipse(cx, cy, 2.0, 2.0, INK)
    c.ellipse(cx, cy, 1.2, 1.2, (255, 255, 255))


def draw_about(c):
    c.ellipse(8.0, 7.5, 7.2, 7.2, BLUE_DARK)
    c.ellipse(8.0, 7.5, 6.3, 6.3, BLUE)
    c.ellipse(8.0, 4.0, 1.3, 1.3, (255, 255, 255))
    c.rect(6.6, 6.2, 9.4, 12.0, (255, 255, 255), radius=0.5)
    c.rect(5.8, 6.2, 9.4, 7.4, (255, 255, 255))
    c.rect(5.8, 10.8, 10.2, 12.0, (255, 255, 255))


def draw_app_icon(c):
    """The program: a shortcut sheet with a check mark, on a rounded blue tile."""
    c.rect(0.3, 0.3, 15.7, 15.7, BLUE_DARK, radius=3.0)
    c.rect(1.0, 1.0, 15.0, 15.0, BLUE, radius=2.5)
    document(c, 3.0, 2.0, 11.5, 14.0, fold=2.6)
    shortcut_arrow(c, 4.0, 8.0, 4.6)
    c.line([(7.4, 9.2), (9.6, 11.6), (14.0, 5.0)], 2.8, GREEN_DARK)
    c.line([(7.4, 9.2), (9.6, 11.6), (14.0, 5.0)], 1.5, (90, 200, 90))


TOOLBAR = [draw_check, draw_find, draw_add, draw_empty_recent, draw_edit,
           draw_delete, draw_resolve, draw_options, draw_about]


def strip(scale, cell_w, cell_h):
    rows = [[] for _ in range(cell_h)]
    for draw in TOOLBAR:
        c = Canvas(cell_w, cell_h, scale)
        draw(c)
        for y, row in enumerate(c.rgba()):
            rows[y].extend(row)
    return png_bytes(cell_w * len(TOOLBAR), cell_h, rows)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "images")
    os.makedirs(out, exist_ok=True)
    files = {
        "toolbar16.png": strip(1.0, 16, 15),
        "toolbar32.png": strip(2.0, 32, 30),
        # The large strip on a screen at twice the scale.
        "toolbar64.png": strip(4.0, 64, 60),
    }
    # 64 and 128 for the About box's big icon, at normal and at double scale.
    for size in (16, 32, 48, 64, 128):
        c = Canvas(size, size, size / 16.0)
        draw_app_icon(c)
        files["quorvel%d.png" % size] = png_bytes(size, size, c.rgba())
    for name, data in files.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
        print(name, len(data), "bytes")


if __name__ == "__main__":
    main()
