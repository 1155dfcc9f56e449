#!/usr/bin/env python3
"""Writes the skin archives' source folders (content/skins/classic, content/skins/ultimate):
one record, one character template per skin and the order record of each family.

Each character is the game's chunky body as a skinned mesh over the ragdoll's bones, in the
skin's colours, plus its worn pieces. Offsets are in each bone's own space (bones sit at their
joints, axis-aligned, arms hanging; the character faces +z). Run from the repository root;
the preview images come from the skin_previews tool afterwards."""

import json
import os

BONES = ["Hips", "Spine", "Head", "LeftArm", "LeftForeArm", "LeftHand", "RightArm",
         "RightForeArm", "RightHand", "LeftUpLeg", "LeftLeg", "LeftFoot", "RightUpLeg",
         "RightLeg", "RightFoot"]
ORIGINS = {"Hips": (0, 0.93, 0), "Spine": (0, 1.03, 0), "Head": (0, 1.44, 0),
           "LeftArm": (-0.22, 1.39, 0), "LeftForeArm": (-0.22, 1.11, 0),
           "LeftHand": (-0.22, 0.87, 0), "RightArm": (0.22, 1.39, 0),
           "RightForeArm": (0.22, 1.11, 0), "RightHand": (0.22, 0.87, 0),
           "LeftUpLeg": (-0.10, 0.90, 0), "LeftLeg": (-0.10, 0.50, 0),
           "LeftFoot": (-0.10, 0.09, 0), "RightUpLeg": (0.10, 0.90, 0),
           "RightLeg": (0.10, 0.50, 0), "RightFoot": (0.10, 0.09, 0)}
B = {name: i for i, name in enumerate(BONES)}
R = 0.1885            # head radius
HC = (0, 0.1734, 0)   # head centre in the head bone


def seg(bone, mesh, pos, scale, color, rot=None, **extra):
    s = {"bone": B[bone], "mesh": mesh, "position": [round(v, 4) for v in pos],
         "scale": [round(v, 4) for v in scale], "color": color}
    if rot:
        s["rotation"] = rot
    s.update(extra)
    return s


def head(dx, dy, dz):
    return (HC[0] + dx * R, HC[1] + dy * R, HC[2] + dz * R)


def body(c):
    """The base body in the colours c (skin, outfit, accent, pants, shoe, hair, eye)."""
    out = [
        seg("Hips", "roundedBox", (0, 0, 0), (0.366, 0.24, 0.27), c["pants"], bevel=0.35),
        seg("Spine", "roundedBox", (0, 0.2, 0), (0.4, 0.4256, 0.3045), c["outfit"], bevel=0.4),
        seg("Spine", "roundedBox", (0, 0.1064, 0), (0.412, 0.0851, 0.3197), c["accent"], bevel=0.4),
        seg("Head", "sphere", HC, (2 * R,) * 3, c["skin"], segments=32),
    ]
    style = c.get("hairStyle", "short")
    if style == "short":
        out.append(seg("Head", "sphere", head(0, 0.12, -0.12), (2.16 * R,) * 3, c["hair"], segments=32))
    elif style == "long":
        out.append(seg("Head", "sphere", head(0, 0.12, -0.12), (2.16 * R,) * 3, c["hair"], segments=32))
        out.append(seg("Head", "roundedBox", head(0, -0.55, -0.55), (1.9 * R, 1.5 * R, 0.9 * R), c["hair"], bevel=0.45))
    for side in (-1, 1):
        out.append(seg("Head", "sphere", head(side * 0.36, 0.08, 0.9), (0.26 * R, 0.34 * R, 0.2 * R), c["eye"], segments=16))
        out.append(seg("Head", "sphere", head(side * 0.56, -0.16, 0.76), (0.26 * R, 0.18 * R, 0.14 * R), c.get("cheek", "#F4A3A0"), segments=16))
    out.append(seg("Head", "sphere", head(0, -0.32, 0.9), (0.46 * R, 0.12 * R, 0.16 * R), c["eye"], segments=16))
    for side in ("Left", "Right"):
        out.append(seg(side + "Arm", "capsule", (0, -0.14, 0), (0.15, 0.16, 0.15), c.get("sleeve", c["outfit"])))
        out.append(seg(side + "ForeArm", "capsule", (0, -0.12, 0), (0.135, 0.13, 0.135), c.get("forearm", c["skin"])))
        out.append(seg(side + "Hand", "sphere", (0, -0.05, 0), (0.1425,) * 3, c.get("glove", c["skin"])))
        out.append(seg(side + "UpLeg", "capsule", (0, -0.2, 0), (0.1925, 0.23, 0.1925), c["pants"]))
        out.append(seg(side + "Leg", "capsule", (0, -0.205, 0), (0.165, 0.205, 0.165), c.get("boots", c["pants"])))
        out.append(seg(side + "Foot", "roundedBox", (0, -0.03825, 0.07), (0.154, 0.1035, 0.295), c["shoe"], bevel=0.35))
    return out


