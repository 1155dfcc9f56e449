#!/usr/bin/env python3
"""Writes the prop templates (content/templates/props/) and the obstacle-course levels built from
them (content/scenes/levels/), and keeps the level order in content/settings/level_management.json.

Levels are described below as a walkway with pieces along it; the script turns them into scene
files. Edit a level here and run the script again (it is deterministic), then re-record the
level's solution with scripts/record-solution.

    python3 tools/course_builder.py
"""

import json
import math
import os
import random

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")


# ---- object helpers -------------------------------------------------------------------------

def obj(name, position=None, rotation=None, scale=None, components=None, children=None, **extra):
    o = {"name": name}
    if position is not None:
        o["position"] = [round(v, 4) for v in position]
    if rotation is not None:
        o["rotation"] = rotation
    if scale is not None:
        o["scale"] = scale if isinstance(scale, (int, float)) else [round(v, 4) for v in scale]
    o.update(extra)
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def mesh(kind="box", color="#FFFFFF", **extra):
    m = {"type": "MeshRenderer", "mesh": kind, "color": color}
    m.update(extra)
    return m


def box_collider(size=(1, 1, 1), **extra):
    c = {"type": "BoxCollider", "size": list(size)}
    c.update(extra)
    return c


def sphere_collider(radius=0.5, **extra):
    c = {"type": "SphereCollider", "radius": radius}
    c.update(extra)
    return c


def body(**fields):
    b = {"type": "Rigidbody"}
    b.update(fields)
    return b


def comp(kind, **fields):
    c = {"type": kind}
    c.update(fields)
    return c


def solid(name, position, size, color, kind="box", layer=None, **extra):
    """A visible box with a matching collider (scaled unit box)."""
    o = obj(name, position, scale=list(size), components=[mesh(kind, color, **extra), box_collider()])
    if layer:
        o["layer"] = layer
    return o


def model(path, **extra):
    """A glTF model from content/models/ (tools/gen_models.py), in its own colours."""
    m = {"type": "MeshRenderer", "model": path, "color": "#FFFFFF"}
    m.update(extra)
    return m


def visual(name, position, size, color, kind="box", rotation=None, **extra):
    return obj(name, position, rotation=rotation, scale=list(size), components=[mesh(kind, color, **extra)])


def write_json(path, doc):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


# ---- prop templates -------------------------------------------------------------------------

GLASS = "#BFE6FF"
OBSTACLE_RED = "#FF5A5F"
OBSTACLE_ORANGE = "#FF9F1C"
OBSTACLE_PURPLE = "#9B5DE5"
STEEL = "#B8C4CC"
WOOD = "#B5834F"


