#!/usr/bin/env python3
"""Paints the screens' pictures into assets/sprites/ (one PNG per sprite name):

  ui/chapter1.png ... ui/chapter4.png   the result screen's theme pictures: island,
                                        beach, glacier, volcano (the four themes in turn)
  ui/lock.png                           the padlock over store items not owned

Each picture is a small flat-shaded scene painted with polygons, circles and
gradients, twice as large and averaged down for smooth edges. Deterministic and
standard library only (the PNG writer uses zlib): the same script gives the same
bytes, so the output is committed and a test checks it.

  python3 tools/make_pictures.py            # writes the files
  python3 tools/make_pictures.py --check    # exits 1 when a file differs
  python3 tools/make_pictures.py DIR        # writes the files into DIR instead
"""
import math
import os
import struct
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT_DIR = os.path.join(ROOT, "assets", "sprites", "ui")
SS = 2  # supersampling per axis


class Canvas:
    """Premultiplied RGBA floats, painted at SS times the final size."""

    def __init__(self, w, h, fill=(0, 0, 0, 0)):
        self.w, self.h = w * SS, h * SS
        self.out_w, self.out_h = w, h
        r, g, b, a = fill
        self.px = [r * a, g * a, b * a, a] * (self.w * self.h)

    def blend(self, i, col, cover=1.0):
        r, g, b, a = col
        a *= cover
        if a <= 0:
            return
        px = self.px
        k = 1 - a
        px[i] = r * a + px[i] * k
        px[i + 1] = g * a + px[i + 1] * k
        px[i + 2] = b * a + px[i + 2] * k
        px[i + 3] = a + px[i + 3] * k

    def span(self, y, x0, x1, col):
        """Fills row y between x0 and x1 (canvas pixels, floats)."""
        a = max(0, int(math.floor(x0 + 0.5)))
        b = min(self.w, int(math.floor(x1 + 0.5)))
        if b <= a:
            return
        base = y * self.w * 4
        r, g, bl, al = col
        if al >= 1:
            self.px[base + a * 4:base + b * 4] = [r, g, bl, 1.0] * (b - a)
            return
        for x in range(a, b):
            self.blend(base + x * 4, col)

    # Shapes take coordinates in final pixels (0..w, 0..h, y down).
    def polygon(self, pts, col):
        pts = [(x * SS, y * SS) for x, y in pts]
        ys = [p[1] for p in pts]
        y0 = max(0, int(math.floor(min(ys))))
        y1 = min(self.h, int(math.ceil(max(ys))) + 1)
        n = len(pts)
        for y in range(y0, y1):
            cy = y + 0.5
            xs = []
            for i in range(n):
                (ax, ay), (bx, by) = pts[i], pts[(i + 1) % n]
                if (ay <= cy < by) or (by <= cy < ay):
                    xs.append(ax + (cy - ay) * (bx - ax) / (by - ay))
            xs.sort()
            for i in range(0, len(xs) - 1, 2):
                self.span(y, xs[i], xs[i + 1], col)

    def ellipse(self, cx, cy, rx, ry, col, a0=0.0, a1=2 * math.pi, steps=48):
        pts = [(cx + rx * math.cos(a0 + (a1 - a0) * i / steps), cy + ry * math.sin(a0 + (a1 - a0) * i / steps))
               for i in range(steps + 1)]
        if a1 - a0 < 2 * math.pi - 1e-6:
            pts.append((cx, cy))
        self.polygon(pts, col)

    def circle(self, cx, cy, r, col):
        self.ellipse(cx, cy, r, r, col)

    def rect(self, x0, y0, x1, y1, col):
        self.polygon([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], col)

    def round_rect(self, x0, y0, x1, y1, r, col):
        pts = []
        for cx, cy, a in ((x1 - r, y0 + r, -90), (x1 - r, y1 - r, 0), (x0 + r, y1 - r, 90), (x0 + r, y0 + r, 180)):
            for i in range(9):
                t = math.radians(a + 90 * i / 8)
                pts.append((cx + r * math.cos(t), cy + r * math.sin(t)))
        self.polygon(pts, col)

    def vgradient(self, y0, y1, top, bottom):
        """Opaque rows from y0 to y1 (final pixels) blending top into bottom."""
        a, b = int(y0 * SS), min(self.h, int(y1 * SS))
        for y in range(max(0, a), b):
            t = (y - a) / max(1, b - a - 1)
            col = tuple(top[i] + (bottom[i] - top[i]) * t for i in range(3)) + (1,)
            self.span(y, 0, self.w, col)

    def png(self):
        w, h = self.out_w, self.out_h
        n = SS * SS
        rows = []
        stride = self.w * 4
        for y in range(h):
            sub = [self.px[(y * SS + dy) * stride:(y * SS + dy + 1) * stride] for dy in range(SS)]
            # Sum of the SS x SS sub-pixels of each output pixel, channel by channel.
            sums = []
            for c in range(4):
                parts = [row[c + dx * 4::SS * 4] for row in sub for dx in range(SS)]
                sums.append([sum(v) / n for v in zip(*parts)])
            row = bytearray([0])
            for r, g, b, a in zip(*sums):
                if a > 1e-6:
                    row += bytes((int(round(min(1.0, r / a) * 255)), int(round(min(1.0, g / a) * 255)),
                                  int(round(min(1.0, b / a) * 255)), int(round(min(1.0, a) * 255))))
                else:
                    row += b"\0\0\0\0"
            rows.append(bytes(row))
        raw = b"".join(rows)

        def chunk(kind, data):
            c = struct.pack(">I", len(data)) + kind + data
            return c + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)

        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