# ---- worn pieces -------------------------------------------------------------------------

def cap(color, brim):
    return [seg("Head", "cylinder", head(0, 0.72, -0.05), (2.0 * R, 0.22 * R, 2.0 * R), color),
            seg("Head", "cylinder", head(0, 0.6, 0.55), (1.5 * R, 0.06 * R, 1.1 * R), brim),
            seg("Head", "sphere", head(0, 0.72, 0.95), (0.28 * R, 0.28 * R, 0.1 * R), "#FFD23F", segments=16)]


def helmet(color, visor=None):
    out = [seg("Head", "sphere", head(0, 0.25, -0.08), (2.3 * R, 2.0 * R, 2.3 * R), color, segments=32),
           seg("Head", "cylinder", head(0, 0.1, -0.3), (2.5 * R, 0.08 * R, 2.6 * R), color)]
    if visor:
        out.append(seg("Head", "roundedBox", head(0, 0.55, 0.85), (1.4 * R, 0.35 * R, 0.2 * R), visor, bevel=0.45))
    return out


def tall_hat(color):
    return [seg("Head", "cylinder", head(0, 1.1, -0.05), (1.7 * R, 0.65 * R, 1.7 * R), color),
            seg("Head", "sphere", head(0, 1.75, -0.05), (2.1 * R, 0.9 * R, 2.1 * R), color, segments=24)]


def wide_hat(color, band):
    return [seg("Head", "cylinder", head(0, 0.75, -0.05), (3.4 * R, 0.06 * R, 3.4 * R), color),
            seg("Head", "cylinder", head(0, 0.95, -0.05), (1.8 * R, 0.3 * R, 1.8 * R), color),
            seg("Head", "cylinder", head(0, 0.8, -0.05), (1.85 * R, 0.08 * R, 1.85 * R), band)]


def tricorn(color, trim):
    return [seg("Head", "cylinder", head(0, 0.78, -0.05), (2.7 * R, 0.1 * R, 2.7 * R), color),
            seg("Head", "cone", head(0, 1.05, -0.05), (1.9 * R, 0.5 * R, 1.9 * R), color),
            seg("Head", "sphere", head(0, 1.0, 0.55), (0.5 * R, 0.5 * R, 0.1 * R), trim, segments=16)]


def beanie(color, pom):
    return [seg("Head", "sphere", head(0, 0.35, -0.05), (2.22 * R, 1.7 * R, 2.22 * R), color, segments=32),
            seg("Head", "sphere", head(0, 1.2, -0.05), (0.55 * R,) * 3, pom, segments=16)]


def backpack(color, strap):
    return [seg("Spine", "roundedBox", (0, 0.22, -0.24), (0.32, 0.38, 0.17), color, bevel=0.35),
            seg("Spine", "roundedBox", (0, 0.14, -0.34), (0.24, 0.16, 0.05), strap, bevel=0.3)]


def tanks(color):
    return [seg("Spine", "capsule", (side * 0.085, 0.22, -0.24), (0.15, 0.2, 0.15), color) for side in (-1, 1)]


def eye_mask(color):
    return [seg("Head", "sphere", head(0, 0.02, 0.0), (2.06 * R, 0.55 * R, 2.06 * R), color, segments=32)]


