#!/usr/bin/env python3
"""Puts the coin counters, the coin flight layer, the world progress bars and the UI art (icons,
toggles, tutorial hands) into content/scenes/main.json. Idempotent: run it again after the scene
changed elsewhere. "art:NAME" sprites are drawn in content/ui/art/NAME.svg."""

import json
import os

PATH = os.path.join(os.path.dirname(__file__), "..", "content", "scenes", "main.json")


def find(o, name):
    if o.get("name") == name:
        return o
    for c in o.get("children", []):
        r = find(c, name)
        if r:
            return r
    return None


def rect(**kw):
    return dict({"type": "RectTransform"}, **kw)


def text(value, size, color="#FFFFFF", **kw):
    return dict({"type": "Text", "text": value, "fontSize": size, "color": color,
                 "font": "Comfortaa-Bold"}, **kw)


def element():
    return [{"type": "ScreenElementController", "animationDuration": 0.3, "blockDuration": 0.3},
            {"type": "ScaleScreenElementAnimator"}]


def coin_pill(path, position, anchors=None, counter=False):
    """A rounded pill with a coin icon and the count."""
    r = rect(anchoredPosition=position, sizeDelta=[280, 110])
    if anchors:
        r["anchorMin"] = anchors
        r["anchorMax"] = anchors
    comps = [r, {"type": "Image", "sprite": "rounded:50", "color": "#2B2F55CC",
                 "raycastTarget": False}] + element()
    if counter:
        comps += [{"type": "CurrencyView", "text": path + "/Count", "coinImage": path + "/Icon"},
                  {"type": "DefaultCoinTarget"}]
    return {"name": "Coins", "components": comps, "children": [
        {"name": "Icon", "template": "ui/flying_coin", "position": [-82, 0, 0]},
        {"name": "Count", "components": [
            rect(anchoredPosition=[62, 0], sizeDelta=[150, 100]),
            text("", 56, alignment="MiddleLeft")]},
    ]}


def world_bar(path, y, k=1.0):
    def icon(name, x):
        return {"name": name, "components": [
            rect(anchoredPosition=[x * k, 16 * k], sizeDelta=[130 * k, 130 * k]),
            {"type": "Image", "sprite": "art:world_meadow", "color": "#FFFFFF",
             "preserveAspect": True, "raycastTarget": False}]}

    def label(name, x):
        return {"name": name, "components": [
            rect(anchoredPosition=[x * k, -78 * k], sizeDelta=[300 * k, 60 * k]),
            text("", round(34 * k), "#2B2F55", alignment="MiddleCenter")]}

    return {"name": "World Progress", "components": [
        rect(anchoredPosition=[0, y], sizeDelta=[940 * k, 250 * k]),
        {"type": "Image", "sprite": "rounded:60", "color": "#FFFFFFC8", "imageType": "Sliced",
         "raycastTarget": False},
        {"type": "WorldProgressView", "progressView": path + "/Bar",
         "worldStart": path + "/Start Icon", "worldEnd": path + "/End Icon",
         "worldStartText": path + "/Start Label", "worldEndText": path + "/End Label"},
    ] + element(), "children": [
        {"name": "Bar", "components": [
            rect(anchoredPosition=[0, 16 * k], sizeDelta=[520 * k, 46 * k]),
            {"type": "Image", "sprite": "rounded:23", "color": "#2B2F5540",
             "imageType": "Sliced", "raycastTarget": False},
            {"type": "ProgressView", "mode": "Size", "duration": 0.6, "ease": "OutCubic",
             "minimum": 46 * k, "fill": path + "/Bar/Fill"}],
            "children": [{"name": "Fill", "components": [
                rect(anchorMin=[0, 0], anchorMax=[0, 1], pivot=[0, 0.5],
                     anchoredPosition=[0, 0], sizeDelta=[46 * k, 0]),
                {"type": "Image", "sprite": "rounded:23", "color": "#FFD54A",
                 "imageType": "Sliced", "raycastTarget": False}]}]},
        icon("Start Icon", -330), icon("End Icon", 330),
        label("Start Label", -330), label("End Label", 330),
    ]}


