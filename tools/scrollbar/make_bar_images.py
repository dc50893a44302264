#!/usr/bin/env python3
"""Draws the two scroll-bar images and prints them as base64 for engine/ui/ScrollViewBarImages.cpp.

Cap: 12 x 6 palette PNG, white, alpha = an anti-aliased half disc (rounded top, full bottom row).
Body: 12 x 1 opaque white PNG.
"""
import base64
import struct
import zlib


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(width, height, color_type, rows, extra=b""):
    raw = b"".join(b"\x00" + row for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, color_type, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + extra +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def cap():
    width, height, radius, samples = 12, 6, 6.0, 8
    alphas = []
    for row in range(height):  # top row first
        y0 = height - 1 - row  # rows counted from the flat lower edge
        line = []
        for x in range(width):
            inside = 0
            for sy in range(samples):
                for sx in range(samples):
                    px = x + (sx + 0.5) / samples - radius
                    py = y0 + (sy + 0.5) / samples
                    if px * px + py * py <= radius * radius:
                        inside += 1
            line.append(round(255 * inside / (samples * samples)))
        alphas.append(line)
    levels = sorted({a for line in alphas for a in line})
    index = {a: i for i, a in enumerate(levels)}
    palette = b"".join(b"\xff\xff\xff" for _ in levels)
    trns = bytes(levels)
    rows = [bytes(index[a] for a in line) for line in alphas]
    return png(width, height, 3, rows, chunk(b"PLTE", palette) + chunk(b"tRNS", trns))


def body():
    return png(12, 1, 2, [b"\xff" * 36])


if __name__ == "__main__":
    print("cap:", base64.b64encode(cap()).decode())
    print("body:", base64.b64encode(body()).decode())