def face_cover(color):
    return [seg("Head", "sphere", head(0, -0.3, 0.05), (2.08 * R, 1.1 * R, 2.06 * R), color, segments=32)]


def nose(color):
    return [seg("Head", "sphere", head(0, -0.1, 1.0), (0.45 * R,) * 3, color, segments=16)]


def eye_patch(color):
    return [seg("Head", "sphere", head(0.36, 0.1, 0.92), (0.45 * R, 0.45 * R, 0.12 * R), color, segments=16),
            seg("Head", "torus", head(0, 0.15, 0), (2.05 * R, 0.4 * R, 2.05 * R), color, rot=[-15, 0, 0], tube=0.02)]


def mohawk(color):
    return [seg("Head", "roundedBox", head(0, 0.95, -0.1), (0.35 * R, 0.8 * R, 1.9 * R), color, bevel=0.45)]


def plume(color):
    return [seg("Head", "roundedBox", head(0, 1.2, -0.35), (0.25 * R, 0.7 * R, 1.6 * R), color, bevel=0.45)]


def cape(color):
    return [seg("Spine", "roundedBox", (0, 0.05, -0.2), (0.46, 0.75, 0.03), color, rot=[-8, 0, 0], bevel=0.2)]


def horns(color):
    return [seg("Head", "cone", head(side * 1.05, 0.65, -0.05), (0.35 * R, 0.9 * R, 0.35 * R), color, rot=[0, 0, -side * 35]) for side in (-1, 1)]


def antenna(color, tip):
    return [seg("Head", "cylinder", head(0, 1.35, 0), (0.08 * R, 0.5 * R, 0.08 * R), color),
            seg("Head", "sphere", head(0, 1.9, 0), (0.35 * R,) * 3, tip, segments=16)]


def glass_dome(color):
    return [seg("Head", "sphere", head(0, 0.05, 0.02), (2.55 * R,) * 3, color, segments=32),
            seg("Head", "torus", head(0, -0.95, 0), (2.3 * R, 0.6 * R, 2.3 * R), "#D9DDE6", tube=0.05)]


def belt(color, buckle):
    return [seg("Hips", "roundedBox", (0, 0.09, 0), (0.39, 0.06, 0.29), color, bevel=0.3),
            seg("Hips", "roundedBox", (0, 0.09, 0.145), (0.08, 0.06, 0.02), buckle, bevel=0.3)]


def tail(color):
    return [seg("Hips", "capsule", (0, -0.02, -0.2), (0.07, 0.14, 0.07), color, rot=[-55, 0, 0])]


def space_helmet(shell, visor, trim):
    """A round shell with a mirrored visor across the face and a collar ring."""
    return [seg("Head", "sphere", head(0, 0.08, -0.02), (2.5 * R, 2.45 * R, 2.5 * R), shell, segments=32),
            seg("Head", "sphere", head(0, 0.05, 0.8), (1.85 * R, 1.45 * R, 1.2 * R), visor, segments=32),
            seg("Head", "torus", head(0, -0.98, 0), (2.25 * R, 0.6 * R, 2.25 * R), trim, tube=0.05),
            seg("Head", "cylinder", head(1.22, 0.2, 0), (0.35 * R, 0.12 * R, 0.35 * R), trim, rot=[0, 0, 90]),
            seg("Head", "cylinder", head(-1.22, 0.2, 0), (0.35 * R, 0.12 * R, 0.35 * R), trim, rot=[0, 0, 90])]


def jet_pack(body, nozzle, flame, core):
    """Two thrusters on a back plate, each with a flame under its nozzle."""
    out = [seg("Spine", "roundedBox", (0, 0.22, -0.2), (0.34, 0.36, 0.1), body, bevel=0.35)]
    for side in (-1, 1):
        out += [seg("Spine", "capsule", (side * 0.1, 0.22, -0.3), (0.13, 0.2, 0.13), body),
                seg("Spine", "cone", (side * 0.1, 0.02, -0.3), (0.12, 0.09, 0.12), nozzle, rot=[180, 0, 0]),
                seg("Spine", "cone", (side * 0.1, -0.12, -0.3), (0.1, 0.2, 0.1), flame, rot=[180, 0, 0]),
                seg("Spine", "cone", (side * 0.1, -0.1, -0.3), (0.055, 0.13, 0.055), core, rot=[180, 0, 0])]
    return out