def icon_button(obj, sprite, size, icon_size, color=None):
    """A round button showing one piece of art, its click sound and press animation kept."""
    component(obj, "RectTransform")["sizeDelta"] = [size, size]
    image = component(obj, "Image")
    image["sprite"] = "circle"
    if color:
        image["color"] = color
    obj["children"] = [{"name": "Icon", "components": [
        rect(anchorMin=[0.5, 0.5], anchorMax=[0.5, 0.5], anchoredPosition=[0, 0],
             sizeDelta=[icon_size, icon_size]),
        {"type": "Image", "sprite": sprite, "color": "#FFFFFF", "preserveAspect": True,
         "raycastTarget": False}]}]


def art_toggle(row, view, name):
    """The switch of a settings row shows its on and off images instead of words."""
    v = component(row, view)
    v["onSprite"] = "art:%s_on" % name
    v["offSprite"] = "art:%s_off" % name
    state = find(row, "State")
    state["components"] = [component(state, "RectTransform"), {
        "type": "Image", "sprite": v["onSprite"], "color": "#FFFFFF", "preserveAspect": True,
        "raycastTarget": False}]
    state.pop("children", None)


def tutorial_hint(screen, art, key):
    """A hand showing the gesture over a short line on a dark backing, so the line reads on
    any ground."""
    # Low on the left, beside the character rather than over its legs, in any window shape.
    hint = find(screen, "Hint")
    hint["components"] = [rect(anchorMin=[0, 0], anchorMax=[0, 0], anchoredPosition=[255, 560],
                               sizeDelta=[450, 520])] + element()
    hint["children"] = [
        {"name": "Hand", "components": [
            rect(anchoredPosition=[0, 100], sizeDelta=[260, 260]),
            {"type": "Image", "sprite": art, "color": "#FFFFFF", "preserveAspect": True,
             "raycastTarget": False},
            {"type": "ScaleIdleAnimation", "sizeMultiplier": 1.1, "duration": 0.45}]},
        {"name": "Backing", "components": [
            rect(anchoredPosition=[0, -140], sizeDelta=[430, 160]),
            {"type": "Image", "sprite": "rounded:48", "color": "#2B2F55D9",
             "imageType": "Sliced", "raycastTarget": False}],
            "children": [{"name": "Label", "components": [
                rect(anchorMin=[0, 0], anchorMax=[1, 1], anchoredPosition=[0, 0],
                     sizeDelta=[-40, -20]), text("", 44, wrap=True),
                {"type": "LocalizedText", "key": key}]}]},
    ]


def replace_child(parent, child, index=None):
    kids = parent.setdefault("children", [])
    for i, c in enumerate(kids):
        if c["name"] == child["name"]:
            kids[i] = child
            return
    if index is None:
        kids.append(child)
    else:
        kids.insert(index, child)


def component(obj, kind):
    return next(c for c in obj["components"] if c["type"] == kind)


