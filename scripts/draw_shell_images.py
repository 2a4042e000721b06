#!/usr/bin/env python3
"""Draws the window's and the dialogs' pictures into resources/image/.

Plain Python, no imaging library: every shape is a signed distance function,
and a pixel's coverage is taken from its distance to the shape's edge, which
gives smooth edges without supersampling. Run it again after changing a shape:

    python3 scripts/draw_shell_images.py
"""

import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "resources", "image")

ACCENT = (255, 90, 50)
GREY = (204, 204, 204)


# ------------------------------------------------------------------ canvas

class Canvas:
    def __init__(self, width, height):
        self.w, self.h = width, height
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(width * height)]  # premultiplied

    def paint(self, sdf, colour, alpha=1.0):
        """Lays `colour` over every pixel inside `sdf` (distance in pixels)."""
        r, g, b = (c / 255.0 for c in colour)
        for y in range(self.h):
            for x in range(self.w):
                d = sdf(x + 0.5, y + 0.5)
                cover = min(1.0, max(0.0, 0.5 - d)) * alpha
                if cover <= 0.0:
                    continue
                p = self.px[y * self.w + x]
                keep = 1.0 - cover
                p[0] = r * cover + p[0] * keep
                p[1] = g * cover + p[1] * keep
                p[2] = b * cover + p[2] * keep
                p[3] = cover + p[3] * keep

    def gradient(self, top, bottom, colour):
        """Fills the canvas with `colour`, its opacity going from `top` to `bottom`."""
        for y in range(self.h):
            a = top + (bottom - top) * (y / max(1, self.h - 1))
            for x in range(self.w):
                self.px[y * self.w + x] = [c / 255.0 * a for c in colour] + [a]

    def save(self, name):
        raw = bytearray()
        for y in range(self.h):
            raw.append(0)
            for x in range(self.w):
                r, g, b, a = self.px[y * self.w + x]
                if a > 0:
                    r, g, b = r / a, g / a, b / a
                raw += bytes(int(round(min(1.0, max(0.0, v)) * 255)) for v in (r, g, b, a))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        png = b"\x89PNG\r\n\x1a\n"
        png += chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
        png += chunk(b"IEND", b"")
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(png)


# ------------------------------------------------------------------ shapes

def rounded_rect(x0, y0, x1, y1, radius):
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - radius, (y1 - y0) / 2 - radius

    def sdf(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return outside + min(max(qx, qy), 0.0) - radius
    return sdf


def outline(shape, width):
    return lambda x, y: abs(shape(x, y)) - width / 2


def circle(cx, cy, radius):
    return lambda x, y: math.hypot(x - cx, y - cy) - radius


def segment(ax, ay, bx, by, width):
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy or 1e-9

    def sdf(x, y):
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length2))
        return math.hypot(x - ax - t * dx, y - ay - t * dy) - width / 2
    return sdf


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def polyline(points, width):
    return union(*(segment(*points[i], *points[i + 1], width) for i in range(len(points) - 1)))


def cut_below(shape, limit):
    """The part of `shape` above the line y = limit."""
    return lambda x, y: max(shape(x, y), y - limit)


# ------------------------------------------------------------------ logo

def q_mark(cx, cy, size):
    """The program's mark: a ring with a tail, a stylised Q."""
    r, w = size * 0.30, size * 0.10
    ring = outline(circle(cx, cy, r), w)
    tail = segment(cx + r * 0.45, cy + r * 0.45, cx + r * 1.15, cy + r * 1.15, w)
    return union(ring, tail)


# Chamfered stroke letters on a box 0.7 wide and 1 high (y grows downwards).
LETTERS = {
    "K": [[(0, 0), (0, 1)], [(0.65, 0), (0, 0.55)], [(0.22, 0.38), (0.7, 1)]],
    "E": [[(0.6, 0), (0, 0), (0, 1), (0.6, 1)], [(0, 0.5), (0.5, 0.5)]],
    "S": [[(0.65, 0), (0.1, 0), (0, 0.1), (0, 0.4), (0.1, 0.5), (0.55, 0.5),
           (0.65, 0.6), (0.65, 0.9), (0.55, 1), (0, 1)]],
    "T": [[(0, 0), (0.7, 0)], [(0.35, 0), (0.35, 1)]],
    "R": [[(0, 1), (0, 0), (0.55, 0), (0.65, 0.1), (0.65, 0.4), (0.55, 0.5), (0, 0.5)],
          [(0.35, 0.5), (0.65, 1)]],
    "O": [[(0.1, 0), (0.6, 0), (0.7, 0.1), (0.7, 0.9), (0.6, 1), (0.1, 1), (0, 0.9), (0, 0.1), (0.1, 0)]],
    "Q": [[(0.1, 0), (0.6, 0), (0.7, 0.1), (0.7, 0.9), (0.6, 1), (0.1, 1), (0, 0.9), (0, 0.1), (0.1, 0)],
          [(0.45, 0.72), (0.75, 1.02)]],
    "U": [[(0, 0), (0, 0.9), (0.1, 1), (0.6, 1), (0.7, 0.9), (0.7, 0)]],
}