def shards(name, size, color, count=8, seed=1, mass=0.05):
    """Broken pieces laid out over a pane of `size`, hidden until it breaks."""
    rnd = random.Random(seed)
    pieces = []
    cols = max(1, int(round(math.sqrt(count))))
    rows = max(1, count // cols)
    for i in range(cols):
        for j in range(rows):
            w, h = size[0] / cols, size[1] / rows
            p = [-size[0] / 2 + w * (i + 0.5), -size[1] / 2 + h * (j + 0.5), 0]
            pieces.append(obj(f"Shard {i * rows + j}", p,
                              rotation=[0, 0, rnd.uniform(-20, 20)],
                              scale=[w * 0.9, h * 0.9, max(size[2], 0.04)],
                              components=[mesh("box", color, alpha=0.5, glossiness=0.8),
                                          box_collider(), body(mass=mass)]))
    return obj(name, active=False, children=pieces)


def templates():
    t = {}
    # A giant hand on an arm that swings up beside the walkway and slams down across it.
    t["stomping_hand"] = obj("Stomping Hand", rotation=[90, 0, 0], components=[
        body(isKinematic=True, mass=20), comp("StompingHand", rotTime=1.2, stompSound="HandStomp", enableOnLevelStart=True),
        # Its shadow marks the walkway where the palm lands, darkening as it comes down.
        comp("DropShadowView", casterOffset=[0, 0, 2.25], landingAngles=[90, 0, 0], size=[2.6, 0.01, 1.2],
             maxDistance=4, faintest=0.12, darkest=0.6)], children=[
        # The colliders of the arm and the palm; the hand with its fingers is one model.
        obj("Shoulder", [0, 0, 0], scale=[0.6, 0.6, 0.6]),
        obj("Arm", [0, 0, 1.1], scale=[0.36, 0.36, 2.0], components=[box_collider()]),
        obj("Palm", [0, 0, 2.25], scale=[2.4, 0.95, 0.36], components=[box_collider()]),
        obj("Thumb", [1.3, 0.1, 2.05], scale=[0.3, 0.3, 0.6]),
        obj("Model", components=[model("models/stomping_hand.glb")]),
    ])
    # A bat on a post that turns in quarter turns; two of them sweep across the walkway.
    t["baseball_bat"] = obj("Baseball Bat", components=[
        body(isKinematic=True, mass=20), comp("Baseball", quarterRotateAm=0.8, enableOnLevelStart=True),
        comp("HitSoundView", sound="BatWhack", minSpeed=1.5)], children=[
        visual("Post", [0, 0.6, 0], [0.5, 1.2, 0.5], STEEL, "cylinder"),
        obj("Bat", [0, 0.75, 1.9], scale=[0.34, 0.34, 3.0],
            components=[mesh("capsule", WOOD), box_collider()]),
        visual("Cap", [0, 1.25, 0], [0.6, 0.2, 0.6], OBSTACLE_RED, "cylinder"),
    ])
    # A ball: the launcher's shot and the pit's filling alike.
    t["beach_ball"] = obj("Beach Ball", components=[
        sphere_collider(0.5, material={"name": "Ball", "bounciness": 0.6, "dynamicFriction": 0.3,
                                       "staticFriction": 0.3}),
        body(mass=3, angularDrag=0.2),
        comp("BallColors", colors=["#FF5A5F", "#FFD23F", "#3BCEAC", "#0EAD69", "#540D6E"]),
        mesh("sphere", "#FFFFFF", glossiness=0.6)])
    t["ball_shooter"] = obj("Ball Shooter", rotation=[0, 90, 0], components=[
        comp("BallShooter", enableOnLevelStart=True, shootForce=7, scale=0.9, ball="props/beach_ball",
             shotSound="LauncherShot")], children=[
        visual("Barrel", [0, 0, -0.4], [0.9, 0.9, 1.4], OBSTACLE_ORANGE, "cylinder",
               rotation=[90, 0, 0]),
        visual("Muzzle", [0, 0, 0.3], [1.0, 0.15, 1.0], "#333344", "cylinder", rotation=[90, 0, 0]),
        visual("Base", [0, -0.5, -0.4], [1.2, 0.4, 1.4], STEEL, "roundedBox", bevel=0.3),
    ])
    # A door that slides out of the way when the character comes up to it.
    t["ball_pit_door"] = obj("Ball Pit Door", rotation=[0, 180, 0], children=[
        obj("Slider", [0, 0, 0], components=[body(isKinematic=True)], children=[
            obj("Panel", [0, 1.0, 0], scale=[1.8, 2.0, 0.2],
                components=[mesh("roundedBox", OBSTACLE_ORANGE, bevel=0.2), box_collider()]),
            visual("Window", [0, 1.4, -0.12], [0.8, 0.5, 0.02], GLASS),
            obj("Sensor", [0.6, 1.0, 1.6],
                components=[box_collider([2.6, 2.0, 1.0], isTrigger=True), comp("BallPitDoor", openSound="DoorSlide")]),
        ]),
    ])
    # The sweet rain's treats, on the colliders the vegetables had: a wrapped candy, a gumball
    # and a macaron.
    for name, kind, size, treat, mass in [("carrot", "capsule", [0.16, 0.5, 0.16], "candy_stick", 0.4),
                                          ("tomato", "sphere", [0.3, 0.3, 0.3], "gumball", 0.3),
                                          ("cabbage", "sphere", [0.44, 0.44, 0.44], "macaron", 0.6)]:
        collider = (sphere_collider(0.5) if kind == "sphere" else
                    {"type": "CapsuleCollider", "radius": 0.5, "height": 1.0})
        t[name] = obj(name.title(), scale=size, components=[
            model(f"models/{treat}.glb", glossiness=0.4), collider,
            body(mass=mass, angularDrag=0.5)])
    t["vegetable_rain"] = obj("Vegetable Rain", components=[
        comp("VegetableRain", vegetables=["props/carrot", "props/tomato", "props/cabbage"],
             offsetMin=[-1.1, 0, -1.4], offsetMax=[1.1, 0.6, 1.4], rainTime=0.4)], children=[
        visual("Cloud", [0, 0.8, 0], [3.2, 0.9, 3.4], "#FFFFFF", "sphere", alpha=0.9),
        visual("Cloud Puff", [0.9, 1.1, 0.6], [1.6, 0.9, 1.6], "#FFFFFF", "sphere"),
    ])

    def glass(name, kind, size, force, seed, extra=(), layer=None, pieces_path="Pane/Pieces"):
        """A pane stretched to `size`; its pieces undo the stretch so they keep their own size."""
        pieces = shards("Pieces", size, GLASS, 9, seed=seed)
        pieces["scale"] = [1 / size[0], 1 / size[1], 1 / size[2]]
        o = obj(name, scale=size, components=[
            mesh("box", GLASS, alpha=0.4, glossiness=0.9), box_collider(),
            comp(kind, breakForce=force, pieces=pieces_path, breakSound="GlassBreak")] + list(extra),
            children=[pieces])
        if layer:
            o["layer"] = layer
        return o

    pane = [2.6, 2.4, 0.1]
    t["glass_pane"] = obj("Glass Pane", children=[
        dict(glass("Pane", "Glass", pane, 0.6, 1), position=[0, 1.2, 0]),
        visual("Sill", [0, 0.03, 0], [2.7, 0.06, 0.2], STEEL)])
    # The door's pane slides up and down in its frame; its pieces stay where it broke.
    t["glass_door"] = obj("Glass Door", children=[
        dict(glass("Pane", "GlassDoor", pane, 0.6, 2, extra=[
            body(isKinematic=True),
            comp("MovingObject", destination=[0, 2.2, 0], forwardMoveTime=0.8, backMoveTime=0.8,
                 startWaitTime=1.5, endWaitTime=1.5, ease="InOutSine", **{"return": True})]),
             position=[0, 1.2, 0]),
        visual("Left Post", [-1.45, 1.6, 0], [0.25, 3.2, 0.3], STEEL),
        visual("Right Post", [1.45, 1.6, 0], [0.25, 3.2, 0.3], STEEL),
        visual("Lintel", [0, 3.3, 0], [3.15, 0.25, 0.3], STEEL)])
    # A glass floor strong enough to walk on, not to be slammed onto.
    t["top_glass"] = dict(glass("Top Glass", "TopGlass", [2.6, 0.12, 2.4], 5, 3, layer="Water",
                                pieces_path="Pieces"),
                          position=[0, -0.06, 0])
    t["vase"] = obj("Vase", components=[
        mesh("cylinder", "#4CC9F0", glossiness=0.6), box_collider([1, 1, 1]),
        body(mass=0.5), comp("Vase", pieces="Pieces", breakSound="VaseBreak")], scale=[0.4, 0.7, 0.4],
        children=[shards("Pieces", [1, 1, 0.3], "#4CC9F0", 6, seed=5, mass=0.05)])
    # A springy bed held to the world at its corners.
    t["trampoline"] = obj("Trampoline", components=[
        mesh("cylinder", "#3A86FF"),
        box_collider([2.0, 0.2, 2.0], material={"name": "Trampoline Bed", "bounciness": 0.8}),
        body(mass=3, constraints=2 | 8 | 16 | 32 | 64),
        comp("Trampoline", springVal=300, damperVal=2),
        comp("RigidIterations", solverIterations=12, solverVelocityIterations=4),
        comp("TrampolineSurface")], children=[
        obj("Spring " + c, [x, 0, z], components=[comp("JointCreator")])
        for c, x, z in (("A", -0.9, -0.9), ("B", 0.9, -0.9), ("C", -0.9, 0.9), ("D", 0.9, 0.9))] + [
        obj("Lines", components=[comp("TrampolineLines")]),
        visual("Rim", [0, -0.02, 0], [2.2, 0.15, 2.2], OBSTACLE_RED, "torus", tube=0.12)])
    # Wind blowing across the walkway; its streaks show where it reaches.
    t["wind_zone"] = obj("Wind Zone", rotation=[0, 90, 0], components=[
        box_collider([3.0, 3.0, 3.2], center=[0, 1.5, 0], isTrigger=True),
        comp("Wind", minForce=18, maxForce=32)], children=[
        visual(f"Streak {i}", [(-1.2 + i * 0.8), 0.5 + (i % 3) * 0.8, -0.5 + (i % 2)],
               [0.06, 0.06, 1.4], "#FFFFFF", "capsule", rotation=[90, 0, 0], alpha=0.5)
        for i in range(4)])
    t["pusher_wall"] = obj("Pusher Wall", components=[
        body(isKinematic=True, mass=100), box_collider([3.0, 2.6, 0.6], center=[0, 1.3, 0]),
        comp("Move", moveDir=[0, 0, 0.6])], children=[
        # An avalanche of snow boulders rolling in front of the pushing box.
        obj("Wall", [0, 1.3, 0], scale=[3.0, 2.6, 0.6]),
        obj("Stripe", [0, 1.6, 0.31], scale=[2.6, 0.3, 0.02]),
        obj("Model", components=[model("models/avalanche.glb")])])
    # A windmill turning across the walkway: pass while its sails point away from the path.
    t["windmill"] = obj("Windmill", components=[
        body(isKinematic=True, mass=50), comp("Rotate", rotateAm=[0, 0, 55], enableOnLevelStart=True)], children=[
        visual("Hub", [0, 0, -0.2], [0.6, 0.6, 0.4], STEEL, "cylinder", rotation=[90, 0, 0]),
        obj("Sail A", [0, 1.35, 0], scale=[0.5, 2.3, 0.2],
            components=[mesh("roundedBox", OBSTACLE_ORANGE, bevel=0.3), box_collider()]),
        obj("Sail B", [0, -1.35, 0], scale=[0.5, 2.3, 0.2],
            components=[mesh("roundedBox", OBSTACLE_ORANGE, bevel=0.3), box_collider()]),
    ])
    t["rocking_chair"] = obj("Rocking Chair", components=[
        body(mass=4), comp("RockingChair", com="COM"), box_collider([0.8, 0.2, 0.9], center=[0, 0.5, 0])],
        children=[obj("COM", [0, 0.15, 0]),
                  visual("Seat", [0, 0.5, 0], [0.8, 0.12, 0.8], WOOD, "roundedBox", bevel=0.2),
                  visual("Back", [0, 1.0, -0.38], [0.8, 1.0, 0.1], WOOD, "roundedBox", bevel=0.2),
                  visual("Rocker L", [-0.35, 0.12, 0], [0.08, 0.12, 1.2], "#7A5230", "capsule",
                         rotation=[90, 0, 0]),
                  visual("Rocker R", [0.35, 0.12, 0], [0.08, 0.12, 1.2], "#7A5230", "capsule",
                         rotation=[90, 0, 0])])
    t["ambulance"] = obj("Ambulance", components=[
        body(mass=60, drag=0.6, constraints=16 | 32 | 64),
        box_collider([1.8, 1.5, 3.2], center=[0, 0.95, 0],
                     material={"name": "Tyres", "dynamicFriction": 0.05, "staticFriction": 0.05}),
        comp("AmbulanceView", force=260, sirenSound="AmbulanceSiren"),
        # Its lights fall on the road ahead of it, up to the character's heels.
        comp("ApproachWarningView", front=1.7, lead=8, pastCharacter=2.5, warnDistance=30, flashRate=2)], children=[
        visual("Body", [0, 1.05, -0.3], [1.8, 1.5, 2.6], "#FFFFFF", "roundedBox", bevel=0.2),
        visual("Cab", [0, 0.8, 1.25], [1.7, 1.0, 0.8], "#FFFFFF", "roundedBox", bevel=0.3),
        visual("Windscreen", [0, 1.05, 1.66], [1.4, 0.4, 0.02], GLASS),
        visual("Stripe", [0, 0.9, -0.3], [1.82, 0.2, 2.62], OBSTACLE_RED),
        visual("Light", [0, 1.9, 0.6], [0.4, 0.2, 0.3], "#2196F3", "roundedBox", emission="#2196F3"),
    ] + [visual(f"Wheel {i}", [sx * 0.9, 0.3, sz], [0.6, 0.25, 0.6], "#222222", "cylinder",
                rotation=[0, 0, 90]) for i, (sx, sz) in enumerate(((-1, -1.1), (1, -1.1), (-1, 1.1), (1, 1.1)))])
    # A pendulum axe, hung from a hinge and started with a push.
    t["axe"] = obj("Axe", components=[
        body(mass=6, angularDrag=0),
        {"type": "HingeJoint", "axis": [0, 0, 1], "autoConfigureConnectedAnchor": True},
        comp("AxeView", enableOnLevelStart=True, velocity=[0, 0, 11], minimumImpact=6, block="Blade",
             transparencyToCamera={"curve": {"keys": [[0, 0.15], [1, 1]]}, "x": 6, "y": 1})],
        children=[
            visual("Pivot", [0, 0, 0], [0.4, 0.4, 0.4], STEEL, "sphere"),
            obj("Handle", [0, -1.4, 0], scale=[0.16, 2.8, 0.16],
                components=[mesh("cylinder", WOOD), box_collider()]),
            obj("Blade", [0, -2.9, 0], scale=[1.3, 0.7, 0.12],
                components=[mesh("roundedBox", STEEL, bevel=0.2, glossiness=0.9), box_collider()]),
        ])
    t["candy_crate"] = obj("Candy Crate", components=[
        mesh("roundedBox", "#FF70A6", bevel=0.2), box_collider(), body(mass=0.6),
        comp("Breakable", pieces="Pieces", breakSound="CrateBreak"), comp("BreakableView")], scale=[0.7, 0.7, 0.7],
        children=[shards("Pieces", [1, 1, 0.5], "#FFD6E8", 4, seed=7, mass=0.1)])
    t["carpet"] = obj("Carpet", components=[
        {"type": "Cloth", "size": [2.2, 3.0], "resolutionX": 10, "resolutionZ": 12, "mass": 1.5,
         "stiffness": 0.9, "friction": 0.8, "pinMinZ": True},
        {"type": "ClothRenderer", "color": "#C0392B"}, comp("CarpetView")])
    for name, size, color in [("snow_block", [0.5, 0.35, 0.35], "#F1FAFF"),
                              ("ice_chunk", [0.35, 0.3, 0.4], "#A8DADC")]:
        t[name] = obj(name.replace("_", " ").title(), scale=size, components=[
            mesh("roundedBox", color, bevel=0.3), box_collider(), body(mass=0.3),
            comp("HitSoundView", sound="SnowCrunch", minSpeed=0.6)])
    t["snow_heap"] = obj("Snow Heap", components=[
        comp("HeapView", count=10, templates=["props/snow_block", "props/ice_chunk"],
             center=[0, 0.8, 0], extents=[0.8, 0.5, 1.0])], children=[
        visual("Mound", [0, 0, 0], [2.0, 0.6, 2.4], "#FFFFFF", "sphere")])
    t["gum"] = obj("Gum", scale=0.3, components=[
        mesh("sphere", "#FF8FAB", glossiness=0.7), sphere_collider(0.5), body(mass=0.15),
        comp("StickyObjectView", stickSound="GumStick")])
    # Pack pieces: a lift that goes up and down, and a board on a balance axis.
    t["lift_platform"] = obj("Lift Platform", children=[
        obj("Platform", layer="Water", components=[
            body(isKinematic=True), box_collider([2.6, 0.4, 1.6]),
            {"type": "MovingPlatformMover", "speed": 0.35, "enableOnLevelStart": True},
            comp("MovingPlatformGround"), comp("MovingPlatformObstacle"), comp("RigidbodyObstacle")],
            children=[visual("Top", [0, 0, 0], [2.6, 0.4, 1.6], "#FFD166", "roundedBox", bevel=0.15),
                      obj("start", [0, 0, 0]), obj("end", [0, 0.55, 0])]),
    ])
    t["balance_board"] = obj("Balance Board", layer="Water", components=[
        box_collider([2.6, 0.2, 2.0]), comp("BalancingPlatformAxes", balanceAxis="Axis"),
        comp("BalancingPlatformCenter", balanceCenter="Centre"),
        {"type": "MeshCollider", "points": [[-1.3, -0.1, -1], [1.3, -0.1, -1], [-1.3, 0.1, -1],
                                            [1.3, 0.1, -1], [-1.3, -0.1, 1], [1.3, -0.1, 1],
                                            [-1.3, 0.1, 1], [1.3, 0.1, 1]]},
        comp("FlexPlatformObstacle")], children=[
        visual("Board", [0, 0, 0], [2.6, 0.2, 2.0], WOOD, "roundedBox", bevel=0.1),
        obj("Axis", [0, -0.2, 0]), obj("Centre", [0, -0.2, 0])])
    # The two special finishes.
    t["vending_machine"] = obj("Vending Machine", components=[
        body(mass=6, angularDrag=0.1), box_collider([1.1, 2.3, 0.6], center=[0, 1.15, 0]),
        comp("VendingMachineWinController", canForce=4, minCollisionForce=1,
             vendingMachine=".", relay="Top Sensor", can="Can", crashSound="MachineCrash")],
        children=[
        obj("Cabinet", [0, 1.15, 0], scale=[1.1, 2.3, 0.6]),
        obj("Front", [0, 1.35, -0.31], scale=[0.8, 1.3, 0.02]),
        obj("Slot", [0, 0.4, -0.31], scale=[0.6, 0.2, 0.02]),
        obj("Top Sensor", [0, 2.1, 0], components=[
            box_collider([1.1, 0.4, 0.6], isTrigger=True), comp("ColliderRelay")]),
        obj("Can", [0, 0.4, -0.5], scale=[0.14, 0.22, 0.14], components=[
            model("models/can.glb", glossiness=0.6), body(mass=0.2, isKinematic=True)]),
        obj("Model", components=[model("models/vending_machine.glb")]),
    ])
    t["grave"] = obj("Grave", children=[
        obj("Pit Sensor", [0, -0.9, 0], components=[
            box_collider([1.4, 1.2, 2.2], isTrigger=True), comp("ColliderRelay")]),
        obj("Win", components=[comp("GraveWinController", relay="Pit Sensor")]),
        solid("Pit Floor", [0, -1.75, 0], [1.6, 0.5, 2.4], "#5B3A29"),
        solid("Pit Wall L", [-0.95, -0.9, 0], [0.3, 1.8, 2.6], "#6D4C3D"),
        solid("Pit Wall R", [0.95, -0.9, 0], [0.3, 1.8, 2.6], "#6D4C3D"),
        solid("Pit Wall Back", [0, -0.9, 1.3], [1.6, 1.8, 0.3], "#6D4C3D"),
        solid("Headstone", [0, 0.8, 1.7], [1.2, 1.6, 0.3], "#9AA5B1", "roundedBox", bevel=0.4),
        visual("Mound", [1.8, 0.1, 0.4], [1.2, 0.5, 2.0], "#7F5539", "sphere"),
    ])
    # Crates held still until the level starts, then free to be knocked over.
    t["crate_stack"] = obj("Crate Stack", components=[comp("WakeRigids"), comp("SetProperties", mass=1.5)],
                           children=[obj(f"Crate {i}", [(i % 2) * 0.05, 0.35 + i * 0.7, 0], scale=[0.7, 0.7, 0.7],
                                         components=[mesh("roundedBox", "#E9C46A", bevel=0.15), box_collider(),
                                                     body(mass=1.5), comp("RigidbodyObstacle")])
                                     for i in range(3)])
    # A ramp that turns slippery once the character is on it.
    t["slippery_ramp"] = obj("Slippery Ramp", children=[
        obj("Ramp", layer="Water", rotation=[-8, 0, 0], scale=[2.6, 0.3, 4.0],
            components=[mesh("box", "#CDEBFF", glossiness=0.9), box_collider()]),
        obj("Sensor", [0, 0.9, 0], components=[
            box_collider([2.6, 1.2, 3.6], isTrigger=True),
            comp("LowerFriction", ramp="Ramp",
                 material={"name": "Ice", "dynamicFriction": 0.05, "staticFriction": 0.05})])])
    # A ring of stones, laid out once with its ring builder.
    ring = [visual(f"Stone {i}", [2 * math.sin(math.radians(60 * (i + 1))), 0.3,
                                  2 * math.cos(math.radians(60 * (i + 1)))], [0.5, 0.6, 0.5],
                   "#8D99AE", "roundedBox", rotation=[0, 60 * (i + 1), 0], bevel=0.4) for i in range(6)]
    t["stone_ring"] = obj("Stone Ring", components=[comp("NGon", template="props/stone")],
                          children=[obj("6-gon", children=ring)])
    t["stone"] = visual("Stone", [0, 0.3, 0], [0.5, 0.6, 0.5], "#8D99AE", "roundedBox", bevel=0.4)
    # Pebbles scattered once by the authoring tool.
    rnd = random.Random(11)
    t["pebbles"] = obj("Pebbles", components=[comp("RandomizeRotations")], children=[
        visual(f"Pebble {i}", [rnd.uniform(-0.5, 0.5), 0.1, rnd.uniform(-5, 0)], [0.25, 0.15, 0.2],
               "#ADB5BD", "sphere", rotation=[rnd.uniform(0, 360), rnd.uniform(0, 360), 0])
        for i in range(8)])
    # Steps the physics by hand when a level turns automatic stepping off; idle otherwise.
    t["physics_updater"] = obj("Physics Updater", components=[comp("QuenbyPhysicsUpdater")])
    # A beacon the prop pack colours through its colour setter.
    t["beacon"] = obj("Beacon", scale=[0.3, 1.2, 0.3], components=[
        mesh("cylinder", "#FFFFFF"), {"type": "PropertyColor", "color": "#FFBE0BFF"}])
    return t


def write_templates():
    for name, doc in templates().items():
        write_json(os.path.join(ROOT, "templates", "props", name + ".json"), doc)


# ---- levels ---------------------------------------------------------------------------------

# Ground and edge colours per world; obstacles keep their own contrasting colours.
WORLD_LOOK = {
    "meadow": {"ground": "#8FD16F", "edge": "#5E9E48", "accent": "#F6D36B", "island": "#A8DB7E"},
    "beach": {"ground": "#F6DDAA", "edge": "#D9B47A", "accent": "#5FD3C4", "island": "#F8E6BC"},
    "candy": {"ground": "#FFC6E0", "edge": "#E58FB8", "accent": "#B5EAEA", "island": "#FFE3F1"},
    "snow": {"ground": "#EAF6FF", "edge": "#A9C8DD", "accent": "#9AD0EC", "island": "#FFFFFF"},
}

WIDTH = 2.6  # the walkway, as the first levels have it


def intro_camera(start_z, finish_z):
    """The full intro opens high above the start, looking down the course to the arch, so the
    player sees what is coming before the camera drops in behind the character."""
    pos = [2.5, 9.0, start_z - 3.0]
    target = [0.0, 0.0, start_z + 0.6 * (finish_z - start_z)]
    d = [t - p for t, p in zip(target, pos)]
    yaw = math.degrees(math.atan2(d[0], d[2]))
    pitch = math.degrees(math.atan2(-d[1], math.hypot(d[0], d[2])))
    return obj("Camera Start", pos, rotation=[round(pitch, 1), round(yaw, 1), 0])


class Level:
    """A level scene: the walkway and props along +z from the start to the finish."""

    def __init__(self, file, name, world, objective, finish_z):
        self.file, self.name, self.world, self.objective = file, name, world, objective
        self.finish_z = finish_z
        self.look = WORLD_LOOK[world]
        self.children = [obj("Start", [0, 0, 1]),
                         intro_camera(1.0, finish_z)]
        self.finish = True
        self.level_fields = {}
        self.pieces = 0
        self.scenery = []

    def ground(self, z0, z1, width=WIDTH, y=0.0, x=0.0, color=None, name="Walkway"):
        """A piece of walkway from z0 to z1 with its top at y."""
        i = self.pieces
        self.pieces += 1
        length = z1 - z0
        self.children.append(obj(f"{name} {i}", [x, y - 0.5, (z0 + z1) / 2], scale=[width, 1.0, length],
                                 layer="Water",
                                 components=[mesh("box", color or self.look["ground"]), box_collider()]))
        self.children.append(visual(f"Edge {i}", [x, y - 1.35, (z0 + z1) / 2], [width + 0.2, 0.8, length],
                                    self.look["edge"]))

    def gap_marks(self, z):
        self.children.append(visual(f"Gap Mark {len(self.children)}", [0, 0.006, z], [WIDTH, 0.012, 0.12],
                                    "#FFFFFF"))

    def place(self, template, name, position, rotation=None, tweak=None, **fields):
        """A prop from its template; with tweak (a function changing a copy of the template) or
        fields (object fields), the template is written out inline with its changes."""
        if tweak is None:
            o = {"name": name, "template": "props/" + template, "position": [round(v, 4) for v in position]}
            if rotation is not None:
                o["rotation"] = rotation
            o.update(fields)
        else:
            o = json.loads(json.dumps(templates()[template]))
            tweak(o)
            o["name"] = name
            if rotation is not None:
                o["rotation"] = rotation
            base = o.get("position", [0, 0, 0])
            o["position"] = [round(a + b, 4) for a, b in zip(base, position)]
            o.update(fields)
        self.children.append(o)
        return o

    def add(self, o):
        self.children.append(o)
        return o

    def group(self, name, prefix):
        """Props that are met together (the balls of a pit) become one group under the root."""
        members = [c for c in self.children if c["name"].startswith(prefix)]
        self.children = [c for c in self.children if c not in members]
        self.children.append(obj(name, children=members))

    def to_scenery(self, *names):
        """Dressing that is there to be looked at, not met: it goes into the level's Scenery
        group, away from the props the player must deal with."""
        for name in names:
            found = [c for c in self.children if c["name"] == name]
            if not found:
                raise ValueError(f"{self.file}: no {name} to move into the scenery")
            self.children.remove(found[0])
            self.scenery.append(found[0])

    def footprints(self, z0, count, step=0.9):
        for i in range(count):
            right = i % 2 == 1
            self.children.append(obj(f"Footprint {len(self.children)}", [0.25 if right else -0.25, 0.02, z0 + i * step],
                                     rotation=[90, 0, 0], components=[
                {"type": "SpriteRenderer", "texture": "footprint", "size": [0.35, 0.6], "color": "#FFFFFFB0"},
                {"type": "FootstepView", "isFootR": right}]))

    def decorate_unused(self, seed):
        """Islands with the world's trees, rocks or sweets along both sides."""
        rnd = random.Random(seed)
        z = 2.0
        i = 0
        while z < self.finish_z + 2:
            side = -1 if i % 2 else 1
            x = side * rnd.uniform(4.2, 5.4)
            self.children.append(visual(f"Island {i}", [x, -2.75, z], [rnd.uniform(2.2, 3.0), 0.5, rnd.uniform(2.2, 3.0)],
                                        self.look["island"], "sphere"))
            self.children.extend(self.decoration(f"{i}", x, z, rnd))
            z += rnd.uniform(4.5, 6.5)
            i += 1

    def decoration(self, tag, x, z, rnd):
        w = self.world
        if w == "beach":
            return [visual(f"Palm {tag}", [x, -1.6, z], [0.25, 2.4, 0.25], "#B8875A", "cylinder"),
                    visual(f"Frond {tag}", [x, -0.35, z], [1.6, 0.25, 1.6], "#4CBF6B", "sphere")]
        if w == "candy":
            return [visual(f"Lolly Stick {tag}", [x, -1.7, z], [0.12, 2.0, 0.12], "#FFFFFF", "cylinder"),
                    visual(f"Lolly {tag}", [x, -0.5, z], [1.0, 1.0, 0.3], rnd.choice(["#FF70A6", "#70D6FF", "#FFD670", "#E9FF70"]),
                           "sphere", glossiness=0.6)]
        if w == "snow":
            return [visual(f"Pine {tag}", [x, -1.4, z], [1.3, 1.8, 1.3], "#2D6A4F", "cone"),
                    visual(f"Snowcap {tag}", [x, -0.65, z], [0.7, 0.5, 0.7], "#FFFFFF", "cone")]
        return [visual(f"Trunk {tag}", [x, -1.9, z], [0.3, 1.4, 0.3], "#8B5A2B", "cylinder"),
                visual(f"Leaves {tag}", [x, -0.9, z], [1.4, 1.4, 1.4], "#4CAF50", "sphere")]

    def document(self):
        level = comp("LevelController", objectiveText=self.objective, showTutorialTap=False,
                     showTutorialHold=False, startPosition="Level/Start", finishView="Level/Finish",
                     interstitialsEnabled=True, **self.level_fields)
        finish_components = [comp("FinishView", graphic="Level/Finish/Arch", trigger="Level/Finish"),
                             box_collider([2.6, 3, 0.6], isTrigger=True)]
        finish = obj("Finish", [0, 0, self.finish_z], components=finish_components,
                     children=[obj("Arch", template="finish_arch"), obj("Frame", template="finish_frame")])
        if not self.finish:
            finish["position"] = [0, -30, self.finish_z]  # hidden and out of reach
        return {"name": self.name, "objects": [
            obj("Scene Context", components=[comp("SceneContext", installers=["LevelInstaller"])]),
            obj("Level", components=[level], children=self.children[:2] + [finish] + self.children[2:] +
                ([obj("Scenery", children=self.scenery)] if self.scenery else [])),
        ]}


def coin(level, z, x=0.0, y=0.0):
    level.add({"name": f"Coin {len(level.children)}", "template": "coin", "position": [x, y, z]})


def water(level):
    """The sea under the course, as on the first levels: a fall splashes and the camera stays
    above it; props that sink in it go to sleep."""
    level.add(obj("Water", [0, -3, level.finish_z / 2], scale=[80, 1, level.finish_z + 110],
                  components=[mesh("plane", "#4FB3E8"), comp("WaterView"),
                              comp("SunkenProps", depth=1.0)]))


def set_field(component_type, **fields):
    """A tweak that changes fields of the first component of a type, wherever it sits."""
    def tweak(o):
        def visit(node):
            for c in node.get("components", []):
                if c["type"] == component_type:
                    c.update(fields)
                    return True
            return any(visit(ch) for ch in node.get("children", []))
        if not visit(o):
            raise ValueError(f"no {component_type} to tweak")
    return tweak


def course(file, name, world, objective, length, gaps=()):
    """A level with walkway from 0 to `length` (the finish), open water around and below, and
    gaps (z0, z1) cut out of the walkway."""
    level = Level(file, name, world, objective, length)
    water(level)
    z = -1.0
    for g0, g1 in sorted(gaps):
        level.ground(z, g0)
        level.gap_marks(g0 - 0.1)
        level.gap_marks(g1 + 0.1)
        z = g1
    level.ground(z, length + 2.5)
    return level


def levels():
    out = []

    # ---- beach: balls, wind and the first hand ----
    lv = course("beach_balls", "Beach Balls", "beach", "Slip between the flying balls", 26)
    lv.place("ball_shooter", "Shooter 0", [-3.2, 0.7, 9])
    lv.place("ball_shooter", "Shooter 1", [-3.2, 0.7, 17], tweak=set_field("BallShooter", shootForce=8))
    lv.add(solid("Pedestal 0", [2.3, -0.5, 9.6], [0.8, 1.0, 0.8], "#E9C88C"))
    lv.place("vase", "Vase 0", [2.3, 0.36, 9.6])
    lv.add(solid("Pedestal 1", [2.3, -0.5, 17.6], [0.8, 1.0, 0.8], "#E9C88C"))
    lv.place("vase", "Vase 1", [2.3, 0.36, 17.6])
    lv.place("crate_stack", "Crates", [2.1, 0, 21])
    lv.place("beacon", "Beacon", [-2.0, 0.6, 24.5])
    for z in (5, 13, 21.5):
        coin(lv, z)
    coin(lv, 9, x=0.6)
    lv.to_scenery("Pedestal 0", "Vase 0", "Pedestal 1", "Vase 1", "Crates", "Beacon")
    out.append(lv)

    lv = course("windy_pier", "Windy Pier", "beach", "Cross while the wind rests", 28)
    def gusty(o):
        o["components"].append(body(isKinematic=True))
        o["components"].append(comp("MovingObject", enableOnLevelStart=True, destination=[0, 8, 0], forwardMoveTime=0.3,
                                    backMoveTime=0.3, startWaitTime=2.5, endWaitTime=2.0,
                                    **{"return": True}))
    lv.place("wind_zone", "Wind 0", [-0.2, 0, 11], tweak=gusty)
    lv.add(visual("Fan 0", [-2.4, 1.2, 11], [0.9, 0.9, 0.3], OBSTACLE_ORANGE, "cylinder", rotation=[0, 0, 90]))
    lv.place("rocking_chair", "Rocking Chair", [2.0, 0, 5], rotation=[0, -30, 0])
    lv.place("pebbles", "Pebbles", [1.8, 0, 20])
    lv.place("balance_board", "Board", [0, 0.1, 17])
    lv.place("physics_updater", "Physics Updater", [0, 0, 0])
    lv.place("stone_ring", "Stone Ring", [0, -2.7, 30])
    for z in (6, 15, 22):
        coin(lv, z)
    lv.to_scenery("Rocking Chair", "Pebbles", "Physics Updater", "Stone Ring")
    out.append(lv)

    lv = course("stomping_hand", "Stomping Hand", "beach", "Wait for the hand to rise", 24)
    # Slower than the template's hand: a player who waits out one stomp is let by.
    lv.place("stomping_hand", "Hand", [0, 2.6, 10], tweak=set_field("StompingHand", rotTime=1.6))
    lv.footprints(6, 3)
    for z in (6, 16, 20):
        coin(lv, z)
    out.append(lv)

    # ---- candy: sticky, breakable, sweeping ----
    lv = course("gum_drops", "Gum Drops", "candy", "Gum sticks, crates crumble", 24)
    for i, (x, z) in enumerate(((0.3, 6), (-0.3, 9.5), (0.2, 14), (-0.2, 18))):
        lv.place("gum", f"Gum {i}", [x, 0.15, z])
    for i, z in enumerate((11.5, 20)):
        lv.place("candy_crate", f"Crate {i}", [0, 0.35, z])
    for z in (5, 12.5, 16):
        coin(lv, z)
    out.append(lv)

    lv = course("sweet_rain", "Sweet Rain", "candy", "Walk through the falling treats", 26)
    lv.place("vegetable_rain", "Rain", [0, 6, 12])
    for i, x in enumerate((-3.4, 3.4)):
        lv.add(solid(f"Trampoline Stand {i}", [x, -0.7, 12], [2.2, 0.6, 2.2], "#FFFFFF"))
        lv.place("trampoline", f"Trampoline {i}", [x, -0.2, 12])
    # The carrot template's own shape and body, marked as one of the rain's (components given
    # here are added to the template's, not put in their place).
    lv.place("carrot", "Sweet", [0.8, 0.3, 4], components=[comp("Vegetable")])
    for z in (7, 12, 18):
        coin(lv, z)
    lv.to_scenery("Trampoline Stand 0", "Trampoline 0", "Trampoline Stand 1", "Trampoline 1")
    out.append(lv)

    lv = course("bat_swing", "Bat Swing", "candy", "Pass behind the swinging bat", 24)
    # A mat past the arch: cloth settling under the menu would make the walk to the bat depend
    # on how long the player waited before Play.
    lv.place("carpet", "Carpet", [0, 0.06, 25.6])
    # Slower than the template's bat: any pause of half a second to two before it lets it by.
    lv.place("baseball_bat", "Bat", [-1.9, 0, 13], tweak=set_field("Baseball", quarterRotateAm=1.0))
    for z in (7, 17, 20):
        coin(lv, z)
    coin(lv, 13, x=0.7)
    lv.to_scenery("Carpet")
    out.append(lv)

    lv = course("windmill", "Windmill", "candy", "Pass while the sails point away", 24)
    # Broad, slow sails set low: a blind walk meets one, a pause lets it turn by.
    def broad_sails(o):
        for child in o["children"]:
            if child["name"].startswith("Sail"):
                child["scale"][2] = 0.8
        set_field("Rotate", rotateAm=[0, 0, 40])(o)
    lv.place("windmill", "Windmill", [0, 2.2, 12], tweak=broad_sails)
    lv.add(visual("Mill Tower", [2.2, 1.0, 12.3], [1.2, 4.0, 1.2], "#FFFFFF", "cylinder"))
    lv.add(visual("Mill Arm", [1.1, 2.2, 12.2], [2.2, 0.25, 0.25], STEEL))
    for z in (6, 17, 20):
        coin(lv, z)
    out.append(lv)

    lv = course("glass_shop", "Glass Shop", "candy", "Break through the glass", 28, gaps=[(22.0, 24.4)])
    lv.place("glass_pane", "Pane 0", [0, 0, 8])
    lv.place("glass_door", "Door", [0, 0, 14])
    lv.place("glass_pane", "Pane 1", [0, 0, 19])
    lv.place("top_glass", "Glass Floor", [0, 0, 23.2])
    for i, z in enumerate((5, 11, 17)):
        lv.add(solid(f"Shelf {i}", [-2.2, -0.4, z], [0.9, 0.8, 0.9], "#FFFFFF"))
        lv.place("vase", f"Vase {i}", [-2.2, 0.36, z])
    for z in (4, 11, 16.5, 26):
        coin(lv, z)
    lv.to_scenery(*[f"{kind} {i}" for i in range(3) for kind in ("Shelf", "Vase")])
    out.append(lv)

    lv = course("ball_pit", "Ball Pit", "candy", "Wade through the ball pit", 28, gaps=[(21.0, 22.6)])
    lv.place("ball_pit_door", "Pit Door", [0.6, 0, 9])
    for side, x in (("L", -1.45), ("R", 1.45)):
        lv.add(solid(f"Pit Wall {side}", [x, 0.25, 14.5], [0.3, 0.5, 7], "#B5EAEA"))
    # The pit's balls, met as one.
    rnd = random.Random(4)
    for i in range(8):
        lv.place("beach_ball", f"Pit Ball {i}", [rnd.uniform(-1.0, 1.0), 0.3 + (i % 3) * 0.35,
                                                  rnd.uniform(12, 17)],
                 tweak=lambda o: o.update(scale=0.4))
    lv.group("Pit Balls", "Pit Ball ")
    lv.place("lift_platform", "Lift", [0, -0.2, 21.8])
    for z in (6, 14.5, 25):
        coin(lv, z)
    out.append(lv)

    lv = course("vending_machine", "Vending Machine", "candy", "Knock the vending machine over", 22)
    lv.finish = False
    lv.level_fields = {"finishLineEnabled": False, "finishLineTriggerEnabled": False}
    lv.place("slippery_ramp", "Ice Ramp", [0, 0.25, 9])
    lv.place("vending_machine", "Vending Machine", [0, 0, 18.5])
    for z in (5, 14):
        coin(lv, z)
    out.append(lv)

    # ---- snow: heaps, avalanche, axes, the ambulance and the grave ----
    lv = course("snow_heaps", "Snow Heaps", "snow", "Push through the snow heaps", 24)
    for i, (x, z) in enumerate(((0.6, 7), (-0.6, 12), (0.5, 17))):
        lv.place("snow_heap", f"Heap {i}", [x, 0, z])
    for z in (5, 10, 15, 20):
        coin(lv, z)
    out.append(lv)

    lv = course("avalanche", "Avalanche", "snow", "Keep ahead of the sliding wall", 24)
    lv.place("pusher_wall", "Avalanche Wall", [0, 0, -1.5])
    for z in (6, 12, 18):
        coin(lv, z)
    out.append(lv)

    lv = course("axe_pass", "Axe Pass", "snow", "Slip past the swinging axe", 24)
    lv.place("axe", "Axe", [0, 3.5, 12])
    lv.add(visual("Axe Beam", [0, 3.6, 12], [3.4, 0.3, 0.3], STEEL))
    for x in (-1.6, 1.6):
        lv.add(visual(f"Axe Post {x}", [x, 1.8, 12], [0.25, 3.6, 0.25], STEEL))
    for z in (6, 17, 20):
        coin(lv, z)
    out.append(lv)

    lv = Level("ambulance", "Ambulance", "snow", "Reach the pavement before the ambulance", 26)
    water(lv)
    lv.ground(-12, 10, name="Road", color="#6C757D")
    lv.ground(10, 28.5, y=0.3)
    lv.place("ambulance", "Ambulance", [0, 0, -9])
    lv.children[0]["position"] = [0, 0, 1]
    for z in (6, 14, 20):
        coin(lv, z, y=0.3 if z > 10 else 0)
    out.append(lv)

    lv = course("double_hand", "Double Hand", "snow", "Two hands, two rhythms", 28)
    # Two slow hands whose rhythms line up for a player who waits once before the first.
    lv.place("stomping_hand", "Hand 0", [0, 2.6, 10], tweak=set_field("StompingHand", rotTime=1.6))
    lv.place("stomping_hand", "Hand 1", [0, 2.6, 18], tweak=set_field("StompingHand", rotTime=2.0))
    for z in (6, 14, 22):
        coin(lv, z)
    out.append(lv)

    lv = course("gauntlet", "Gauntlet", "snow", "A bat, then an axe", 30)
    lv.place("baseball_bat", "Bat", [-1.9, 0, 8])
    lv.place("axe", "Axe", [0, 3.5, 20])
    lv.add(visual("Axe Beam", [0, 3.6, 20], [3.4, 0.3, 0.3], STEEL))
    for z in (5, 12, 18.5, 26):
        coin(lv, z)
    out.append(lv)

    lv = course("last_rest", "Last Rest", "snow", "Find your way into the grave", 20)
    lv.finish = False
    lv.level_fields = {"finishLineEnabled": False, "finishLineTriggerEnabled": False}
    # The walkway stops at the grave's edge.
    lv.children = [c for c in lv.children if not c["name"].startswith(("Walkway", "Edge"))]
    lv.ground(-1, 20)
    lv.place("grave", "Grave", [0, 0, 21.3])
    lv.ground(22.6, 26)
    for z in (6, 12, 17):
        coin(lv, z)
    out.append(lv)
    return out


def write_levels():
    order_path = os.path.join(ROOT, "settings", "level_management.json")
    with open(order_path) as f:
        order = json.load(f)
    known = {e["scenePath"] for e in order["orderedLevels"]}
    for level in levels():
        write_json(os.path.join(ROOT, "scenes", "levels", level.file + ".json"), level.document())
        path = f"scenes/levels/{level.file}.json"
        if path not in known:
            order["orderedLevels"].append({"scenePath": path, "sceneName": level.name})
    with open(order_path, "w") as f:
        json.dump(order, f, indent=2)
        f.write("\n")


if __name__ == "__main__":
    write_templates()
    write_levels()
