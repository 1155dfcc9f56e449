#!/usr/bin/env python3
"""Puts the ad-free-time canvas (banner, offer popup, video cover) and its confetti into
content/scenes/main.json. Idempotent: it replaces what an earlier run put there."""

import json
import os

PATH = os.path.join(os.path.dirname(__file__), "..", "content", "scenes", "main.json")
ROOT = "Ad Free Time"
DARK = "#2E3F7F"


def rect(**kw):
    return dict({"type": "RectTransform"}, **kw)


def text(value, size, color="#FFFFFF", font="Comfortaa-Bold", **kw):
    return dict({"type": "Text", "text": value, "fontSize": size, "color": color, "font": font},
                **kw)


def label(key, size, color="#FFFFFF", **kw):
    return {"name": "Label", "components": [rect(stretch=True), text("", size, color, **kw),
                                            {"type": "LocalizedText", "key": key}]}


def ad_badge():
    return {"name": "Badge", "components": [
        rect(anchorMin=[1, 1], anchorMax=[1, 1], anchoredPosition=[-24, -8], sizeDelta=[90, 48]),
        {"type": "Image", "color": DARK, "sprite": "rounded:22", "raycastTarget": False}],
        "children": [label("RvSkip/Ad", 28)]}


def banner():
    path = ROOT + "/Banner"
    return {"name": "Banner", "active": False, "components": [
        rect(anchorMin=[0, 0], anchorMax=[1, 0], anchoredPosition=[0, 96], sizeDelta=[-48, 168]),
        {"type": "Image", "color": "#2B2F55EB", "sprite": "rounded:44"},
        {"type": "AFTBannerView", "progressBar": path + "/Bar", "emoji": path + "/Emoji",
         "countdown": path + "/Countdown", "rvButton": path + "/Extend Button",
         "buttonText": path + "/Extend Button/Label"}],
        "children": [
            {"name": "Emoji", "components": [
                rect(anchorMin=[0, 0.5], anchorMax=[0, 0.5], anchoredPosition=[96, 0],
                     sizeDelta=[124, 124]),
                {"type": "Image", "sprite": "ui/aft/emoji_0.png", "raycastTarget": False},
                {"type": "AFTEmojiView", "image": path + "/Emoji",
                 "emojis": [f"ui/aft/emoji_{n}.png" for n in range(5)]}]},
            {"name": "Title", "components": [
                rect(anchorMin=[0, 0.5], anchorMax=[0, 0.5], anchoredPosition=[470, 42],
                     sizeDelta=[580, 52]),
                text("", 34, "#9FE3FF", alignment="MiddleLeft"),
                {"type": "LocalizedText", "key": "AFT/Title"}]},
            {"name": "Countdown", "components": [
                rect(anchorMin=[0, 0.5], anchorMax=[0, 0.5], anchoredPosition=[470, -2],
                     sizeDelta=[580, 52]),
                text("", 38, alignment="MiddleLeft", wrap=False)]},
            {"name": "Bar", "components": [
                rect(anchorMin=[0, 0.5], anchorMax=[0, 0.5], anchoredPosition=[470, -48],
                     sizeDelta=[580, 26]),
                {"type": "Image", "color": "#FFFFFF33", "sprite": "rounded:13",
                 "raycastTarget": False},
                {"type": "AFTProgressBarView", "fill": path + "/Bar/Fill"}],
                "children": [{"name": "Fill", "components": [
                    rect(stretch=True),
                    {"type": "Image", "color": "#13ACE7", "sprite": "white",
                     "imageType": "Filled", "fillMethod": "Horizontal", "fillAmount": 1,
                     "raycastTarget": False}]}]},
            {"name": "Extend Button", "components": [
                rect(anchorMin=[1, 0.5], anchorMax=[1, 0.5], anchoredPosition=[-128, 0],
                     sizeDelta=[212, 120]),
                {"type": "Image", "color": "#3DBE6B", "sprite": "rounded:34"},
                {"type": "Button"},
                # Without a video to show the button greys; its label is the banner's.
                {"type": "AFTButtonView", "image": path + "/Extend Button",
                 "activeColor": "#3DBE6B", "inactiveColor": "#7E8499"},
                # Clicks as every other button does.
                {"type": "ButtonView"}],
                "children": [
                    {"name": "Label", "components": [
                        rect(stretch=True), text("+10m", 50, alignment="MiddleCenter")]},
                    ad_badge()]},
        ]}


