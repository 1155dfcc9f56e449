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
                rect((0, 375), (1000, 140)),
                {"type": "Text", "text": "", "fontSize": 76, "color": "#FFEE99", "font": "Comfortaa-Bold"},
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
                rect((0, -345), (900, 100)),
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


def confetti(name, colours, count, speed, spread, lifetime=2.6):
    return {"name": name, "components": [
        rect((0, -120), (0, 0)),
        {"type": "ConfettiView", "count": count, "colours": colours, "speed": speed,
         "spreadDegrees": spread, "lifetime": lifetime, "gravity": 1900, "drag": 0.9,
         "pieceSize": [22, 34]}]}


def ultimate():
    """The legendary offer: a dark violet stage with a gold halo, the silhouette, a gold ribbon
    that carries the name once revealed, and the two pairs of buttons in the same places."""
    title = {"name": "Title", "components": [
        rect((0, -330), (860, 150)),
        {"type": "Image", "sprite": "rounded", "color": "#FFC940", "raycastTarget": False},
        {"type": "ScreenElementController", "animationDuration": 0.45, "blockDuration": 0.45},
        {"type": "UltimateTitleScreenElementAnimator", "fromScaleModifier": 2.4, "hideDuration": 0.2}],
        "children": [text("Name", (0, 0), (840, 150), font_size=80, color="#3A1D6E")]}
    return {
        "name": "Ultimate Character Screen",
        "active": False,
        "components": [
            # Above the banner strip, so "Keep mine" is never under the ad.
            rect(stretch=True),
            {"type": "BannerSafeArea"},
            {"type": "UltimateCharacterScreenController",
             "buyButton": "Video Button", "loseButton": "Lose It Button",
             "activateButton": "Wear Button", "keepButton": "Keep Button",
             "title": "Title", "titleText": "Title/Name", "subtitleText": "Subtitle",
             "outlineImage": "Preview/Outline", "fillImage": "Preview/Fill",
             "confetti": "Confetti", "goldConfetti": "Gold Confetti"},
        ],
        "children": [
            {"name": "Background", "components": [
                rect(stretch=True), {"type": "Image", "color": "#160B36F2"},
                {"type": "ScreenElementController", "animationDuration": 0.3, "blockDuration": 0.2},
                {"type": "FadeScreenElementAnimator"}]},
            {"name": "Header", "components": [
                rect((0, 700), (1040, 150)),
                {"type": "Text", "text": "", "fontSize": 84, "color": "#FFD54A", "font": "Comfortaa-Bold"},
                {"type": "LocalizedText", "key": "UltimateCharacterScreen/NewCharacter"},
                *element(0.35)]},
            {"name": "Preview", "components": [rect((0, 140), (760, 760)), *element(0.45)], "children": [
                image("Halo", (0, 0), (900, 900), "#FFC94A38", sprite="circle"),
                image("Inner Halo", (0, 0), (640, 640), "#FFE48A40", sprite="circle"),
                {"name": "Outline", "components": [
                    rect(stretch=True),
                    {"type": "Image", "color": "#FFD54A", "preserveAspect": True, "raycastTarget": False}]},
                {"name": "Fill", "components": [
                    rect(stretch=True),
                    {"type": "Image", "color": "#FFFFFF", "preserveAspect": True, "raycastTarget": False}]}]},
            text("Subtitle", (0, -330), (980, 130), "UltimateCharacterScreen/Subtitle", 50, "#E9E2FF"),
            title,
            button("Video Button", (0, -560), (700, 190), "#FF9F1C", "UltimateCharacterScreen/WatchVideo", 62),
            button("Lose It Button", (0, -770), (420, 110), "#5B5480", "UltimateCharacterScreen/LoseIt", 44),
            button("Wear Button", (0, -560), (700, 190), "#3FB37F", "UltimateCharacterScreen/Wear", 64),
            button("Keep Button", (0, -770), (480, 110), "#5C6BC0", "UltimateCharacterScreen/Keep", 44),
            confetti("Gold Confetti", ["#FFD54A", "#FFC107", "#FFE9A0", "#F5B300", "#FFFFFF"], 90,
                     [1100, 2000], 50, 3.0),
            confetti("Confetti", ["#FF5C8A", "#4FC3F7", "#FFD54A", "#7CE38B", "#B388FF", "#FF8A3D"], 110,
                     [1000, 2100], 65),
        ],
    }


def text(name, pos, size, key=None, font_size=48, color="#FFFFFF", extra=None, value=""):
    comps = [rect(pos, size), {"type": "Text", "text": value, "fontSize": font_size, "color": color,
                               "font": "Comfortaa-Bold"}]
    if key:
        comps.append({"type": "LocalizedText", "key": key})
    return {"name": name, "components": comps + (extra or [])}