def emblem(color, rim):
    """A diamond on the chest in a rim."""
    return [seg("Spine", "roundedBox", (0, 0.27, 0.155), (0.17, 0.17, 0.02), rim, rot=[0, 0, 45], bevel=0.25),
            seg("Spine", "roundedBox", (0, 0.27, 0.165), (0.12, 0.12, 0.02), color, rot=[0, 0, 45], bevel=0.25)]


def long_cape(color, lining):
    return [seg("Spine", "roundedBox", (0, -0.02, -0.21), (0.5, 0.9, 0.03), color, rot=[-10, 0, 0], bevel=0.2),
            seg("Spine", "roundedBox", (0, 0.36, -0.17), (0.44, 0.07, 0.06), lining, bevel=0.4)]


def round_shield(wood, rim, boss):
    return [seg("Spine", "cylinder", (0, 0.2, -0.24), (0.42, 0.03, 0.42), wood, rot=[90, 0, 0]),
            seg("Spine", "torus", (0, 0.2, -0.26), (0.42, 0.42, 0.42), rim, rot=[90, 0, 0], tube=0.06),
            seg("Spine", "sphere", (0, 0.2, -0.27), (0.1, 0.1, 0.06), boss, segments=16)]


def fur_collar(color):
    return [seg("Spine", "torus", (0, 0.4, 0), (0.44, 0.3, 0.34), color, tube=0.12)]


def shoulder_pads(color):
    return [seg(side + "Arm", "sphere", (0, -0.02, 0), (0.22, 0.17, 0.22), color, segments=16) for side in ("Left", "Right")]


def wings(color, edge):
    out = []
    for side in (-1, 1):
        out += [seg("Spine", "roundedBox", (side * 0.26, 0.32, -0.24), (0.42, 0.26, 0.025), color,
                    rot=[0, side * 25, side * 30], bevel=0.3),
                seg("Spine", "roundedBox", (side * 0.3, 0.44, -0.26), (0.34, 0.05, 0.04), edge,
                    rot=[0, side * 25, side * 30], bevel=0.4)]
    return out


def long_tail(color, tip):
    return [seg("Hips", "capsule", (0, -0.04, -0.22), (0.1, 0.16, 0.1), color, rot=[-60, 0, 0]),
            seg("Hips", "capsule", (0, -0.2, -0.42), (0.075, 0.14, 0.075), color, rot=[-80, 0, 0]),
            seg("Hips", "cone", (0, -0.24, -0.6), (0.12, 0.14, 0.04), tip, rot=[-90, 0, 0])]


def circlet(color, gem):
    return [seg("Head", "torus", head(0, 0.5, 0), (2.12 * R, 0.5 * R, 2.12 * R), color, tube=0.035),
            seg("Head", "sphere", head(0, 0.55, 1.02), (0.3 * R, 0.3 * R, 0.12 * R), gem, segments=16)]


# ---- the catalogues ----------------------------------------------------------------------

def look(skin, outfit, accent, pants, shoe, hair, eye="#2B2B3A", **more):
    d = dict(skin=skin, outfit=outfit, accent=accent, pants=pants, shoe=shoe, hair=hair, eye=eye)
    d.update(more)
    return d


