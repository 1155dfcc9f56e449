#!/usr/bin/env python3
"""Writes the props' glTF models (content/models/*.glb): the stomping hand, the avalanche's snow
boulders, the sweet rain's treats, the vending machine and its can, the snow world's peaks.

Run from the repository root after changing a shape here; the output is the same byte for byte
on every run. Shapes are built from smooth parametric surfaces (ellipsoids, rounded boxes,
capsules, surfaces of revolution) in the game's own axes (x right, y up, z away from the
camera, metres), each in one flat colour, and written as standard glTF (right-handed, so z is
mirrored on the way out; the game's loader mirrors it back). Each model is drawn in the frame of
the template object that shows it, so the colliders there stay as they were."""

import json
import math
import os
import struct

import sys

# The models folder, or the folder given as the first argument (to compare a fresh run).
OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..",
                                                          "content", "models")


def hex_colour(h):
    h = h.lstrip("#")
    return [int(h[i:i + 2], 16) / 255 for i in (0, 2, 4)] + [1.0]


class Part:
    """Triangles of one colour: a grid of points, each row a ring, joined into quads."""

    def __init__(self, colour):
        self.colour = colour
        self.points = []
        self.triangles = []

    def grid(self, rows, closed=True):
        """rows: lists of points, top row first, each going round one way (x towards z)."""
        base = len(self.points)
        width = len(rows[0])
        for row in rows:
            self.points.extend(row)
        cols = width if closed else width - 1
        for i in range(len(rows) - 1):
            for j in range(cols):
                a = base + i * width + j
                b = base + i * width + (j + 1) % width
                c = base + (i + 1) * width + j
                d = base + (i + 1) * width + (j + 1) % width
                # Front faces wind so that cross(b - a, c - a) points out of the surface.
                self.triangles += [(a, b, c), (b, d, c)]
        return self


def rotate(p, rx=0.0, ry=0.0, rz=0.0):
    """Degrees about x, then y, then z."""
    x, y, z = p
    for axis, deg in (("x", rx), ("y", ry), ("z", rz)):
        if not deg:
            continue
        c, s = math.cos(math.radians(deg)), math.sin(math.radians(deg))
        if axis == "x":
            y, z = y * c - z * s, y * s + z * c
        elif axis == "y":
            x, z = x * c + z * s, -x * s + z * c
        else:
            x, y = x * c - y * s, x * s + y * c
    return (x, y, z)


def place(part, offset=(0, 0, 0), rot=(0, 0, 0)):
    part.points = [tuple(a + b for a, b in zip(rotate(p, *rot), offset)) for p in part.points]
    return part


def lathe(colour, profile, segments=32, offset=(0, 0, 0), rot=(0, 0, 0)):
    """A surface of revolution about y: profile is (radius, y) from the top down."""
    rows = []
    for r, y in profile:
        rows.append([(r * math.cos(2 * math.pi * j / segments), y,
                      r * math.sin(2 * math.pi * j / segments)) for j in range(segments)])
    return place(Part(colour).grid(rows), offset, rot)


def superellipsoid(colour, half, roundness=0.3, segments=28, rings=18, offset=(0, 0, 0),
                   rot=(0, 0, 0)):
    """From an ellipsoid (roundness 1) to a rounded box (roundness near 0), half sizes `half`."""
    e = max(roundness, 0.05)

    def f(w, m):
        return math.copysign(abs(w) ** m, w)

    rows = []
    for i in range(rings + 1):
        v = math.pi * i / rings
        row = []
        for j in range(segments):
            u = 2 * math.pi * j / segments
            row.append((half[0] * f(math.sin(v), e) * f(math.cos(u), e),
                        half[1] * f(math.cos(v), e),
                        half[2] * f(math.sin(v), e) * f(math.sin(u), e)))
        rows.append(row)
    return place(Part(colour).grid(rows), offset, rot)


def ellipsoid(colour, half, offset=(0, 0, 0), rot=(0, 0, 0), segments=24, rings=16):
    return superellipsoid(colour, half, 1.0, segments, rings, offset, rot)


def capsule(colour, a, b, radius, segments=16, rings=8):
    """A capsule from point a to point b."""
    ax = [bb - aa for aa, bb in zip(a, b)]
    length = math.sqrt(sum(c * c for c in ax))
    profile = []
    for i in range(rings + 1):  # top cap, at b
        t = math.pi / 2 * i / rings
        profile.append((radius * math.sin(t), length / 2 + radius * math.cos(t)))
    for i in range(rings + 1):  # bottom cap, at a
        t = math.pi / 2 + math.pi / 2 * i / rings
        profile.append((radius * math.sin(t), -length / 2 + radius * math.cos(t)))
    part = lathe(colour, profile, segments)
    # Turn y onto the axis: pitch about x, then yaw about y.
    dx, dy, dz = (c / length for c in ax)
    pitch = math.degrees(math.acos(max(-1, min(1, dy))))
    yaw = math.degrees(math.atan2(dx, dz))
    mid = tuple((aa + bb) / 2 for aa, bb in zip(a, b))
    return place(part, mid, (pitch, yaw, 0))