class Lcg:
    """A small fixed random sequence (the same on every Python)."""

    def __init__(self, seed):
        self.s = seed

    def next(self):
        self.s = (self.s * 1103515245 + 12345) % (1 << 31)
        return self.s / (1 << 31)


W, H = 480, 336  # the result screen shows them at 300 x 210


def shade(col, k):
    return tuple(min(1.0, c * k) for c in col[:3]) + (col[3] if len(col) > 3 else 1,)


def cloud(cv, x, y, s, col=(1, 1, 1, 0.92)):
    for dx, dy, r in ((0, 0, 1.0), (-1.1, 0.35, 0.72), (1.15, 0.3, 0.8), (0.5, -0.45, 0.75), (-0.5, -0.3, 0.6)):
        cv.circle(x + dx * s, y + dy * s, r * s, col)


def sea_waves(cv, y0, y1, col, rnd, count=22):
    for _ in range(count):
        x = rnd.next() * W
        y = y0 + (y1 - y0) * rnd.next() ** 0.7
        w = 14 + 30 * (y - y0) / (y1 - y0)
        cv.polygon([(x - w, y), (x, y - 2.2), (x + w, y), (x, y + 1.4)], col)


def brick_row(cv, x0, y0, x1, y1, col, n=7):
    """A paved path of bricks running from (x0, y0) to (x1, y1), growing towards the viewer."""
    for i in range(n):
        t0, t1 = i / n, (i + 0.82) / n
        ax, ay = x0 + (x1 - x0) * t0, y0 + (y1 - y0) * t0
        bx, by = x0 + (x1 - x0) * t1, y0 + (y1 - y0) * t1
        wa, wb = 8 + 22 * t0, 8 + 22 * t1
        cv.polygon([(ax - wa, ay), (ax + wa, ay), (bx + wb, by), (bx - wb, by)], col)
        cv.polygon([(bx - wb, by), (bx + wb, by), (bx + wb, by + 3 + 4 * t1), (bx - wb, by + 3 + 4 * t1)],
                   shade(col, 0.7))


def island_picture():
    cv = Canvas(W, H)
    rnd = Lcg(11)
    cv.vgradient(0, 170, (0.42, 0.72, 0.98), (0.78, 0.92, 1.0))
    cv.vgradient(170, H, (0.18, 0.62, 0.82), (0.05, 0.36, 0.66))
    cv.circle(390, 62, 30, (1, 0.93, 0.55, 1))
    cv.circle(390, 62, 42, (1, 0.93, 0.55, 0.25))
    cloud(cv, 110, 60, 22)
    cloud(cv, 300, 95, 14)
    sea_waves(cv, 178, H, (1, 1, 1, 0.35), rnd)
    # The island: a sand rim under a green hill.
    cv.ellipse(255, 206, 150, 34, (0.95, 0.86, 0.6, 1))
    cv.ellipse(250, 198, 128, 26, (0.42, 0.75, 0.33, 1))
    cv.ellipse(215, 196, 78, 58, (0.36, 0.68, 0.3, 1), math.pi, 2 * math.pi)
    cv.ellipse(300, 196, 60, 40, (0.3, 0.6, 0.26, 1), math.pi, 2 * math.pi)
    # A palm.
    cv.polygon([(318, 192), (326, 192), (346, 98), (340, 96)], (0.55, 0.36, 0.2, 1))
    for a in (-160, -120, -60, -20, 20):
        t = math.radians(a)
        tip = (343 + 58 * math.cos(t), 96 + 36 * math.sin(t) + 18)
        side = (343 + 28 * math.cos(t - 0.5), 96 + 18 * math.sin(t - 0.5))
        cv.polygon([(343, 96), side, tip, (343 + 28 * math.cos(t + 0.5), 96 + 18 * math.sin(t + 0.5))],
                   (0.2, 0.62, 0.25, 1))
    # A brick path paved across the water to the island.
    brick_row(cv, 205, 222, 120, H - 6, (0.85, 0.33, 0.2, 1))
    return cv