def word(text, x, y, height, width):
    shapes = []
    for ch in text:
        if ch != " ":
            for stroke in LETTERS[ch]:
                shapes.append(polyline([(x + px * height, y + py * height) for px, py in stroke], width))
        x += height * (0.7 + 0.35)
    return union(*shapes), x


def draw_logos():
    c = Canvas(64, 64)
    c.paint(rounded_rect(2, 2, 62, 62, 14), (26, 26, 26))
    c.paint(q_mark(30, 30, 60), ACCENT)
    c.save("logo.png")

    c = Canvas(139, 138)
    c.paint(q_mark(66, 66, 132), ACCENT)
    c.save("logo3.png")

    c = Canvas(320, 38)
    height, stroke = 26, 3.6
    first, x = word("KESTRO", 4, 6, height, stroke)
    c.paint(first, ACCENT)
    second, _ = word("QUOR", x + height * 0.35, 6, height, stroke)
    c.paint(second, GREY)
    c.save("icon_logo.png")


# ------------------------------------------------------------------ frame

def draw_frame():
    c = Canvas(64, 39)
    c.gradient(0.9, 0.0, (15, 15, 15))
    c.save("tab_bg1.png")

    c = Canvas(64, 39)
    c.gradient(0.45, 0.9, (15, 15, 15))
    c.paint(lambda x, y: 38 - y, ACCENT, 0.6)
    c.save("tab_bg2.png")

    c = Canvas(124, 63)
    c.paint(outline(rounded_rect(1, 1, 123, 62, 5), 2), ACCENT)
    c.save("tab_button.png")

    c = Canvas(35, 411)
    c.paint(lambda x, y: -1.0, (26, 26, 26))
    c.paint(lambda x, y: min(x, 35 - x) - 1, (48, 48, 48))
    c.save("about_bg.png")

    c = Canvas(8, 14)
    c.paint(segment(4, 1, 4, 13, 1), GREY, 0.6)
    c.save("icon_email.png")


def draw_title_icons():
    w = 2.5

    def icon(name, shape, colour=GREY):
        c = Canvas(32, 32)
        c.paint(shape, colour)
        c.save(name)

    icon("icon_min.png", segment(8, 16, 24, 16, w))
    icon("icon_max1.png", outline(rounded_rect(8, 8, 24, 24, 1), w))
    icon("icon_max2.png", union(outline(rounded_rect(7, 12, 20, 25, 1), w),
                                polyline([(12, 12), (12, 7), (25, 7), (25, 20), (20, 20)], w)))
    icon("icon_close.png", union(segment(9, 9, 23, 23, w), segment(23, 9, 9, 23, w)))
    icon("icon_more.png", union(segment(8, 10, 24, 10, w), segment(8, 16, 24, 16, w), segment(8, 22, 24, 22, w)))
    person = union(outline(circle(16, 11, 5), w), cut_below(outline(circle(16, 31, 11), w), 27))
    icon("icon_login_out.png", person)
    icon("icon_login_in.png", person, ACCENT)


# ------------------------------------------------------------------ busy box

def draw_busy():
    c = Canvas(240, 260)
    c.paint(rounded_rect(0, 0, 240, 260, 14), (127, 127, 127), 0.3)
    c.save("loading_bg1.png")

    c = Canvas(228, 246)
    c.paint(rounded_rect(0, 0, 228, 246, 12), (25, 25, 25), 0.5)
    c.save("loading_bg2.png")

    c = Canvas(16, 16)
    c.paint(circle(8, 8, 6.5), ACCENT, 0.5)
    c.save("loading_image1.png")

    c = Canvas(15, 16)
    c.paint(circle(7.5, 8, 6.5), ACCENT)
    c.save("loading_image2.png")


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    draw_logos()
    draw_frame()
    draw_title_icons()
    draw_busy()