def normals(part):
    acc = [[0.0, 0.0, 0.0] for _ in part.points]
    for a, b, c in part.triangles:
        pa, pb, pc = part.points[a], part.points[b], part.points[c]
        u = [pb[k] - pa[k] for k in range(3)]
        v = [pc[k] - pa[k] for k in range(3)]
        n = (u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0])
        for i in (a, b, c):
            for k in range(3):
                acc[i][k] += n[k]
    # Points shared by a seam or a pole share one normal.
    shared = {}
    for p, n in zip(part.points, acc):
        key = tuple(round(c, 5) for c in p)
        s = shared.setdefault(key, [0.0, 0.0, 0.0])
        for k in range(3):
            s[k] += n[k]
    out = []
    for p in part.points:
        n = shared[tuple(round(c, 5) for c in p)]
        length = math.sqrt(sum(c * c for c in n)) or 1.0
        out.append(tuple(c / length for c in n))
    return out


def write_glb(name, parts):
    """One mesh, one primitive per colour, in a single node."""
    by_colour = {}
    for p in parts:
        by_colour.setdefault(p.colour, []).append(p)
    blob = bytearray()
    accessors, views, primitives, materials = [], [], [], []

    def add_view(data, target):
        while len(blob) % 4:
            blob.append(0)
        views.append({"buffer": 0, "byteOffset": len(blob), "byteLength": len(data),
                      "target": target})
        blob.extend(data)
        return len(views) - 1

    for colour, group in by_colour.items():
        points, norms, tris = [], [], []
        for p in group:
            first = len(points)
            points += p.points
            norms += normals(p)
            tris += [(first + a, first + b, first + c) for a, b, c in p.triangles]
        # glTF's z runs towards the viewer: mirror, and turn each triangle to keep its front.
        points = [(x, y, -z) for x, y, z in points]
        norms = [(x, y, -z) for x, y, z in norms]
        tris = [(a, c, b) for a, b, c in tris]
        pos = b"".join(struct.pack("<3f", *p) for p in points)
        nor = b"".join(struct.pack("<3f", *n) for n in norms)
        idx = b"".join(struct.pack("<3I", *t) for t in tris)
        lo = [min(p[k] for p in points) for k in range(3)]
        hi = [max(p[k] for p in points) for k in range(3)]
        accessors.append({"bufferView": add_view(pos, 34962), "componentType": 5126,
                          "count": len(points), "type": "VEC3",
                          "min": [round(v, 6) for v in lo], "max": [round(v, 6) for v in hi]})
        accessors.append({"bufferView": add_view(nor, 34962), "componentType": 5126,
                          "count": len(norms), "type": "VEC3"})
        accessors.append({"bufferView": add_view(idx, 34963), "componentType": 5125,
                          "count": len(tris) * 3, "type": "SCALAR"})
        materials.append({"name": colour, "pbrMetallicRoughness": {
            "baseColorFactor": [round(c, 4) for c in hex_colour(colour)],
            "metallicFactor": 0.0, "roughnessFactor": 0.7}})
        n = len(accessors)
        primitives.append({"attributes": {"POSITION": n - 3, "NORMAL": n - 2},
                           "indices": n - 1, "material": len(materials) - 1})
    while len(blob) % 4:
        blob.append(0)
    doc = {"asset": {"version": "2.0", "generator": "tools/gen_models.py"},
           "scene": 0, "scenes": [{"nodes": [0]}], "nodes": [{"name": name, "mesh": 0}],
           "meshes": [{"name": name, "primitives": primitives}], "materials": materials,
           "accessors": accessors, "bufferViews": views,
           "buffers": [{"byteLength": len(blob)}]}
    text = json.dumps(doc, separators=(",", ":")).encode()
    text += b" " * (-len(text) % 4)
    glb = struct.pack("<III", 0x46546C67, 2, 12 + 8 + len(text) + 8 + len(blob))
    glb += struct.pack("<II", len(text), 0x4E4F534A) + text
    glb += struct.pack("<II", len(blob), 0x004E4942) + bytes(blob)
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, name + ".glb"), "wb") as f:
        f.write(glb)


SKIN, SKIN_DARK, SLEEVE, CUFF = "#FFC8A2", "#F2A97E", "#9B5DE5", "#FFFFFF"