CLASSIC = [
    ("Male_Police Skin", "Police Officer", True,
     look("#FFCFA6", "#2E4A9E", "#FFD23F", "#1F2A55", "#1A1A1A", "#5B3A22"),
     cap("#1F2A55", "#111111")),
    ("Female_Nurse Skin", "Nurse", False,
     look("#F6C9A8", "#F4F6FA", "#E63946", "#F4F6FA", "#FFFFFF", "#E8C170", hairStyle="long"),
     [seg("Head", "roundedBox", head(0, 0.85, 0.2), (1.3 * R, 0.45 * R, 0.9 * R), "#FFFFFF", bevel=0.4),
      seg("Head", "roundedBox", head(0, 0.85, 0.67), (0.4 * R, 0.14 * R, 0.02), "#E63946", bevel=0.2)]),
    ("Male_Firefighter Skin", "Firefighter", False,
     look("#E9B48A", "#D9A21B", "#E6E6E6", "#3A3A3A", "#1A1A1A", "#2E2A28", boots="#1A1A1A"),
     helmet("#D62828")),
    ("Male_Chef Skin", "Chef", False,
     look("#FFD9B8", "#FFFFFF", "#E63946", "#5A5A66", "#2B2B2B", "#8A5A35"),
     tall_hat("#FFFFFF")),
    ("Male_Ninja Skin", "Ninja", False,
     look("#F0C29A", "#22222A", "#C1121F", "#22222A", "#22222A", "#111111", glove="#22222A"),
     face_cover("#22222A") + [seg("Head", "torus", head(0, 0.45, 0), (2.1 * R, 0.5 * R, 2.1 * R), "#C1121F", tube=0.03)]),
    ("Female_Pirate Skin", "Pirate", False,
     look("#E8B48C", "#B3262E", "#F4E9D8", "#5C3B1E", "#2B1B0E", "#3B2416", hairStyle="long", boots="#2B1B0E"),
     tricorn("#1E1E24", "#F4E9D8") + eye_patch("#111111")),
    ("Male_Farmer Skin", "Farmer", False,
     look("#F2C199", "#C8553D", "#3D6FB6", "#3D6FB6", "#6B4226", "#C9A227"),
     wide_hat("#E9C46A", "#9C6644")),
    ("Male_Diver Skin", "Diver", False,
     look("#FFCFA6", "#FF7F11", "#111111", "#111111", "#FFD23F", "#3B2416", sleeve="#111111"),
     tanks("#FFD23F") + [seg("Head", "roundedBox", head(0, 0.1, 0.85), (1.6 * R, 0.7 * R, 0.35 * R), "#7FD1F5", bevel=0.45)]),
    ("Female_Hiker Skin", "Hiker", False,
     look("#F6C9A8", "#3A7D44", "#F2E8CF", "#B08968", "#6B4226", "#A0522D", hairStyle="long"),
     backpack("#F77F00", "#7F4F24") + beanie("#E63946", "#FFFFFF")),
    ("Male_Clown Skin", "Clown", False,
     look("#FFF1E6", "#FFD23F", "#E63946", "#3A86FF", "#E63946", "#38B000", hairStyle="none"),
     nose("#E63946") + [seg("Head", "sphere", head(side * 0.85, 0.35, -0.2), (1.2 * R,) * 3, "#38B000", segments=16) for side in (-1, 1)]),
    ("Male_Knight Skin", "Knight", False,
     look("#F0C29A", "#A7ADBA", "#5A189A", "#7D8597", "#5C6270", "#5B3A22", glove="#7D8597", forearm="#A7ADBA"),
     helmet("#C0C6D2", "#2B2D42") + plume("#E63946")),
    ("Male_Punk Skin", "Punk Rocker", False,
     look("#FFD9B8", "#1B1B1E", "#E0E0E0", "#4361EE", "#1B1B1E", "#FF4FB0", hairStyle="none"),
     mohawk("#FF4FB0") + belt("#111111", "#C0C0C0")),
    ("Male_Zombie Skin", "Zombie", False,
     look("#8DBF6A", "#6F5E53", "#A39171", "#4A4E69", "#3A3A3A", "#2F3E46", eye="#C1121F", cheek="#6E9B50"),
     []),
    ("Female_Cheerleader Skin", "Cheerleader", False,
     look("#F6C9A8", "#FF5D8F", "#FFFFFF", "#FFFFFF", "#FFFFFF", "#F4D35E", hairStyle="long"),
     [seg(side + "Hand", "sphere", (0, -0.06, 0), (0.24,) * 3, "#FF5D8F", segments=16) for side in ("Left", "Right")]),
]

