#!/usr/bin/env python3
"""Writes the skin screens' UI templates (content/templates/ui/skin_*.json): the progression
sub-screen of the win screen, the selection panel and its list item. Run from the repository
root after changing a layout here; positions are in the 1080 x 1920 reference canvas."""

import json


def rect(pos=None, size=None, stretch=False, **extra):
    r = {"type": "RectTransform"}
    if stretch:
        r["stretch"] = True
    if pos is not None:
        r["anchoredPosition"] = list(pos)
    if size is not None:
        r["sizeDelta"] = list(size)
    r.update(extra)
    return r


def element(duration=0.3, **extra):
    e = {"type": "ScreenElementController", "animationDuration": duration, "blockDuration": duration}
    e.update(extra)
    return [e, {"type": "ScaleScreenElementAnimator"}]


def label(key, size, color="#FFFFFF", font="Comfortaa-Bold"):
    return {"name": "Label", "components": [
        rect(stretch=True),
        {"type": "Text", "text": "", "fontSize": size, "color": color, "font": font},
        {"type": "LocalizedText", "key": key}]}


def button(name, pos, size, color, key, font_size=64, animated=True, text_color="#FFFFFF"):
    comps = [rect(pos, size), {"type": "Image", "color": color, "sprite": "rounded"},
             {"type": "Button"}, {"type": "ButtonView"}]
    if animated:
        comps += element()
    return {"name": name, "components": comps, "children": [label(key, font_size, text_color)]}


def progression():
    return {
        "name": "Classic Skin Progression",
        "active": False,
        "components": [
            rect(stretch=True),
            {"type": "ClassicSkinProgressionSubScreenController",
             "titleText": "Skin Title", "progressText": "Progress",
             "outlineImage": "Preview/Outline", "fillImage": "Preview/Fill",
             "nextButton": "Next Button", "buyButton": "Buy Button",
             "notNowButton": "Not Now Button", "buyRvButton": "Video Button",
             "loseRvButton": "Lose It Button", "missingCoinsButton": "Missing Coins Button"},
        ],
        "children": [
            {"name": "Skin Title", "components": [
                rect((0, 400), (1000, 150)),
                {"type": "Text", "text": "", "fontSize": 76, "color": "#FFE066", "font": "Comfortaa-Bold"},
                *element()]},
            {"name": "Preview", "components": [rect((0, 20), (640, 640)), *element(0.35)], "children": [
                {"name": "Halo", "components": [
                    rect(stretch=True),
                    {"type": "Image", "sprite": "circle", "color": "#FFFFFF40", "raycastTarget": False}]},
                {"name": "Outline", "components": [
                    rect(stretch=True),
                    {"type": "Image", "color": "#FFFFFF", "preserveAspect": True, "raycastTarget": False}]},
                {"name": "Fill", "components": [
                    rect(stretch=True),
                    {"type": "Image", "color": "#FFFFFF", "imageType": "Filled", "fillMethod": "Vertical",
                     "fillOrigin": "Bottom", "preserveAspect": True, "raycastTarget": False}]}]},
            {"name": "Progress", "components": [
                rect((0, -300), (900, 110)),
                {"type": "Text", "text": "", "fontSize": 64, "color": "#FFFFFF", "font": "Comfortaa-Bold"},
                *element()]},
            button("Missing Coins Button", (0, -440), (560, 130), "#3FB37F", "WinScreen/MissingCoins", 48),
            button("Buy Button", (0, -610), (600, 180), "#FF8A3D", "WinScreen/Buy", 68),
            button("Video Button", (0, -610), (600, 180), "#8E5CF7", "WinScreen/WatchVideo", 64),
            button("Not Now Button", (-230, -800), (420, 120), "#5C6BC0", "WinScreen/NotNow", 48),
            button("Lose It Button", (230, -800), (420, 120), "#9E9E9E", "WinScreen/LoseIt", 48),
            button("Next Button", (0, -700), (620, 200), "#FF8A3D", "WinScreen/NextLevel", 72),
        ],
    }


def write(path, doc):
    with open(path, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    write("content/templates/ui/skin_progression.json", progression())