def main():
    with open(PATH) as f:
        doc = json.load(f)
    ui = next(o for o in doc["objects"] if o["name"] == "UI")

    coins_screen = find(ui, "Currency Screen")
    replace_child(coins_screen, coin_pill("UI/Currency Screen/Coins", [-190, -450], [1, 1],
                                          counter=True))
    main_screen = find(ui, "Main Screen")
    # A top bar (coins, level, settings) above the title; the world bar between the title and
    # the character's head, clear of its legs and of the buttons.
    replace_child(main_screen, coin_pill("UI/Main Screen/Coins", [-360, 790]))
    replace_child(main_screen, world_bar("UI/Main Screen/World Progress", 470, 0.72))
    replace_child(main_screen, {"name": "Level", "components": [
        rect(anchoredPosition=[0, 790], sizeDelta=[300, 100]),
        {"type": "Image", "sprite": "rounded:50", "color": "#FFFFFFE6", "imageType": "Sliced",
         "raycastTarget": False},
        {"type": "LevelIncreaseView", "levelText": "UI/Main Screen/Level/Label",
         "animationDuration": 0.3, "blockDuration": 0.3},
        {"type": "ScaleScreenElementAnimator"}], "children": [{"name": "Label", "components": [
            rect(stretch=True), text("", 52, "#2B2F55", alignment="MiddleCenter")]}]})
    component(find(main_screen, "Title"), "RectTransform")["anchoredPosition"] = [0, -300]
    component(find(main_screen, "Play Button"), "RectTransform")["sizeDelta"] = [540, 200]
    ms = component(main_screen, "MainScreenController")
    ms["worldProgressView"] = "UI/Main Screen/World Progress"

    wp = find(ui, "World Progress Screen")
    for c in wp["components"]:
        if c["type"] == "ScreenController":
            c["type"] = "WorldProgressScreenController"
    wpc = component(wp, "WorldProgressScreenController")
    wpc["worldProgressView"] = "UI/World Progress Screen/World Progress"
    if not any(c["type"] == "CanvasGroup" for c in wp["components"]):
        wp["components"].append({"type": "CanvasGroup", "blocksRaycasts": False})
    replace_child(wp, world_bar("UI/World Progress Screen/World Progress", 380))

    win = find(ui, "Win Screen")
    sub = find(win, "World Progression Sub Screen")
    replace_child(sub, world_bar("UI/Win Screen/World Progression Sub Screen/World Progress",
                                 150))
    component(win, "WinScreenController")["worldProgressView"] = \
        "UI/Win Screen/World Progression Sub Screen/World Progress"

    # Flying coins draw over every screen but the fade cover.
    flight = {"name": "Coin Flight", "components": [
        rect(stretch=True),
        {"type": "CurrencyEarnView", "defaultCoinTarget": "UI/Currency Screen/Coins"}]}
    kids = ui["children"]
    kids[:] = [c for c in kids if c["name"] != "Coin Flight"]
    fade = next((i for i, c in enumerate(kids) if c["name"] == "Fade Screen"), len(kids))
    kids.insert(fade, flight)

    # UI art in place of shapes with words or letters on them.
    icon_button(find(main_screen, "Settings Button"), "art:gear", 150, 112)
    component(find(main_screen, "Settings Button"), "RectTransform")["anchoredPosition"] = [430, 790]
    component(find(main_screen, "Settings Button"), "RectTransform")["sizeDelta"] = [130, 130]
    component(find(find(main_screen, "Settings Button"), "Icon"), "RectTransform")["sizeDelta"] = [
        96, 96]

    # The win title rides on its ribbon, so the ribbon never shows empty, in a pink deep
    # enough for white words.
    win = find(ui, "Win Screen")
    ribbon, title = find(win, "Title Ribbon"), find(win, "Title")
    if title in win["children"]:
        win["children"].remove(title)
        title["components"] = [c for c in title["components"]
                               if c["type"] not in ("ScreenElementController",
                                                    "ScaleScreenElementAnimator")]
        component(title, "RectTransform").update(stretch=True)
        component(title, "RectTransform").pop("anchoredPosition", None)
        component(title, "RectTransform").pop("sizeDelta", None)
        ribbon["children"] = [title]
    component(ribbon, "Image")["color"] = "#CF2E68"
    component(win, "WinScreenController")["titleText"] = "UI/Win Screen/Title Ribbon/Title"
    # The scene behind the win screen dims enough for its words to read on any sky.
    background = find(win, "Background")
    component(background, "Image")["color"] = "#2B2F5500"
    component(background, "FadeScreenElementAnimator")["fade"] = [0, 0.75]
    for name, sprite in (("Retry Button", "art:retry"), ("Home Button", "art:home")):
        button = find(find(ui, "Gameplay Screen"), name)
        component(find(button, "Icon"), "Image")["sprite"] = sprite
    settings = find(ui, "Settings Screen")
    art_toggle(find(settings, "Sound"), "SoundToggleView", "sound")
    art_toggle(find(settings, "Vibration"), "HapticToggleView", "vibration")
    tutorial_hint(find(ui, "Tutorial Tap Screen"), "art:hand_tap", "Tutorial/Tap")
    tutorial_hint(find(ui, "Tutorial Hold Screen"), "art:hand_hold", "Tutorial/Hold")

    with open(PATH, "w") as f:
        json.dump(doc, f, indent=1, ensure_ascii=False)
        f.write("\n")


if __name__ == "__main__":
    main()
