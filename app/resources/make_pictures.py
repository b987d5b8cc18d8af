#!/usr/bin/env python3
"""Draws the window's pictures: the background, the two button pictures and the
program icon (PNG files of six sizes and one .ico holding all six).

Standard library only: the shapes are signed distance functions rendered with
anti-aliasing, and the PNG and ICO files are written by hand (zlib + struct).
Run from anywhere; the files land next to this script:

    python3 app/resources/make_pictures.py
"""

import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


# --- files -----------------------------------------------------------------

def png_bytes(width, height, rgba):
    """A PNG (8-bit RGBA, no interlace) of `rgba`, a bytearray of width*height*4."""
    stride = width * 4
    raw = bytearray()
    for y in range(height):
        row = rgba[y * stride:(y + 1) * stride]
        # The Sub filter suits the smooth gradients of these pictures.
        raw.append(1)
        filtered = bytearray(stride)
        for x in range(stride):
            left = row[x - 4] if x >= 4 else 0
            filtered[x] = (row[x] - left) & 0xFF
        raw += filtered

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def dib_bytes(size, rgba):
    """An icon image in the classic form: 32-bit BGRA bottom-up plus the AND mask."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytearray()
    for y in range(size - 1, -1, -1):
        for x in range(size):
            r, g, b, a = rgba[(y * size + x) * 4:(y * size + x) * 4 + 4]
            pixels += bytes((b, g, r, a))
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for y in range(size - 1, -1, -1):
        row = bytearray(mask_stride)
        for x in range(size):
            if rgba[(y * size + x) * 4 + 3] == 0:
                row[x // 8] |= 0x80 >> (x % 8)
        mask += row
    return header + pixels + mask


def ico_bytes(images):
    """An .ico of (size, rgba) images: PNG for 256 pixels, DIB for the others."""
    blobs = [(size, png_bytes(size, size, rgba) if size >= 256 else dib_bytes(size, rgba))
             for size, rgba in images]
    out = bytearray(struct.pack("<HHH", 0, 1, len(blobs)))
    offset = 6 + 16 * len(blobs)
    for size, blob in blobs:
        dim = 0 if size >= 256 else size
        out += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(blob), offset)
        offset += len(blob)
    for _, blob in blobs:
        out += blob
    return bytes(out)


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)
    print("wrote", name, len(data), "bytes")


# --- drawing ---------------------------------------------------------------

def clamp(v, lo=0.0, hi=1.0):
    return lo if v < lo else hi if v > hi else v


def smoothstep(e0, e1, x):
    t = clamp((x - e0) / (e1 - e0))
    return t * t * (3 - 2 * t)


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


class Canvas:
    """Straight (not premultiplied) RGBA in floats, composited with 'over'."""

    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(width * height)]

    def blend(self, x, y, colour, alpha):
        if alpha <= 0.0:
            return
        p = self.px[y * self.width + x]
        out_a = alpha + p[3] * (1.0 - alpha)
        if out_a <= 0.0:
            return
        for i in range(3):
            p[i] = (colour[i] * alpha + p[i] * p[3] * (1.0 - alpha)) / out_a
        p[3] = out_a

    def fill(self, sdf, colour, alpha=1.0, box=None, samples=4):
        """Fills the shape where sdf(x, y) < 0, with supersampled coverage."""
        x0, y0, x1, y1 = box if box else (0, 0, self.width, self.height)
        x0, y0 = max(0, int(x0)), max(0, int(y0))
        x1, y1 = min(self.width, int(math.ceil(x1))), min(self.height, int(math.ceil(y1)))
        step = 1.0 / samples
        offsets = [(i + 0.5) * step for i in range(samples)]
        total = samples * samples
        for y in range(y0, y1):
            for x in range(x0, x1):
                inside = 0
                for oy in offsets:
                    for ox in offsets:
                        if sdf(x + ox, y + oy) < 0.0:
                            inside += 1
                if inside:
                    c = colour(x + 0.5, y + 0.5) if callable(colour) else colour
                    self.blend(x, y, c, alpha * inside / total)

    def to_bytes(self):
        out = bytearray(self.width * self.height * 4)
        for i, (r, g, b, a) in enumerate(self.px):
            out[i * 4:i * 4 + 4] = bytes((int(round(clamp(r, 0, 255))), int(round(clamp(g, 0, 255))),
                                          int(round(clamp(b, 0, 255))), int(round(clamp(a) * 255))))
        return out


def rect(x0, y0, x1, y1):
    return lambda x, y: max(x0 - x, x - x1, y0 - y, y - y1)


def round_rect(x0, y0, x1, y1, r):
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - r, (y1 - y0) / 2 - r

    def sdf(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return outside + min(max(qx, qy), 0.0) - r
    return sdf


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def polygon(points):
    """Signed distance to a simple polygon (negative inside)."""
    n = len(points)

    def sdf(x, y):
        best = float("inf")
        sign = 1.0
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[(i + 1) % n]
            ex, ey = bx - ax, by - ay
            wx, wy = x - ax, y - ay
            t = clamp((wx * ex + wy * ey) / (ex * ex + ey * ey))
            dx, dy = wx - ex * t, wy - ey * t
            best = min(best, dx * dx + dy * dy)
            c1 = ay <= y
            c2 = by > y
            c3 = ex * wy > ey * wx
            if (c1 and c2 and c3) or (not c1 and not c2 and not c3):
                sign = -sign
        return sign * math.sqrt(best)
    return sdf


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def subtract(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def inset(shape, d):
    return lambda x, y: shape(x, y) + d


# --- the background --------------------------------------------------------

def background():
    """1024 x 643, of which the window shows the top-left 718 x 608: a light
    wash with faint contour lines, like a relief map, strongest at the margins
    and faintest where the controls sit, and a map pin in the free top-left."""
    w, h = 1024, 643
    canvas = Canvas(w, h)

    # A smooth relief: a few broad hills and hollows.
    hills = [(120, -40, 260, 1.0), (640, 40, 220, 0.8), (900, 520, 300, 1.1),
             (-40, 600, 240, 0.9), (420, 330, 330, -0.55), (760, 300, 160, 0.35)]

    def relief(x, y):
        v = 0.0
        for hx, hy, r, k in hills:
            v += k * math.exp(-((x - hx) ** 2 + (y - hy) ** 2) / (2 * r * r))
        return v

    field = [[relief(x, y) for x in range(w + 1)] for y in range(h + 1)]
    levels = 14.0  # contour lines per unit of relief

    wash_top = (226, 238, 250)
    wash_bottom = (232, 245, 240)
    line_colour = (120, 160, 200)
    for y in range(h):
        row, below = field[y], field[y + 1]
        for x in range(w):
            # The wash: a pale blue to pale green diagonal, light enough for dark text.
            t = clamp(0.55 * x / w + 0.45 * y / h)
            canvas.blend(x, y, mix(wash_top, wash_bottom, t), 0.42)

            # A deeper band along the top and a softer one along the bottom.
            top = (1.0 - smoothstep(0.0, 86.0, y)) ** 1.6
            if top > 0:
                canvas.blend(x, y, (205, 223, 244), 0.70 * top)
            bottom = smoothstep(540.0, 608.0, y)
            if bottom > 0:
                canvas.blend(x, y, (214, 234, 228), 0.45 * bottom)

            # Contour lines: distance to the nearest level, in pixels, from the
            # value and its gradient; a line about one pixel wide.
            v = row[x] * levels
            gx = (row[x + 1] - row[x]) * levels
            gy = (below[x] - row[x]) * levels
            grad = math.hypot(gx, gy)
            if grad < 1e-6:
                continue
            d = abs(v - round(v)) / grad
            cover = clamp(1.1 - d)
            if cover <= 0:
                continue
            # Faint wherever the window has controls or labels, clearer in the
            # top band and beyond the part of the picture that the window shows.
            inner = (smoothstep(4, 28, x) * (1 - smoothstep(692, 718, x)) *
                     smoothstep(50, 90, y) * (1 - smoothstep(606, 630, y)))
            strength = 0.30 - 0.20 * inner
            if round(v) % 5 == 0:
                strength *= 1.6  # every fifth line a little stronger, as on a map
            canvas.blend(x, y, line_colour, strength * cover)

    # The map pin, top left, where the window has no controls.
    cx, cy, r = 44.0, 30.0, 13.0
    pin = union(circle(cx, cy, r), polygon([(cx - r * 0.78, cy + r * 0.62), (cx + r * 0.78, cy + r * 0.62),
                                            (cx, cy + r * 2.05)]))
    shadow = lambda x, y: math.hypot((x - cx) / 9.0, (y - (cy + r * 2.1)) / 2.6) - 1.0
    canvas.fill(shadow, (90, 110, 140), 0.25, box=(cx - 12, cy + r * 2.1 - 4, cx + 12, cy + r * 2.1 + 4))
    pin_colour = lambda x, y: mix((92, 150, 214), (48, 102, 172), clamp((y - (cy - r)) / (3 * r)))
    canvas.fill(pin, pin_colour, 0.92, box=(cx - r - 1, cy - r - 1, cx + r + 1, cy + r * 2.2))
    canvas.fill(circle(cx, cy, r * 0.42), (255, 255, 255), 0.95, box=(cx - r, cy - r, cx + r, cy + r))
    # A road under the pin, curving off to the right along the top band.
    for i in range(0, 300):
        t = i / 300.0
        px = cx + 6 + t * 300
        py = cy + r * 2.1 + 2 - 10 * math.sin(t * math.pi * 1.3) * (1 - t)
        if px > cx + 12:
            canvas.fill(circle(px, py, 1.1), (120, 160, 200), 0.18 * (1 - t), box=(px - 2, py - 2, px + 2, py + 2))
    return w, h, canvas


# --- the button pictures ---------------------------------------------------

def folder_picture():
    canvas = Canvas(16, 16)
    edge = (168, 118, 30)
    back = union(rect(1, 3, 15, 14), rect(1, 2, 7, 4))
    canvas.fill(back, edge)
    canvas.fill(union(rect(2, 4, 14, 13), rect(2, 3, 6, 5)), (236, 188, 80))
    front = rect(1, 6, 15, 14)
    canvas.fill(front, edge)
    canvas.fill(rect(2, 7, 14, 13), lambda x, y: mix((255, 226, 130), (246, 200, 92), (y - 7) / 6))
    canvas.fill(rect(2, 7, 14, 8), (255, 240, 180), 0.8)
    return canvas


def calendar_picture():
    canvas = Canvas(16, 16)
    canvas.fill(rect(1, 2, 15, 15), (88, 92, 104))
    canvas.fill(rect(2, 6, 14, 14), (255, 255, 255))
    canvas.fill(rect(2, 3, 14, 6), (206, 64, 52))
    for rx in (4, 10):
        canvas.fill(rect(rx, 1, rx + 2, 4), (60, 62, 70))
    for row, y in enumerate((8, 11)):
        for col, x in enumerate((3, 6, 9, 12)):
            colour = (206, 64, 52) if (row, col) == (1, 2) else (150, 156, 170)
            canvas.fill(rect(x, y, x + 2, y + 2), colour)
    return canvas


# --- the program icon ------------------------------------------------------

def icon(size):
    """A folded map on a blue tile with a pin over it."""
    s = size / 256.0
    canvas = Canvas(size, size)
    # The tile's edges on whole pixels keep the small sizes crisp.
    margin = int(8 * s + 0.5)
    tile = round_rect(margin, margin, size - margin, size - margin, 48 * s)
    canvas.fill(tile, lambda x, y: mix((84, 146, 222), (36, 88, 164), y / size), samples=3)
    canvas.fill(subtract(tile, inset(tile, 2.0 * max(s, 0.5))), (255, 255, 255), 0.18, samples=3)

    # The map: three panels, folded, the middle one darker.
    top, bottom = 112 * s, 220 * s
    xs = [40 * s, 98 * s, 158 * s, 216 * s]
    lift = 12 * s
    shades = [(250, 252, 246), (214, 228, 214), (246, 250, 240)]
    for i in range(3):
        x0, x1 = xs[i], xs[i + 1]
        y0a, y0b = (top + lift, top) if i % 2 == 0 else (top, top + lift)
        y1a, y1b = (bottom, bottom - lift) if i % 2 == 0 else (bottom - lift, bottom)
        panel = polygon([(x0, y0a), (x1, y0b), (x1, y1b), (x0, y1a)])
        canvas.fill(panel, shades[i], samples=3, box=(x0 - 1, top - 1, x1 + 1, bottom + 1))
    if size >= 48:
        # Roads on the map.
        road = (226, 120, 72)
        for (ax, ay, bx, by) in ((48, 196, 150, 150), (110, 214, 206, 130)):
            ax, ay, bx, by = ax * s, ay * s, bx * s, by * s
            ex, ey = bx - ax, by - ay
            length = math.hypot(ex, ey)
            nx, ny = -ey / length * 4 * s, ex / length * 4 * s
            canvas.fill(polygon([(ax + nx, ay + ny), (bx + nx, by + ny), (bx - nx, by - ny), (ax - nx, ay - ny)]),
                        road, 0.55, samples=3)

    # The pin.
    cx, cy, r = 128 * s, 92 * s, 46 * s
    pin = union(circle(cx, cy, r), polygon([(cx - r * 0.8, cy + r * 0.6), (cx + r * 0.8, cy + r * 0.6),
                                            (cx, cy + r * 2.15)]))
    canvas.fill(inset(pin, -3 * s), (20, 40, 80), 0.25, samples=3)
    canvas.fill(pin, lambda x, y: mix((255, 120, 84), (214, 62, 40), clamp((y - cy + r) / (3 * r))), samples=3)
    canvas.fill(circle(cx, cy, r * 0.4), (255, 255, 255), samples=3)
    return canvas


def main():
    w, h, bg = background()
    write("background.png", png_bytes(w, h, bg.to_bytes()))
    write("folder.png", png_bytes(16, 16, folder_picture().to_bytes()))
    write("calendar.png", png_bytes(16, 16, calendar_picture().to_bytes()))
    images = []
    for size in (256, 128, 64, 48, 32, 16):
        rgba = icon(size).to_bytes()
        images.append((size, rgba))
        write("icon_%d.png" % size, png_bytes(size, size, rgba))
    write("kladr-pack-gui.ico", ico_bytes(images))


if __name__ == "__main__":
    main()
