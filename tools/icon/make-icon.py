#!/usr/bin/env python3
"""Draws the program's icon in the 16 standard colours, at any size.

The picture is designed on a 32 x 32 grid and drawn afresh at each size: the
ball is computed from its circles at the pixels of that size, and the page,
its lines and the clip are placed on that size's pixels with strokes of whole
pixels.

    make-icon.py              write the committed files (run from the repository's root)
    make-icon.py --check DIR  compare the files under DIR with a fresh drawing

The files are app/resources/pellox-icon.bmp (32 x 32, 4 bits per pixel, black
around the ball; embedded in the program as MAINICON) and
app/resources/icons/pellox-N.png for each size N of SIZES (transparent around
the ball; installed into the desktop's icon theme).
"""
import math
import os
import struct
import sys
import zlib

PALETTE = [  # (r, g, b) of the 16 standard colours, in their usual order
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
    (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
    (255, 0, 255), (0, 255, 255), (255, 255, 255)]
BLACK, MAROON, OLIVE, SILVER, GRAY, RED, YELLOW, WHITE = 0, 1, 3, 7, 8, 9, 11, 15
CLEAR = None  # outside the ball
GRID = 32
SIZES = (32, 48, 64, 128, 256)
BMP_PATH = 'app/resources/pellox-icon.bmp'


def png_path(size):
    return 'app/resources/icons/pellox-%d.png' % size


def draw(size):
    """A lit orange-ish ball (yellow, red and maroon bands) holding a white clip page."""
    k = size / GRID
    px = [[CLEAR] * size for _ in range(size)]

    def grid(i):
        """The pixel of this size where grid column or row i begins."""
        return math.floor(i * k + 0.5)

    def fill(x0, y0, x1, y1, colour):
        """Fills the pixels [x0, x1) x [y0, y1) of this size."""
        for y in range(y0, y1):
            for x in range(x0, x1):
                px[y][x] = colour

    for y in range(size):
        for x in range(size):
            # The pixel's centre on the grid, where cell i's centre is i.
            u, v = (x + 0.5) / k - 0.5, (y + 0.5) / k - 0.5
            d = math.hypot(u - 15.5, v - 15.5)
            if d > 15.5:
                continue
            # Light from the upper left: nearer to (10, 10) is brighter.
            light = math.hypot(u - 10, v - 10)
            px[y][x] = YELLOW if light < 11 else RED if light < 19 else MAROON
            if d > 14.5:
                px[y][x] = MAROON
    # Strokes are one grid cell wide, in whole pixels so that every one has
    # the same width at sizes between the multiples of the grid.
    t = max(1, int(k))
    left, top, right, bottom = grid(10), grid(8), grid(22), grid(25)
    fill(left, top, right, bottom, WHITE)  # the page
    fill(left, top, right, top + t, GRAY)
    fill(left, bottom - t, right, bottom, GRAY)
    fill(left, top, left + t, bottom, GRAY)
    fill(right - t, top, right, bottom, GRAY)
    for y, last in ((12, 19), (15, 17), (18, 19), (21, 16)):  # its lines of text
        fill(grid(12), grid(y), grid(last + 1), grid(y) + t, BLACK)
    clip_left, clip_right = grid(13), grid(19)  # the clip at the top
    fill(clip_left, top - t, clip_right, top, SILVER)
    fill(clip_left, top - 2 * t, clip_left + t, top - t, GRAY)
    fill(clip_right - t, top - 2 * t, clip_right, top - t, GRAY)
    return px


def bmp_bytes(px):
    size = len(px)
    stride = (size // 2 + 3) // 4 * 4
    pixels = b''
    for row in reversed(px):  # bottom row first
        index = [BLACK if c is CLEAR else c for c in row]
        line = bytes((index[x] << 4) | index[x + 1] for x in range(0, size, 2))
        pixels += line + b'\0' * (stride - len(line))
    palette = b''.join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
    offset = 14 + 40 + len(palette)
    header = struct.pack('<2sIHHI', b'BM', offset + len(pixels), 0, 0, offset)
    info = struct.pack('<IiiHHIIiiII', 40, size, size, 1, 4, 0, stride * size, 0, 0, 16, 0)
    return header + info + palette + pixels


def png_rows(px):
    """The PNG's filtered scanlines (filter 0): RGBA, transparent around the ball."""
    return b''.join(b'\x00' + b''.join(b'\0\0\0\0' if c is CLEAR else bytes(PALETTE[c]) + b'\xff' for c in row)
                    for row in px)


def png_bytes(px):
    size = len(px)

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(png_rows(px), 9)) + chunk(b'IEND', b''))


def png_pixels(data):
    """The size and the decompressed scanlines of a PNG written by png_bytes.

    Compared instead of the file's bytes, which depend on zlib's version."""
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise ValueError('not a PNG file')
    pos, size, idat = 8, None, b''
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            size = struct.unpack('>II', body[:8])
            if body[8:10] != b'\x08\x06':
                raise ValueError('not 8-bit RGBA')
        elif kind == b'IDAT':
            idat += body
        pos += 12 + length
    return size, zlib.decompress(idat)


def check(root):
    """Compares the files under root with a fresh drawing; returns the differences."""
    faults = []
    with open(os.path.join(root, BMP_PATH), 'rb') as f:
        if f.read() != bmp_bytes(draw(GRID)):
            faults.append(BMP_PATH)
    for size in SIZES:
        path = png_path(size)
        try:
            with open(os.path.join(root, path), 'rb') as f:
                got = png_pixels(f.read())
        except (OSError, ValueError) as e:
            faults.append('%s (%s)' % (path, e))
            continue
        if got != ((size, size), png_rows(draw(size))):
            faults.append(path)
    return faults


def main(args):
    if args[:1] == ['--check'] and len(args) == 2:
        faults = check(args[1])
        for fault in faults:
            print('differs from a fresh drawing: ' + fault)
        return 1 if faults else 0
    if args:
        print(__doc__)
        return 2
    with open(BMP_PATH, 'wb') as f:
        f.write(bmp_bytes(draw(GRID)))
    os.makedirs(os.path.dirname(png_path(GRID)), exist_ok=True)
    for size in SIZES:
        with open(png_path(size), 'wb') as f:
            f.write(png_bytes(draw(size)))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
