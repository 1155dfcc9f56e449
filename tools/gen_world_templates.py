#!/usr/bin/env python3
"""Writes the world decoration templates, the coin pickup and the flying coin image under
content/templates/. Each decoration stands on its own islet with its origin at the waterline,
so the world styling can plant it anywhere on the water. Run from the repository root."""

import json
import os

OUT = os.path.join(os.path.dirname(__file__), "..", "content", "templates")


def mesh(name, kind, pos, scale, color, rot=None, **extra):
    o = {"name": name, "position": pos, "scale": scale,
         "components": [dict({"type": "MeshRenderer", "mesh": kind, "color": color}, **extra)]}
    if rot:
        o["rotation"] = rot
    return o


def islet(color, side, size=(2.4, 2.2)):
    w, d = size
    return [mesh("Islet", "roundedBox", [0, 0.25, 0], [w, 0.7, d], color, bevel=0.35),
            mesh("Islet Side", "roundedBox", [0, -0.05, 0], [w + 0.15, 0.5, d + 0.15], side,
                 bevel=0.3)]


def write(path, obj):
    full = os.path.join(OUT, path + ".json")
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        json.dump(obj, f, indent=1)
        f.write("\n")


def tree(name, ground, side, trunk, leaves):
    kids = islet(ground, side)
    kids.append(mesh("Trunk", "cylinder", [0, 0.95, 0], [0.26, 0.45, 0.26], trunk))
    kids.append(mesh("Leaves", "cone", [0, 2.0, 0], [1.5, 1.8, 1.5], leaves[0]))
    kids.append(mesh("Leaves Top", "cone", [0, 2.85, 0], [1.05, 1.35, 1.05], leaves[1]))
    return {"name": name, "children": kids}