# Legendary characters wear a whole costume (headgear, a colour scheme of their own and a piece
# on the back or behind) with gold somewhere, so that none could pass for a classic skin.
ULTIMATE = [
    ("Male_Astronaut Skin", "Astronaut",
     look("#FFCFA6", "#F4F6FB", "#FF7F11", "#F4F6FB", "#9AA1AD", "#5B3A22", glove="#FF7F11",
          boots="#C9CED8", sleeve="#F4F6FB", forearm="#F4F6FB"),
     space_helmet("#F4F6FB", "#E8A800", "#FF7F11") + jet_pack("#C9CED8", "#4A5568", "#FF9F1C", "#FFF3B0")
     + shoulder_pads("#FF7F11") + emblem("#3A86FF", "#E8A800")),
    ("Male_Superhero Skin", "Superhero",
     look("#FFCFA6", "#1D4ED8", "#FFD23F", "#1D4ED8", "#D62828", "#111111", boots="#D62828",
          glove="#D62828"),
     long_cape("#D62828", "#FFD23F") + eye_mask("#D62828") + belt("#FFD23F", "#D62828")
     + emblem("#D62828", "#FFD23F")),
    ("Male_Viking Skin", "Viking",
     look("#F0C29A", "#7F5539", "#D4A017", "#582F0E", "#3A2A1A", "#D4A017", boots="#3A2A1A",
          forearm="#7F5539"),
     helmet("#9AA1AD") + horns("#F2E8CF") + fur_collar("#E9DCC9") + round_shield("#8B5A2B", "#D4A017", "#D4A017")
     + [seg("Head", "roundedBox", head(0, -0.75, 0.65), (1.3 * R, 1.0 * R, 0.55 * R), "#D4A017", bevel=0.45)]),
    ("Male_Robot Skin", "Robot",
     look("#B8C0CC", "#8D99AE", "#00F5D4", "#6C7A89", "#4A5568", "#8D99AE", eye="#00F5D4", cheek="#8D99AE",
          hairStyle="none", glove="#4A5568", forearm="#6C7A89"),
     antenna("#4A5568", "#FF006E") + shoulder_pads("#E8A800") + emblem("#00F5D4", "#E8A800")
     + jet_pack("#6C7A89", "#2D3748", "#00F5D4", "#E0FFFA")
     + [seg("Head", "roundedBox", head(0, 0.1, 0.82), (1.5 * R, 0.35 * R, 0.3 * R), "#00F5D4", bevel=0.45)]),
    ("Female_Dragon Skin", "Dragon Rider",
     look("#F6C9A8", "#2D6A4F", "#FFD23F", "#1B4332", "#1B4332", "#9D0208", hairStyle="long",
          boots="#9D0208"),
     horns("#FFD23F") + circlet("#FFD23F", "#9D0208") + wings("#40916C", "#FFD23F")
     + long_tail("#2D6A4F", "#FFD23F")),
]


def template(name, segments):
    skeleton = [{"name": "QuickRigCharacter_" + b, "position": list(ORIGINS[b])} for b in BONES]
    return {
        "name": name,
        "components": [{"type": "SkinFollowController"}],
        "children": [
            {"name": "Skeleton", "children": skeleton},
            {"name": "Body", "components": [{
                "type": "SkinnedMeshRenderer",
                "bones": ["Skeleton/QuickRigCharacter_" + b for b in BONES],
                "materials": ["Skin Cloth"],
                "glossiness": 0.25,
                "castShadows": True,
                "segments": segments,
            }]},
        ],
    }


def write(path, doc):
    with open(path, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


def family(folder, inner, entries):
    os.makedirs(folder, exist_ok=True)
    names = []
    for entry in entries:
        name, title, free, colours, pieces = entry
        write(os.path.join(folder, name + ".prefab"), template(name, body(colours) + pieces))
        write(os.path.join(folder, name + ".asset"), {
            "title": title, "isFree": free, "skinTemplate": name + ".prefab",
            "fillSprite": name + "_default.png", "outlineSprite": name + "_outline.png",
            "selectionSprite": name + "_selection.png"})
        names.append({"path": inner + "/" + name + ".asset"})
    write(os.path.join(folder, "_Skin Order Model.asset"), {"names": names})


if __name__ == "__main__":
    family("content/skins/classic", "Assets/_Game/Skins/Classic", CLASSIC)
    family("content/skins/ultimate", "Assets/_Game/Skins/Ultimate",
           [(n, t, False, c, p) for n, t, c, p in ULTIMATE])