def stomping_hand():
    """The hand in its template's frame: the arm along +z from the shoulder, the open palm flat
    across the end at z = 2.25, facing +z (down when it stomps), fingers spread along +x."""
    parts = [ellipsoid(SLEEVE, (0.3, 0.3, 0.3)),
             lathe(SLEEVE, [(0.0, 0.02), (0.2, 0.0), (0.19, -1.0), (0.21, -1.85), (0.0, -1.86)],
                   24, (0, 0, 0.1), (-90, 0, 0)),
             lathe(CUFF, [(0.0, 0.14), (0.24, 0.13), (0.28, 0.0), (0.24, -0.13), (0.0, -0.14)],
                   24, (0, 0, 1.95), (-90, 0, 0)),
             superellipsoid(SKIN, (0.62, 0.44, 0.17), 0.45, offset=(-0.22, 0, 2.25))]
    z = 2.25
    for y, length in ((-0.33, 0.62), (-0.11, 0.74), (0.11, 0.72), (0.31, 0.56)):
        parts.append(capsule(SKIN, (0.28, y, z), (0.28 + length, y, z), 0.105))
        parts.append(ellipsoid(SKIN_DARK, (0.03, 0.07, 0.02), (0.3 + length, y, z + 0.09)))
    parts.append(capsule(SKIN, (-0.45, 0.3, z), (-0.05, 0.62, z), 0.115))
    return parts


SNOW, SNOW_SHADE = "#F4FBFF", "#D6E8F5"


def avalanche():
    """A wave of snow boulders rolling along +z: its front (z = +0.3) where the pushing
    collider's face is, the heap piling up behind and above it, 3 m wide and 2.6 m high."""
    boulders = [
        (-1.0, 0.45, -0.05, 0.5), (0.05, 0.48, 0.0, 0.55), (1.05, 0.42, -0.05, 0.48),
        (-0.55, 1.2, -0.15, 0.52), (0.6, 1.22, -0.15, 0.54), (-1.15, 1.3, -0.3, 0.4),
        (1.2, 1.28, -0.3, 0.4), (0.0, 1.9, -0.3, 0.5), (-0.8, 2.0, -0.4, 0.36),
        (0.85, 2.02, -0.4, 0.36),
    ]
    parts = []
    for i, (x, y, z, r) in enumerate(boulders):
        squash = 0.88 + 0.08 * (i % 3)
        parts.append(superellipsoid(SNOW if i % 3 else SNOW_SHADE, (r, r * squash, r), 0.85,
                                    22, 14, (x, y, z - 0.0), (0, 25 * i, 0)))
    # Loose powder spraying off the top.
    for i, (x, y, z) in enumerate(((-0.4, 2.42, -0.35), (0.45, 2.4, -0.3), (1.3, 1.8, -0.2),
                                   (-1.35, 1.85, -0.2))):
        parts.append(ellipsoid(SNOW, (0.14, 0.12, 0.14), (x, y, z)))
    return parts


def candy_stick():
    """Replaces the carrot (a capsule collider 1 m long and 1 m wide before the template's
    scale of 0.16 x 0.5 x 0.16, which stretches this along y): a wrapped candy, twisted shut at
    both ends."""
    wrapper, twist = "#FF5FA2", "#FFD23F"
    parts = [superellipsoid(wrapper, (0.45, 0.36, 0.45), 0.6, 24, 14)]
    for sign in (1, -1):
        neck = [(0.0, 0.0), (0.12, -0.01), (0.3, -0.12), (0.42, -0.2), (0.0, -0.21)]
        parts.append(lathe(twist, neck, 20, (0, sign * 0.35, 0), (180 if sign > 0 else 0, 0, 0)))
    for y in (-0.16, 0.16):
        parts.append(lathe("#FFFFFF", [(0.0, 0.04), (0.455, 0.04), (0.455, -0.04),
                                       (0.0, -0.04)], 24, (0, y, 0)))
    return parts


def gumball():
    """Replaces the tomato (a sphere of diameter 1 before scale): a glossy gumball with a
    swirl of white stripes."""
    parts = [ellipsoid("#FF9F1C", (0.5, 0.5, 0.5), segments=28, rings=18)]
    for k in range(3):
        parts.append(lathe("#FFFFFF", [(0.0, 0.06), (0.505, 0.04), (0.505, -0.04),
                                       (0.0, -0.06)], 28, (0, 0, 0), (90, 60 * k, 0)))
    return parts


