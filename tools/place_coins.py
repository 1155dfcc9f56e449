#!/usr/bin/env python3
"""Places coin pickups in the levels after the tutorials: three on the line a straight walk
takes, two off it near a walkway's edge, where reaching them means stepping off the safe line.
Static walkable boxes only (no moving or rotated pieces). Idempotent: earlier "Coin N" objects
are replaced. Run from the repository root: tools/place_coins.py content/scenes/levels/x.json"""

import json
import re
import sys

WALK = re.compile(r"^(Walkway|Bridge|Step|Dock)( \d+[LR]?)?$")


def surfaces(level):
    out = []
    for o in level.get("children", []):
        if not WALK.match(o.get("name", "")) or o.get("layer") != "Water":
            continue
        types = {c["type"] for c in o.get("components", [])}
        if types - {"MeshRenderer", "BoxCollider", "WorldSurface"}:
            continue  # moving, rotating or scripted pieces
        rot = o.get("rotation", [0, 0, 0])
        if any(abs(a) > 0.01 for a in rot[:3]):
            continue
        pos, scale = o["position"], o.get("scale", [1, 1, 1])
        if isinstance(scale, (int, float)):
            scale = [scale] * 3
        out.append({"x": pos[0], "z": pos[2], "top": pos[1] + scale[1] / 2,
                    "w": scale[0], "d": scale[2], "name": o["name"]})
    return out


def place(path):
    with open(path) as f:
        doc = json.load(f)
    level = next(o for o in doc["objects"] if o["name"] == "Level")
    ctrl = next(c for c in level["components"] if c["type"] == "LevelController")
    if ctrl.get("showTutorialTap") or ctrl.get("showTutorialHold"):
        return 0
    level["children"] = [c for c in level["children"] if not c["name"].startswith("Coin ")]
    start_z = 1.5
    finish = next((c for c in level["children"] if c["name"] == "Finish"), None)
    end_z = finish["position"][2] - 1.5 if finish else 1e9
    # Long pieces first; a coin stands at least 2 units inside a piece's ends.
    pieces = sorted(surfaces(level), key=lambda s: -s["d"])
    coins = []

    def add(x, z, top):
        if z < start_z + 2 or z > end_z:
            return
        if any(abs(z - c[1]) < 1.6 and abs(x - c[0]) < 0.8 for c in coins):
            return
        coins.append((round(x, 2), round(z, 2), round(top, 3)))

    on_line = [p for p in pieces if abs(p["x"]) + 0.3 < p["w"] / 2]
    for p in on_line:
        if len(coins) >= 3:
            break
        span = max(p["d"] / 2 - 2, 0)
        for dz in ([-span / 2, span / 2] if span > 3 else [0]):
            if len([c for c in coins]) < 3:
                add(p["x"] if abs(p["x"]) < 0.01 else 0, p["z"] + dz, p["top"])
    # Off the line: beside the straight walk, near the edge of the widest pieces or on side
    # pieces the walk never crosses.
    off = sorted(pieces, key=lambda p: -(p["w"] + abs(p["x"])))
    for p in off:
        if len(coins) >= 5:
            break
        if abs(p["x"]) > p["w"] / 2:
            add(p["x"], p["z"], p["top"])
        elif p["w"] >= 2.2:
            side = 1 if (len(coins) % 2) else -1
            add(p["x"] + side * (p["w"] / 2 - 0.35), p["z"], p["top"])
    for i, (x, z, top) in enumerate(coins):
        level["children"].append({"name": f"Coin {i}", "template": "coin",
                                  "position": [x, top, z]})
    with open(path, "w") as f:
        json.dump(doc, f, indent=1, ensure_ascii=False)
        f.write("\n")
    return len(coins)


if __name__ == "__main__":
    for p in sys.argv[1:]:
        print(p, place(p))