def image(name, pos, size, color, sprite="rounded", children=None, **extra):
    img = {"type": "Image", "color": color, "raycastTarget": False}
    if sprite:
        img["sprite"] = sprite
    img.update(extra)
    o = {"name": name, "components": [rect(pos, size), img]}
    if children:
        o["children"] = children
    return o


def attention_icon():
    return {"name": "Attention Icon", "components": [
        rect((0, 0), (76, 76)),
        {"type": "Image", "sprite": "art:badge", "color": "#FFFFFF", "preserveAspect": True,
         "raycastTarget": False},
        {"type": "AttentionIconView"}]}


def list_item():
    return {
        "name": "Skin Item",
        "components": [
            rect((0, 0), (440, 500)),
            {"type": "Image", "sprite": "rounded", "color": "#FFFFFF"},
            {"type": "Button", "pressScale": 0.95},
            {"type": "ClassicSkinListItemView", "background": ".", "selected": "Selected",
             "locked": "Lock", "outfit": "Outfit", "counter": "Counter", "name": "Name Plate/Name",
             "nameBackground": "Name Plate", "button": ".", "attentionPosition": "Badge Spot",
             "backgroundLockedColor": "#5A5F80", "counterLockedColor": "#C8CCE0",
             "nameTextLockedColor": "#C8CCE0", "nameBackgroundLockedColor": "#3C4060"},
        ],
        "children": [
            image("Selected", (0, 0), (460, 520), "#FFC940"),
            image("Card", (0, 0), (440, 500), "#FFFFFF00", sprite=None),
            image("Outfit", (0, 30), (400, 400), "#FFFFFF", sprite=None, preserveAspect=True),
            image("Name Plate", (0, -200), (400, 84), "#6C63FF",
                  children=[text("Name", (0, 0), (390, 84), font_size=40)]),
            text("Counter", (-178, 212), (70, 50), font_size=36, color="#9A9FC8"),
            image("Lock", (0, 40), (150, 150), "#FFFFFF00", sprite=None, children=[
                image("Shackle", (0, 30), (96, 110), "#2B2F5C", sprite="rounded:48"),
                image("Hole", (0, 30), (52, 70), "#5A5F80", sprite="rounded:26"),
                image("Body", (0, -28), (130, 96), "#2B2F5C", sprite="rounded:20"),
                image("Keyhole", (0, -22), (22, 40), "#FFC940", sprite="rounded:11")]),
            {"name": "Badge Spot", "components": [rect((178, 218), (0, 0))]},
        ],
    }


def ultimate_list_item():
    """A legendary card: a gold frame around a deep violet card, a halo behind the character and,
    for a skin declined earlier, a "watch a video" ribbon over its feet."""
    return {
        "name": "Legendary Skin Item",
        "components": [
            rect((0, 0), (440, 500)),
            {"type": "Image", "sprite": "rounded", "color": "#FFC940"},
            {"type": "Button", "pressScale": 0.95},
            {"type": "UltimateSkinListItemView", "background": "Card", "selected": "Selected",
             "locked": "Lock", "outfit": "Outfit", "counter": "Counter", "name": "Name Plate/Name",
             "nameBackground": "Name Plate", "button": ".", "attentionPosition": "Badge Spot",
             "rvLabel": "Video Ribbon",
             "backgroundLockedColor": "#2C2350", "counterLockedColor": "#A99BD6",
             "nameTextLockedColor": "#B9ADE0", "nameBackgroundLockedColor": "#3A2E68"},
        ],
        "children": [
            image("Selected", (0, 0), (440, 500), "#B388FF"),
            image("Card", (0, 0), (412, 472), "#FFFFFF", sprite="rounded:28"),
            image("Halo", (0, 40), (360, 360), "#FFE48A", sprite="circle"),
            image("Outfit", (0, 30), (400, 400), "#FFFFFF", sprite=None, preserveAspect=True),
            image("Name Plate", (0, -200), (400, 84), "#4B2A9E",
                  children=[text("Name", (0, 0), (390, 84), font_size=40, color="#FFE066")]),
            text("Counter", (-170, 204), (70, 50), font_size=36, color="#8E7CC3"),
            image("Lock", (0, 40), (150, 150), "#FFFFFF00", sprite=None, children=[
                image("Shackle", (0, 30), (96, 110), "#FFC940", sprite="rounded:48"),
                image("Hole", (0, 30), (52, 70), "#2C2350", sprite="rounded:26"),
                image("Body", (0, -28), (130, 96), "#FFC940", sprite="rounded:20"),
                image("Keyhole", (0, -22), (22, 40), "#2C2350", sprite="rounded:11")]),
            image("Video Ribbon", (0, -130), (330, 70), "#FF9F1C", sprite="rounded:35",
                  children=[text("Label", (0, 2), (320, 70), "SkinSelection/WatchVideo", 34)]),
            {"name": "Badge Spot", "components": [rect((178, 218), (0, 0))]},
        ],
    }


