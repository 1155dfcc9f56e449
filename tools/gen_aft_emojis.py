#!/usr/bin/env python3
"""Draws the ad-free banner's faces into content/ui/aft/emoji_N.png: 0 beams (a full bar) and
each next one is glummer, down to 4 (the time nearly gone). Pure Python; run it again after
changing a face."""

import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(__file__), "..", "content", "ui", "aft")
SIZE = 128
SS = 3  # samples per pixel side

FACE = (255, 213, 74)
RIM = (233, 164, 0)
INK = (74, 46, 20)
TONGUE = (255, 111, 111)
BLUSH = (255, 150, 120)

# (mouth curvature: + smiles, - frowns; open mouth; brows tilt; blush)
MOODS = [(1.0, True, 0.0, True), (0.6, False, 0.0, True), (0.0, False, 0.0, False),
         (-0.35, False, 0.35, False), (-0.8, False, 0.6, False)]


def png(path, rgba, w, h):
    raw = b"".join(b"\x00" + bytes(rgba[y * w * 4:(y + 1) * w * 4]) for y in range(h))

    def chunk(kind, data):
        c = kind + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def sample(x, y, mood):
    """Colour (r, g, b, a) at a point of the unit face (-1..1, y up)."""
    curve, open_mouth, brow, blush = mood
    r = math.hypot(x, y)
    if r > 0.97:
        return (0, 0, 0, 0)
    col = RIM if r > 0.89 else FACE
    if blush and math.hypot(abs(x) - 0.52, y + 0.12) < 0.13:
        col = BLUSH
    # Eyes: tall ovals; a beaming face squints them into arcs.
    for ex in (-0.32, 0.32):
        dx, dy = x - ex, y - 0.22
        if open_mouth:
            if abs(math.hypot(dx, dy + 0.08) - 0.14) < 0.04 and dy > -0.02:
                col = INK
        elif (dx / 0.09) ** 2 + (dy / 0.15) ** 2 < 1:
            col = INK
        # Brows lift at the inner end as the face worries.
        if brow > 0:
            t = dx if ex > 0 else -dx
            by = 0.47 - brow * 0.18 * (t / 0.18)
            if abs(t) < 0.18 and abs(dy + 0.22 - by) < 0.035:
                col = INK
    # Mouth: a parabola y = base + curve * k * x^2, drawn as a thick line or filled open.
    base = -0.38 + 0.12 * curve
    my = base + curve * 0.9 * (x * x - 0.2)
    if abs(x) < 0.42:
        if open_mouth:
            top = -0.2
            if my < y < top:
                col = TONGUE if y < my + 0.1 else INK
        elif abs(y - my) < 0.045:
            col = INK
    return col + (255,)


def draw(mood):
    n = SIZE * SS
    px = []
    for j in range(SIZE):
        for i in range(SIZE):
            acc = [0, 0, 0, 0]
            for sj in range(SS):
                for si in range(SS):
                    x = ((i * SS + si + 0.5) / n) * 2 - 1
                    y = 1 - ((j * SS + sj + 0.5) / n) * 2
                    c = sample(x, y, mood)
                    a = c[3]
                    acc[0] += c[0] * a
                    acc[1] += c[1] * a
                    acc[2] += c[2] * a
                    acc[3] += a
            a = acc[3]
            if a == 0:
                px += [0, 0, 0, 0]
            else:
                px += [round(acc[0] / a), round(acc[1] / a), round(acc[2] / a),
                       round(a / (SS * SS))]
    return px


def main():
    os.makedirs(OUT, exist_ok=True)
    for n, mood in enumerate(MOODS):
        png(os.path.join(OUT, f"emoji_{n}.png"), draw(mood), SIZE, SIZE)


if __name__ == "__main__":
    main()