def world_templates():
    # Meadow: leafy trees and a flower bed.
    write("world/meadow_tree", tree("Meadow Tree", "#9BD67A", "#6FB35A", "#9C6B43",
                                    ["#34A853", "#58B771"]))
    flowers = islet("#A9DB83", "#74B85C", (2.2, 1.8))
    for i, (x, z, c) in enumerate([(-0.5, -0.3, "#FFB3C7"), (0.4, 0.2, "#FFD36B"),
                                   (-0.1, 0.5, "#FFFFFF"), (0.6, -0.5, "#C9A7FF"),
                                   (-0.7, 0.4, "#FF8FA3")]):
        flowers.append(mesh(f"Stem {i}", "cylinder", [x, 0.85, z], [0.06, 0.22, 0.06], "#4E9A45"))
        flowers.append(mesh(f"Flower {i}", "sphere", [x, 1.1, z], [0.32, 0.2, 0.32], c))
    flowers.append(mesh("Bush", "sphere", [0.1, 0.8, -0.1], [0.9, 0.6, 0.8], "#46B35C"))
    write("world/meadow_flowers", {"name": "Meadow Flowers", "children": flowers})
    hills = [mesh(f"Hill {i}", "sphere", [x, -3.2, z], [w, h, w * 0.6], c)
             for i, (x, z, w, h, c) in enumerate([(-34, 70, 40, 16, "#7CC96B"),
                                                  (8, 85, 52, 22, "#8FD16F"),
                                                  (40, 72, 36, 14, "#6FBF62")])]
    write("world/meadow_hills", {"name": "Meadow Hills", "children": hills})

    # Beach: palms and a striped parasol on sand.
    palm = islet("#F8E6BC", "#E2C58E")
    for i in range(4):
        palm.append(mesh(f"Palm Trunk {i}", "cylinder", [0.08 * i, 0.9 + 0.5 * i, 0],
                         [0.2 - 0.02 * i, 0.26, 0.2 - 0.02 * i], "#B8875A", rot=[0, 0, -6 * i]))
    for i in range(6):
        palm.append(mesh(f"Frond {i}", "roundedBox", [0.3, 2.9, 0], [1.9, 0.08, 0.45], "#4CBF6B",
                         rot=[0, i * 60, -25], bevel=0.3))
    palm.append(mesh("Coconut", "sphere", [0.35, 2.7, 0.1], [0.28, 0.28, 0.28], "#7A5230"))
    write("world/beach_palm", {"name": "Beach Palm", "children": palm})
    parasol = islet("#F6E2B3", "#DDBF86", (2.0, 2.0))
    parasol.append(mesh("Pole", "cylinder", [0, 1.4, 0], [0.06, 0.8, 0.06], "#FFFFFF"))
    parasol.append(mesh("Canopy", "cone", [0, 2.25, 0], [2.0, 0.6, 2.0], "#FF6F91"))
    parasol.append(mesh("Canopy Band", "cone", [0, 2.33, 0], [1.2, 0.45, 1.2], "#FFFFFF"))
    parasol.append(mesh("Towel", "box", [0.5, 0.62, 0.3], [0.6, 0.03, 1.1], "#5BC8FF"))
    parasol.append(mesh("Starfish", "sphere", [-0.6, 0.62, -0.5], [0.3, 0.06, 0.3], "#FF8A7A"))
    write("world/beach_parasol", {"name": "Beach Parasol", "children": parasol})
    dunes = [mesh("Sun", "sphere", [-20, 26, 120], [16, 16, 1], "#FFD98A", unlit=True)]
    dunes += [mesh(f"Dune {i}", "sphere", [x, -3.2, z], [w, h, w * 0.5], c)
              for i, (x, z, w, h, c) in enumerate([(-30, 75, 44, 10, "#F3D9A4"),
                                                   (26, 80, 50, 12, "#EFCB8C")])]
    write("world/beach_dunes", {"name": "Beach Dunes", "children": dunes})

    # Candy: lollipops and cupcakes on frosting.
    lolly = islet("#FF9FD0", "#E274AE")
    lolly.append(mesh("Stick", "cylinder", [0, 1.4, 0], [0.09, 0.8, 0.09], "#FFFFFF"))
    lolly.append(mesh("Candy", "cylinder", [0, 2.6, 0], [1.3, 0.14, 1.3], "#FF4F9A", rot=[90, 0, 0]))
    lolly.append(mesh("Swirl", "torus", [0, 2.6, 0.09], [0.8, 0.8, 0.4], "#FFFFFF", rot=[90, 0, 0]))
    lolly.append(mesh("Swirl Inner", "torus", [0, 2.6, 0.1], [0.38, 0.38, 0.3], "#FFD45C",
                      rot=[90, 0, 0]))
    write("world/candy_lollipop", {"name": "Candy Lollipop", "children": lolly})
    cupcake = islet("#FFC2E0", "#E58DB9", (2.2, 2.2))
    cupcake.append(mesh("Cup", "cylinder", [0, 0.95, 0], [1.1, 0.38, 1.1], "#8FE3D6"))
    cupcake.append(mesh("Frosting", "sphere", [0, 1.55, 0], [1.4, 0.8, 1.4], "#FFF1A8"))
    cupcake.append(mesh("Frosting Top", "cone", [0, 2.05, 0], [0.8, 0.6, 0.8], "#FFF1A8"))
    cupcake.append(mesh("Cherry", "sphere", [0, 2.45, 0], [0.35, 0.35, 0.35], "#FF3B5C"))
    for i, (x, z, c) in enumerate([(0.45, 0.4, "#FF6FAE"), (-0.5, 0.3, "#5BC8FF"),
                                   (0.2, -0.55, "#FFD45C")]):
        cupcake.append(mesh(f"Sprinkle {i}", "capsule", [x, 1.8, z], [0.08, 0.1, 0.08], c,
                            rot=[0, 0, 70]))
    write("world/candy_cupcake", {"name": "Candy Cupcake", "children": cupcake})
    canes = []
    for i, (x, z, h) in enumerate([(-30, 80, 22), (-12, 95, 30), (22, 88, 26), (38, 76, 18)]):
        canes.append(mesh(f"Cane {i}", "cylinder", [x, h / 2 - 3, z], [2.2, h / 2, 2.2],
                          "#FFFFFF"))
        canes.append(mesh(f"Cane Top {i}", "torus", [x + 2.2, h - 3, z], [5, 5, 2.2], "#FF4F9A",
                          rot=[90, 0, 0]))
    canes.append(mesh("Cloud", "sphere", [10, 30, 110], [30, 8, 4], "#FFFFFF", unlit=True))
    write("world/candy_canes", {"name": "Candy Canes", "children": canes})

    # Snow: snowy pines and a snowman on drifts.
    pine = tree("Snow Pine", "#FFFFFF", "#C9DCEC", "#6B4A35", ["#2F6B4F", "#3D7D5E"])
    pine["children"].append(mesh("Snow Cap", "cone", [0, 3.35, 0], [0.55, 0.5, 0.55], "#FFFFFF"))
    pine["children"].append(mesh("Snow Ring", "cone", [0, 2.45, 0], [1.2, 0.35, 1.2], "#F4F8FC"))
    write("world/snow_pine", pine)
    snowman = islet("#FFFFFF", "#C9DCEC", (2.0, 2.0))
    snowman.append(mesh("Base", "sphere", [0, 1.05, 0], [1.1, 1.0, 1.1], "#F7FBFF"))
    snowman.append(mesh("Body", "sphere", [0, 1.85, 0], [0.78, 0.72, 0.78], "#F7FBFF"))
    snowman.append(mesh("Head", "sphere", [0, 2.45, 0], [0.55, 0.55, 0.55], "#F7FBFF"))
    snowman.append(mesh("Nose", "cone", [0, 2.45, 0.35], [0.1, 0.3, 0.1], "#FF8A3D",
                        rot=[90, 0, 0]))
    snowman.append(mesh("Hat", "cylinder", [0, 2.85, 0], [0.42, 0.2, 0.42], "#2B2F55"))
    snowman.append(mesh("Scarf", "torus", [0, 2.18, 0], [0.75, 0.3, 0.75], "#E5484D"))
    write("world/snow_snowman", {"name": "Snowman", "children": snowman})
    # Rounded mountains standing on the water line, drawn by tools/gen_models.py.
    peaks = [{"name": "Peaks", "components": [
        {"type": "MeshRenderer", "model": "models/snow_peaks.glb", "color": "#FFFFFF"}]}]
    write("world/snow_peaks", {"name": "Snow Peaks", "children": peaks})