def beach_picture():
    cv = Canvas(W, H)
    rnd = Lcg(23)
    cv.vgradient(0, 150, (0.98, 0.76, 0.46), (1.0, 0.92, 0.72))
    cv.circle(120, 118, 44, (1, 0.98, 0.8, 1))
    cv.vgradient(150, 236, (0.16, 0.64, 0.8), (0.3, 0.78, 0.84))
    sea_waves(cv, 156, 232, (1, 1, 1, 0.4), rnd, 16)
    cloud(cv, 350, 56, 18, (1, 1, 1, 0.85))
    # The sand and the foam where it meets the sea.
    sand = [(0, 250)] + [(x, 236 + 10 * math.sin(x / 60.0)) for x in range(0, W + 1, 20)] + [(W, H), (0, H)]
    cv.polygon([(x, y - 6) for x, y in sand[1:-2]] + [(W, H), (0, H)], (1, 1, 1, 0.85))
    cv.polygon(sand, (0.95, 0.82, 0.55, 1))
    for _ in range(40):
        x, y = rnd.next() * W, 250 + rnd.next() * (H - 250)
        cv.circle(x, y, 1.6, (0.8, 0.66, 0.42, 1))
    # A striped umbrella and its shadow.
    cv.ellipse(330, 300, 70, 12, (0.78, 0.64, 0.4, 1))
    cv.polygon([(318, 182), (324, 182), (328, 302), (322, 302)], (0.95, 0.95, 0.95, 1))
    for k in range(6):
        a0, a1 = math.pi + k * math.pi / 6, math.pi + (k + 1) * math.pi / 6
        cv.ellipse(322, 186, 88, 50, (0.92, 0.26, 0.22, 1) if k % 2 == 0 else (1, 1, 1, 1), a0, a1, 12)
    # A starfish.
    pts = []
    for i in range(10):
        r = 17 if i % 2 == 0 else 7
        t = math.radians(-90 + 36 * i)
        pts.append((120 + r * math.cos(t), 292 + r * math.sin(t)))
    cv.polygon(pts, (1, 0.5, 0.3, 1))
    brick_row(cv, 190, 244, 150, H - 4, (0.95, 0.75, 0.2, 1), 5)
    return cv


def glacier_picture():
    cv = Canvas(W, H)
    rnd = Lcg(37)
    cv.vgradient(0, 160, (0.62, 0.8, 0.95), (0.9, 0.96, 1.0))
    # Snowy mountains far away.
    cv.polygon([(0, 160), (70, 84), (130, 130), (200, 60), (280, 140), (340, 92), (420, 150), (W, 120), (W, 160)],
               (0.78, 0.86, 0.95, 1))
    for (x, y, w) in ((70, 84, 22), (200, 60, 30), (340, 92, 24)):
        cv.polygon([(x - w, y + w * 1.1), (x, y), (x + w, y + w * 1.1), (x, y + w * 0.7)], (1, 1, 1, 1))
    cv.vgradient(160, H, (0.2, 0.45, 0.7), (0.08, 0.24, 0.48))
    sea_waves(cv, 166, H, (0.85, 0.95, 1, 0.3), rnd, 18)
    # Icebergs: a lit face and a shaded one each.
    for x, y, w, h in ((120, 232, 90, 92), (330, 212, 66, 64), (250, 290, 46, 36)):
        top = (x + w * 0.15, y - h)
        cv.polygon([(x - w, y), (x - w * 0.5, y - h * 0.55), top, (x + w * 0.15, y)], (0.96, 0.99, 1, 1))
        cv.polygon([top, (x + w * 0.7, y - h * 0.45), (x + w, y), (x + w * 0.15, y)], (0.66, 0.84, 0.96, 1))
        cv.polygon([(x - w * 1.05, y), (x + w * 1.05, y), (x + w * 0.8, y + 8), (x - w * 0.8, y + 8)],
                   (0.5, 0.75, 0.92, 0.6))
    for _ in range(9):
        x, y = rnd.next() * W, 200 + rnd.next() * (H - 210)
        s = 5 + 7 * rnd.next()
        cv.polygon([(x - s, y), (x - s * 0.4, y - s * 0.6), (x + s, y - s * 0.3), (x + s * 0.8, y)],
                   (0.92, 0.97, 1, 1))
    brick_row(cv, 220, 244, 200, H - 4, (0.25, 0.55, 0.9, 1), 5)
    return cv