def macaron():
    """Replaces the cabbage (a sphere of diameter 1 before scale): a macaron, two domed
    shells with a cream filling, as round as the ball it rolls as."""
    shell, cream = "#B388FF", "#FFF4E0"
    top = lathe(shell, [(0.0, 0.48), (0.3, 0.44), (0.46, 0.3), (0.5, 0.14), (0.46, 0.1),
                        (0.0, 0.1)], 28)
    bottom = lathe(shell, [(0.0, -0.1), (0.46, -0.1), (0.5, -0.14), (0.46, -0.3), (0.3, -0.44),
                           (0.0, -0.48)], 28)
    filling = lathe(cream, [(0.0, 0.12), (0.44, 0.12), (0.47, 0.0), (0.44, -0.12), (0.0, -0.12)],
                    28)
    return [top, filling, bottom]


CABINET, GLASS, DARK, STEEL = "#E63946", "#CFEFFF", "#2B2F55", "#D9DEE8"
CAN_COLOURS = ["#3A86FF", "#FFBE0B", "#8AC926", "#FF006E"]


def vending_machine():
    """In the template's frame: the cabinet on the ground (1.1 x 2.3 x 0.6, its front facing
    -z, the walker), a window of cans in rows, a button panel and the slot the cans come from."""
    parts = [superellipsoid(CABINET, (0.55, 1.15, 0.3), 0.18, 32, 20, (0, 1.15, 0)),
             superellipsoid(GLASS, (0.34, 0.72, 0.02), 0.12, 24, 12, (-0.1, 1.4, -0.3)),
             superellipsoid(DARK, (0.11, 0.6, 0.02), 0.2, 16, 10, (0.4, 1.45, -0.3)),
             superellipsoid(DARK, (0.32, 0.1, 0.03), 0.2, 20, 8, (0, 0.4, -0.3)),
             superellipsoid("#FFFFFF", (0.45, 0.1, 0.02), 0.3, 20, 8, (0, 2.12, -0.3))]
    for row in range(4):
        for col in range(3):
            x, y = -0.3 + 0.2 * col, 0.86 + 0.33 * row
            colour = CAN_COLOURS[(row + col) % len(CAN_COLOURS)]
            parts.append(lathe(colour, [(0.0, 0.12), (0.06, 0.12), (0.07, 0.1), (0.07, -0.1),
                                        (0.06, -0.12), (0.0, -0.12)], 14, (x, y, -0.28)))
    for k in range(4):
        parts.append(ellipsoid(CAN_COLOURS[k], (0.04, 0.04, 0.02), (0.4, 1.85 - 0.22 * k, -0.33)))
    return parts


def can():
    """In the can's own frame before its scale (the template's cylinder: radius 0.5, 2 high):
    a soda can with a silver top and bottom."""
    return [lathe(STEEL, [(0.0, 1.0), (0.38, 1.0), (0.42, 0.96), (0.5, 0.82)], 28),
            lathe("#3A86FF", [(0.5, 0.82), (0.5, -0.82)], 28),
            lathe("#FFFFFF", [(0.505, 0.2), (0.505, -0.2)], 28),
            lathe(STEEL, [(0.5, -0.82), (0.44, -0.96), (0.36, -1.0), (0.0, -1.0)], 28)]


ROCK, ROCK_DARK = "#6A87B8", "#5A76A6"


def snow_peaks():
    """The snow world's skyline: rounded mountains standing on the water line (y = -3) beyond
    the finish, near enough to show through the world's fog and low enough that the play camera
    sees their tops, each with a snow cap that follows its flanks."""
    peaks = [(-40, 44, 22, 11), (-8, 58, 28, 13), (26, 48, 22, 11), (-64, 60, 24, 12),
             (58, 62, 26, 12)]
    parts = []
    for i, (x, z, radius, height) in enumerate(peaks):
        # A bell-shaped flank: wide at the foot, rounded at the top.
        def flank(t):
            return radius * (1 - t) ** 0.8 * (1 - 0.3 * t)

        profile = [(0.0, height)]
        for k in range(1, 13):
            t = 1 - k / 12
            profile.append((flank(t), height * t))
        profile.append((0.0, 0.0))
        parts.append(lathe(ROCK if i % 2 == 0 else ROCK_DARK, [(r, y - 3) for r, y in profile],
                           36, (x, 0, z)))
        cap = [(0.0, height + 0.2)]
        for k in range(1, 7):
            t = 1 - k / 12 * 0.8
            cap.append((flank(t) * 1.03 + 0.2, height * t + 0.2 - (0.4 if k == 6 else 0)))
        cap.append((0.0, height * 0.5))
        parts.append(lathe("#FFFFFF", [(r, y - 3) for r, y in cap], 36, (x, 0, z)))
    return parts


def main():
    write_glb("stomping_hand", stomping_hand())
    write_glb("avalanche", avalanche())
    write_glb("candy_stick", candy_stick())
    write_glb("gumball", gumball())
    write_glb("macaron", macaron())
    write_glb("vending_machine", vending_machine())
    write_glb("can", can())
    write_glb("snow_peaks", snow_peaks())


if __name__ == "__main__":
    main()