def page(name, view, x):
    path = "Panel/Pages/Strip/" + name
    return {
        "name": name,
        "components": [
            rect((x, 0), (960, 1080), anchorMin=[0, 1], anchorMax=[0, 1], pivot=[0, 1]),
            {"type": "RectMask"},
            {"type": "Image", "color": "#FFFFFF00"},
            {"type": "ScrollRect", "content": path + "/Content", "vertical": True},
            {"type": view, "content": path + "/Content", "scrollRect": path},
        ],
        "children": [{"name": "Content", "components": [
            rect(anchorMin=[0, 1], anchorMax=[1, 1], pivot=[0.5, 1], sizeDelta=[0, 0]),
            {"type": "GridLayoutGroup", "cellSize": [440, 500], "spacing": [30, 30],
             "constraint": "FixedColumnCount", "constraintCount": 2, "padding": [25, 25, 20, 20]},
            {"type": "ContentSizeFitter", "verticalFit": "PreferredSize"}]}],
    }


def tab(name, view, pos, key, left, active, inactive):
    return {"name": name, "components": [
        rect(pos, (330, 92)),
        {"type": "Image", "sprite": "rounded:46", "color": inactive},
        {"type": "Button", "pressScale": 0.95},
        {"type": view, "isLeft": left, "button": "Panel/Tabs/" + name,
         "background": "Panel/Tabs/" + name, "label": "Panel/Tabs/" + name + "/Label",
         "activeColour": active, "inactiveColour": inactive}],
        "children": [text("Label", (0, 2), (320, 92), key, 44)]}


def selection():
    open_button = button("Open Button", (0, -800), (480, 130), "#6C63FF", "MainScreen/Characters", 52)
    open_button["children"].append({"name": "Badge", "components": [rect((215, 50), (0, 0))],
                                    "children": [attention_icon()]})
    return {
        "name": "Skin Selection",
        "components": [
            rect(stretch=True),
            {"type": "SkinSelectionController", "openButton": "Open Button",
             "confirmButton": "Panel/Done Button", "panel": "Panel", "progressText": "Panel/Progress",
             "pages": "Panel/Pages/Strip",
             "panels": ["Panel/Pages/Strip/Classic", "Panel/Pages/Strip/Legendary"],
             "tabs": ["Panel/Tabs/Classic Tab", "Panel/Tabs/Legendary Tab"]},
        ],
        "children": [
            open_button,
            {"name": "Panel", "components": [
                # Below the top bar: the coins and the settings button stay in sight.
                rect((0, -45), (1010, 1540)),
                {"type": "Image", "sprite": "rounded", "color": "#F4F1FF"}],
             "children": [
                 text("Title", (0, 712), (900, 90), "SkinSelection/Title", 68, "#3B3F6B"),
                 {"name": "Tabs", "components": [rect((0, 598), (700, 92))], "children": [
                     tab("Classic Tab", "SkinTabView", (-170, 0), "SkinSelection/Classic", True,
                         "#6C63FF", "#DCD8F5"),
                     tab("Legendary Tab", "UltimateSkinTabView", (170, 0), "SkinSelection/Ultimate",
                         False, "#E8A800", "#DCD8F5")]},
                 text("Progress", (0, 514), (600, 60), None, 44, "#575C8F"),
                 {"name": "Pages", "components": [rect((0, -72), (960, 1060)), {"type": "RectMask"}],
                  "children": [{"name": "Strip", "components": [
                      rect((480, 0), (960, 1080), anchorMin=[0, 0.5], anchorMax=[0, 0.5]),
                      {"type": "HorizontalLayoutGroup", "spacing": 40, "childControlWidth": False,
                       "childControlHeight": False}],
                      "children": [page("Classic", "ClassicSkinSelectionPanelView", 0),
                                   page("Legendary", "UltimateSkinSelectionPanelView", 1000)]}]},
                 button("Done Button", (0, -690), (440, 130), "#FF8A3D", "SkinSelection/Done", 56,
                        animated=False)]},
        ],
    }


def write(path, doc):
    with open(path, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    write("content/templates/ui/skin_progression.json", progression())
    write("content/templates/ui/skin_selection.json", selection())
    write("content/templates/ui/skin_list_item.json", list_item())
    write("content/templates/ui/attention_icon.json", attention_icon())
    write("content/templates/ui/ultimate_character.json", ultimate())
    write("content/templates/ui/ultimate_skin_list_item.json", ultimate_list_item())