def coin_templates():
    # The pickup: a trigger a character's bone walks into; its first child is what spins.
    write("coin", {
        "name": "Coin",
        "components": [
            {"type": "GemController", "playHoverAnimation": True},
            {"type": "SphereCollider", "radius": 0.5, "center": [0, 0.55, 0], "isTrigger": True},
        ],
        "children": [{
            "name": "Visual",
            "children": [
                mesh("Face", "cylinder", [0, 0.55, 0], [0.55, 0.06, 0.55], "#FFC93C",
                     rot=[90, 0, 0], glossiness=0.7, emission="#5A3A00"),
                mesh("Rim", "torus", [0, 0.55, 0], [0.58, 0.58, 0.3], "#F0A81E",
                     rot=[90, 0, 0], glossiness=0.6),
                mesh("Mark", "box", [0, 0.55, 0.04], [0.1, 0.28, 0.04], "#FFE9A3",
                     glossiness=0.6),
            ],
        }],
    })
    write("ui/flying_coin", {
        "name": "Flying Coin",
        "components": [
            {"type": "RectTransform", "sizeDelta": [90, 90]},
            {"type": "Image", "sprite": "art:coin", "color": "#FFFFFF", "preserveAspect": True,
             "raycastTarget": False},
        ],
    })


if __name__ == "__main__":
    world_templates()
    coin_templates()
