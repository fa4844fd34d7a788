#!/usr/bin/env python3
"""Draws the program's icon: a 32 x 32 picture in the 16 standard colours.

Writes app/resources/pellox-icon.bmp (4 bits per pixel, embedded in the
program) and app/resources/pellox.png (for the desktop entry). Run it from the
repository's root after changing the drawing; both files are committed.
"""
import math
import struct
import zlib

PALETTE = [  # (r, g, b) of the 16 standard colours, in their usual order
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
    (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
    (255, 0, 255), (0, 255, 255), (255, 255, 255)]
BLACK, MAROON, OLIVE, SILVER, GRAY, RED, YELLOW, WHITE = 0, 1, 3, 7, 8, 9, 11, 15
SIZE = 32


def draw():
    """A lit orange-ish ball (yellow, red and maroon bands) holding a white clip page."""
    px = [[BLACK] * SIZE for _ in range(SIZE)]
    cx = cy = 15.5
    for y in range(SIZE):
        for x in range(SIZE):
            d = math.hypot(x - cx, y - cy)
            if d > 15.5:
                continue
            # Light from the upper left: nearer to (10, 10) is brighter.
            light = math.hypot(x - 10, y - 10)
            px[y][x] = YELLOW if light < 11 else RED if light < 19 else MAROON
            if d > 14.5:
                px[y][x] = MAROON
    for y in range(8, 25):  # the page
        for x in range(10, 22):
            px[y][x] = WHITE
    for x in range(10, 22):
        px[8][x] = px[24][x] = GRAY
    for y in range(8, 25):
        px[y][10] = px[y][21] = GRAY
    for y, (a, b) in zip((12, 15, 18, 21), ((12, 19), (12, 17), (12, 19), (12, 16))):
        for x in range(a, b + 1):
            px[y][x] = BLACK
    for x in range(13, 19):  # the clip at the top
        px[7][x] = SILVER
        px[6][x] = GRAY if x in (13, 18) else px[6][x]
    return px


def write_bmp(px, path):
    stride = SIZE // 2
    pixels = b''
    for row in reversed(px):  # bottom row first
        pixels += bytes((row[x] << 4) | row[x + 1] for x in range(0, SIZE, 2))
    palette = b''.join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
    offset = 14 + 40 + len(palette)
    header = struct.pack('<2sIHHI', b'BM', offset + len(pixels), 0, 0, offset)
    info = struct.pack('<IiiHHIIiiII', 40, SIZE, SIZE, 1, 4, 0, stride * SIZE, 0, 0, 16, 0)
    open(path, 'wb').write(header + info + palette + pixels)


def write_png(px, path):
    raw = b''.join(b'\x00' + b''.join(bytes(PALETTE[c]) for c in row) for row in px)

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', SIZE, SIZE, 8, 2, 0, 0, 0)) +
           chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))
    open(path, 'wb').write(png)


if __name__ == '__main__':
    picture = draw()
    write_bmp(picture, 'app/resources/pellox-icon.bmp')
    write_png(picture, 'app/resources/pellox.png')