def volcano_picture():
    cv = Canvas(W, H)
    rnd = Lcg(53)
    cv.vgradient(0, 240, (0.32, 0.16, 0.24), (0.98, 0.52, 0.24))
    for _ in range(30):
        cv.circle(rnd.next() * W, rnd.next() * 80, 1.2, (1, 0.9, 0.8, 0.7))
    # Smoke rising from the crater.
    for i, (dx, dy, r) in enumerate(((0, 0, 26), (-18, -30, 30), (14, -62, 34), (-6, -98, 40))):
        cv.circle(240 + dx, 62 + dy, r, (0.3, 0.27, 0.3, 0.8 - 0.12 * i))
    # The cone, its lit side, the glowing crater and lava running down.
    cv.polygon([(40, 236), (205, 70), (275, 70), (440, 236)], (0.26, 0.2, 0.22, 1))
    cv.polygon([(240, 70), (275, 70), (440, 236), (330, 236)], (0.36, 0.27, 0.27, 1))
    cv.ellipse(240, 72, 36, 8, (1, 0.55, 0.12, 1))
    for path in (((230, 74), (222, 120), (236, 160), (214, 236)), ((252, 74), (268, 130), (292, 180), (300, 236))):
        pts = list(path)
        left = [(x - 6 - 4 * i, y) for i, (x, y) in enumerate(pts)]
        right = [(x + 6 + 4 * i, y) for i, (x, y) in enumerate(pts)]
        cv.polygon(left + right[::-1], (1, 0.42, 0.1, 1))
        cv.polygon([(x - 2, y) for x, y in pts] + [(x + 2 + 2 * i, y) for i, (x, y) in enumerate(pts)][::-1],
                   (1, 0.85, 0.3, 1))
    cv.vgradient(236, H, (0.4, 0.14, 0.1), (0.18, 0.06, 0.08))
    for _ in range(18):
        x, y = rnd.next() * W, 240 + rnd.next() * (H - 244)
        cv.ellipse(x, y, 10 + 16 * rnd.next(), 2, (1, 0.5, 0.15, 0.5))
    brick_row(cv, 250, 240, 300, H - 4, (0.55, 0.55, 0.6, 1), 5)
    return cv


def lock_picture():
    cv = Canvas(128, 128)
    dark = (0.12, 0.1, 0.08, 0.9)
    gold = (1, 0.84, 0.28, 1)
    # Shackle: a thick arch, an outline under it.
    for r_out, r_in, col in ((38, 20, dark), (34, 24, (0.85, 0.87, 0.92, 1))):
        pts = [(64 + r_out * math.cos(math.pi + math.pi * i / 24), 58 + r_out * math.sin(math.pi + math.pi * i / 24))
               for i in range(25)]
        pts += [(64 + r_out, 70), (64 + r_in, 70)]
        pts += [(64 + r_in * math.cos(2 * math.pi - math.pi * i / 24), 58 + r_in * math.sin(2 * math.pi - math.pi * i / 24))
                for i in range(25)]
        pts += [(64 - r_in, 70), (64 - r_out, 70)]
        cv.polygon(pts, col)
    cv.round_rect(18, 56, 110, 122, 14, dark)
    cv.round_rect(22, 60, 106, 118, 11, gold)
    cv.round_rect(22, 60, 106, 76, 8, (1, 0.93, 0.6, 1))
    cv.circle(64, 86, 9, (0.35, 0.24, 0.08, 1))
    cv.polygon([(59, 88), (69, 88), (72, 106), (56, 106)], (0.35, 0.24, 0.08, 1))
    return cv


def outputs():
    return {
        os.path.join(OUT_DIR, "chapter1.png"): island_picture,
        os.path.join(OUT_DIR, "chapter2.png"): beach_picture,
        os.path.join(OUT_DIR, "chapter3.png"): glacier_picture,
        os.path.join(OUT_DIR, "chapter4.png"): volcano_picture,
        os.path.join(OUT_DIR, "lock.png"): lock_picture,
    }


def main(argv):
    check = "--check" in argv
    folders = [a for a in argv if not a.startswith("--")]
    differ = False
    for path, paint in outputs().items():
        if folders:  # into another folder (the tests compare it with the committed files)
            path = os.path.join(folders[0], os.path.basename(path))
        data = paint().png()
        if check:
            try:
                with open(path, "rb") as f:
                    same = f.read() == data
            except OSError:
                same = False
            if not same:
                print(f"differs: {os.path.relpath(path, ROOT)}")
                differ = True
        else:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
            print(f"wrote {os.path.relpath(path, ROOT)}")
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
