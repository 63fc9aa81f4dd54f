#!/usr/bin/env python3
"""Makes the program's icons dist/icons/hicolor/<N>x<N>/apps/islepavers.png.

The game draws them itself: a seeded autoplay run in a window under Xvfb saves a
screenshot (--screenshot), and the square around the player's racer is cut out and
scaled down to each size by averaging the pixels each icon pixel covers.
Standard library only (PNG read and write with zlib).

Usage: tools/make_icons.py [program]   (default: build/src/app/islepavers)
"""
import os
import struct
import subprocess
import sys
import tempfile
import zlib

SIZES = [48, 64, 128, 256]
SEED, FRAMES = 7, 600
CROP = (340, 860, 400)  # left, top, side in pixels of the 1080x1920 screenshot


def read_png(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path + ": not a PNG"
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour in (2, 6) and interlace == 0, path + ": expected 8-bit RGB(A)"
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        prev = line
    return rows


def write_png(path, rows):
    height, width = len(rows), len(rows[0])
    raw = b"".join(b"\x00" + bytes(v for px in row for v in px) for row in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def scale(rows, left, top, side, size):
    """Area average: each icon pixel is the mean of the screenshot pixels it covers."""
    out = []
    for y in range(size):
        y0, y1 = top + y * side // size, top + (y + 1) * side // size
        line = []
        for x in range(size):
            x0, x1 = left + x * side // size, left + (x + 1) * side // size
            px = [rows[yy][xx] for yy in range(y0, y1) for xx in range(x0, x1)]
            line.append(tuple(round(sum(p[c] for p in px) / len(px)) for c in range(3)))
        out.append(line)
    return out


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    program = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build", "src", "app", "islepavers")
    with tempfile.TemporaryDirectory() as tmp:
        shot = os.path.join(tmp, "shot.png")
        subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 1200x2000x24", program, "--seed", str(SEED),
                        "--autoplay", "--frames", str(FRAMES), "--window", "1080x1920", "--screenshot", shot,
                        "--data-dir", os.path.join(tmp, "data")],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        rows = read_png(shot)
    left, top, side = CROP
    for size in SIZES:
        path = os.path.join(root, "dist", "icons", "hicolor", "%dx%d" % (size, size), "apps", "islepavers.png")
        write_png(path, scale(rows, left, top, side, size))
        print(path)


if __name__ == "__main__":
    main()