def popup():
    path = ROOT + "/Popup"
    panel = path + "/Panel"
    return {"name": "Popup", "active": False, "components": [
        rect(stretch=True),
        {"type": "AFTPopupView", "title": panel + "/Title", "message": panel + "/Message",
         "confirmButton": panel + "/Watch Button", "declineButton": panel + "/Decline Button",
         "panel": panel, "background": ROOT + "/Popup/Background"}],
        "children": [
            {"name": "Background", "components": [
                rect(stretch=True), {"type": "Image", "color": "#1B2A4A99"}]},
            {"name": "Panel", "components": [
                rect(anchorMin=[0.5, 0.5], anchorMax=[0.5, 0.5], anchoredPosition=[0, 40],
                     sizeDelta=[840, 860]),
                {"type": "Image", "color": "#FFF8EE", "sprite": "rounded"}],
                "children": [
                    {"name": "Icon", "components": [
                        rect(anchorMin=[0.5, 1], anchorMax=[0.5, 1], anchoredPosition=[0, -120],
                             sizeDelta=[150, 150]),
                        {"type": "Image", "sprite": "ui/aft/emoji_0.png",
                         "raycastTarget": False}]},
                    {"name": "Title", "components": [
                        rect(anchorMin=[0, 1], anchorMax=[1, 1], anchoredPosition=[0, -262],
                             sizeDelta=[-60, 100]),
                        text("", 62, DARK)]},
                    {"name": "Message", "components": [
                        rect(anchorMin=[0, 0.5], anchorMax=[1, 0.5], anchoredPosition=[0, 20],
                             sizeDelta=[-100, 220]),
                        text("", 46, "#4A5A8F", font="Comfortaa-Regular", lineSpacing=1.15)]},
                    {"name": "Watch Button", "components": [
                        rect(anchorMin=[0.5, 0], anchorMax=[0.5, 0], anchoredPosition=[0, 270],
                             sizeDelta=[600, 150]),
                        {"type": "Image", "color": "#3DBE6B", "sprite": "rounded"},
                        {"type": "Button"},
                        {"type": "AFTButtonView", "image": panel + "/Watch Button",
                         "activeColor": "#3DBE6B", "inactiveColor": "#7E8499"},
                        {"type": "ButtonView"}],
                        "children": [label("AFT/Watch", 52), ad_badge()]},
                    {"name": "Decline Button", "components": [
                        rect(anchorMin=[0.5, 0], anchorMax=[0.5, 0], anchoredPosition=[0, 100],
                             sizeDelta=[420, 100]),
                        {"type": "Image", "color": "#C9CEDD", "sprite": "rounded"},
                        {"type": "Button"},
                        {"type": "AFTButtonView", "image": panel + "/Decline Button",
                         "activeColor": "#C9CEDD", "inactiveColor": "#C9CEDD"},
                        {"type": "ButtonView"}],
                        "children": [label("AFT/Decline", 40, DARK)]},
                ]},
        ]}


def loading():
    path = ROOT + "/Video Cover"
    panel = path + "/Panel"
    return {"name": "Video Cover", "active": False, "components": [
        rect(stretch=True),
        {"type": "AFTLoadingScreenView", "animator": panel, "message": panel + "/Message/Text"}],
        "children": [{"name": "Panel", "components": [
            rect(stretch=True), {"type": "CanvasGroup", "alpha": 0},
            {"type": "Image", "color": "#1B2A4A80"},
            {"type": "AdLoadAnimationRelay"},
            {"type": "AdLoadAnimator", "showDuration": 0.2, "hideDuration": 0.2,
             "unavailableDuration": 1.2, "spinSpeed": 320, "group": panel,
             "spinner": panel + "/Spinner", "message": panel + "/Message"}],
            "children": [
                {"name": "Spinner", "components": [
                    rect(anchoredPosition=[0, 0], sizeDelta=[120, 120]),
                    {"type": "Image", "color": "#13ACE7", "sprite": "rounded:60",
                     "imageType": "Filled", "fillMethod": "Radial360", "fillAmount": 0.75,
                     "raycastTarget": False}]},
                {"name": "Message", "active": False, "components": [
                    rect(anchoredPosition=[0, 0], sizeDelta=[900, 160]),
                    {"type": "Image", "color": "#FF6B5A", "sprite": "rounded:48",
                     "raycastTarget": False}],
                    "children": [{"name": "Text", "components": [
                        rect(stretch=True), text("", 56)]}]},
            ]}]}


def canvas():
    return {"name": ROOT, "components": [
        rect(),
        {"type": "Canvas", "sortOrder": 50},
        {"type": "CanvasScaler", "referenceResolution": [1080, 1920], "matchWidthOrHeight": 0,
         "matchHeightWhenWider": True},
        {"type": "AFTController", "settings": "settings/aft.json", "banner": ROOT + "/Banner",
         "popup": ROOT + "/Popup", "loadingScreen": ROOT + "/Video Cover",
         "confetti": "Camera Rig/Main Camera/AFT Confetti"}],
        "children": [banner(), popup(), loading()]}


def confetti():
    return {"name": "AFT Confetti", "position": [0, -1.6, 3.2], "rotation": [-70, 0, 0],
            "components": [{
                "type": "ParticleSystem", "duration": 1.5, "looping": False,
                "playOnAwake": False, "worldSpace": False,
                "bursts": [{"time": 0, "count": 90}], "shape": "cone", "angle": 40,
                "radius": 0.2, "startSpeed": [3, 5.5], "startLifetime": [1.4, 2.2],
                "startSize": [0.05, 0.09], "startRotation": [0, 360],
                "angularVelocity": [-360, 360], "gravity": 0.35, "drag": 1.4,
                "particleShape": "square", "flutter": True, "fadeOut": 0.3, "emissive": True,
                "startColors": ["#13ACE7", "#9FE3FF", "#FFD54A", "#7CE07C", "#FFFFFF"]}]}


def main():
    with open(PATH) as f:
        scene = json.load(f)
    objects = [o for o in scene["objects"] if o.get("name") != ROOT]
    at = next(i for i, o in enumerate(objects) if o.get("name") == "Ad Loading")
    objects.insert(at, canvas())
    scene["objects"] = objects
    rig = next(o for o in objects if o.get("name") == "Camera Rig")
    cam = next(c for c in rig["children"] if c.get("name") == "Main Camera")
    cam["children"] = [c for c in cam.get("children", []) if c.get("name") != "AFT Confetti"]
    cam["children"].append(confetti())
    with open(PATH, "w") as f:
        json.dump(scene, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
