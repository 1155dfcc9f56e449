// Scene-file names and fields of the UI components. A UI object lists a "RectTransform" (made
// when missing with centred anchors and a 100 x 100 size) and its graphic or control:
//
//   {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
//    "anchoredPosition": [0, 0], "sizeDelta": [0, 0]}          ("stretch": true fills the parent)
//   {"type": "Canvas", "sortOrder": 0}
//   {"type": "CanvasScaler", "referenceResolution": [1080, 1920], "matchWidthOrHeight": 0,
//    "matchHeightWhenWider": false}
//   {"type": "CanvasGroup", "alpha": 1, "interactable": true, "blocksRaycasts": true}
//   {"type": "RectMask"}
//   {"type": "Image", "sprite": "rounded:40", "color": "#FFB000", "type": "Sliced"}  -> imageType
//   {"type": "Text", "text": "Play", "font": "Comfortaa-Bold", "fontSize": 72,
//    "alignment": "MiddleCenter", "color": "#FFFFFF", "bestFit": false}
//   {"type": "LocalizedText", "key": "MainScreen/Play"}
//   {"type": "Button", "interactable": true, "pressScale": 0.92, "targetGraphic": "path"}
//   {"type": "Toggle", "isOn": true, "graphic": "path/to/Check"}
//   {"type": "ScrollRect", "content": "path", "viewport": "path", "vertical": true}
//   {"type": "VerticalLayoutGroup", "padding": [l, r, t, b], "spacing": 20,
//    "childAlignment": "UpperCenter", "childControlWidth": true, ...}
//   {"type": "GridLayoutGroup", "cellSize": [400, 500], "spacing": [40, 40],
//    "constraint": "FixedColumnCount", "constraintCount": 2}
//   {"type": "LayoutElement", "preferredHeight": 120, "flexibleWidth": 1}
//   {"type": "ContentSizeFitter", "verticalFit": "PreferredSize"}
// Image takes its kind from "imageType" because "type" names the component.

#include <initializer_list>
#include <string_view>
#include <vector>

#include "platform/core/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/layout.h"
#include "platform/ui/localized_text.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace platform {

namespace {

// An enumeration field given by name (or by number); unknown names fail the load.
template <class E>
E EnumField(const FieldReader& f, std::string_view key, E fallback,
            const std::vector<std::string_view>& names) {
    // A missing field keeps the fallback, so a component's own default survives.
    if (!f.Has(key)) return fallback;
    const auto& j = f.Json()[std::string(key)];
    if (j.is_number_integer()) {
        int v = j.get<int>();
        // A number is a position in names, so it must be from 0 to one less than their count.
        // Nothing is cast before this check.
        if (v < 0 || v >= static_cast<int>(names.size()))
            f.Fail("field \"" + std::string(key) + "\" is out of range");
        return static_cast<E>(v);
    }
    std::string s = f.String(key);
    int i = 0;
    for (auto n : names) {
        // The position of the name becomes the enumerator, so each list must follow its enum's
        // declaration order from 0 without gaps. "MiddleCenter" is at position 4, the value of
        // TextAnchor::MiddleCenter.
        if (n == s) return static_cast<E>(i);
        ++i;
    }
    // No return follows, so this function counts on Fail not coming back.
    f.Fail("field \"" + std::string(key) + "\" has an unknown value \"" + s + "\"");
}

// Must stay in the order of TextAnchor. Besides text alignment it serves the childAlignment of the
// layout groups, so a change here reaches all of them.
const std::vector<std::string_view> kAnchors = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                                "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                "LowerLeft",  "LowerCenter",  "LowerRight"};

// Accepts one number for all sides, four numbers or an object with named sides. Without the field
// it returns a default Padding, so a group's earlier padding is replaced, not kept.
Padding ReadPadding(const FieldReader& f) {
    Padding p;
    if (!f.Has("padding")) return p;
    const auto& j = f.Json()["padding"];
    if (j.is_number()) {
        float v = j.get<float>();
        return {v, v, v, v};
    }
    // The order is left, right, top, bottom, not the clockwise order known from CSS: [10, 20, 0,
    // 5] puts 20 on the right and 5 at the bottom. Any other length or a non-number falls through
    // to the failure below.
    if (j.is_array() && j.size() == 4 && j[0].is_number() && j[1].is_number() && j[2].is_number() &&
        j[3].is_number())
        return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j[3].get<float>()};
    if (j.is_object()) {
        FieldReader c = f.Child("padding");
        // Sides left out of the object are 0, so {"left": 10} pads only the left.
        return {c.Float("left", 0), c.Float("right", 0), c.Float("top", 0), c.Float("bottom", 0)};
    }
    f.Fail("field \"padding\" must be a number, [left, right, top, bottom] or an object");
}

// Fields shared by Image and Text. Each present value is the fallback for its own field, so what
// the constructor set, such as a text's disabled raycastTarget, holds unless the scene says
// otherwise.
void ReadGraphic(Graphic& g, const FieldReader& f) {
    g.color = f.Colour("color", g.color);
    g.raycastTarget = f.Bool("raycastTarget", g.raycastTarget);
}

void ReadSelectable(Selectable& s, const FieldReader& f) {
    s.interactable = f.Bool("interactable", s.interactable);
    s.pressScale = f.Float("pressScale", s.pressScale);
    s.pressDuration = f.Float("pressDuration", s.pressDuration);
    s.disabledTint = f.Colour("disabledTint", s.disabledTint);
    // The reference is requested only when the scene names one, leaving targetGraphic untouched
    // otherwise.
    if (f.Has("targetGraphic")) f.ComponentRef("targetGraphic", s.targetGraphic);
}

// Shared by the horizontal and vertical groups, so a field added here becomes available to both.
void ReadHV(HorizontalOrVerticalLayoutGroup& g, const FieldReader& f) {
    g.padding = ReadPadding(f);
    g.spacing = f.Float("spacing", g.spacing);
    // The group stores its alignment as a plain int holding a TextAnchor value. Unlike the other
    // fields here it falls back to UpperLeft, not to the group's present value.
    g.childAlignment =
        static_cast<int>(EnumField(f, "childAlignment", TextAnchor::UpperLeft, kAnchors));
    g.childControlWidth = f.Bool("childControlWidth", g.childControlWidth);
    g.childControlHeight = f.Bool("childControlHeight", g.childControlHeight);
    g.childForceExpandWidth = f.Bool("childForceExpandWidth", g.childForceExpandWidth);
    g.childForceExpandHeight = f.Bool("childForceExpandHeight", g.childForceExpandHeight);
    g.reverseArrangement = f.Bool("reverseArrangement", g.reverseArrangement);
}

}  // namespace

// Ties each component's scene-file name to its type and to a function that copies fields onto a
// new component. The guard makes repeated calls harmless, which matters because the initialiser at
// the end of the file calls it during start-up and a host may call it again. New UI components
// must be added here before scenes can name them.
void RegisterUiComponents() {
    static bool done = false;
    if (done) return;
    done = true;
    auto& reg = ComponentRegistry::Instance();

    reg.Register<RectTransform>("RectTransform", [](RectTransform& r, const FieldReader& f) {
        // The shorthand comes first and the fields below use the present values as fallbacks, so
        // they can refine it. With "stretch": true and "sizeDelta": [-40, 0], the anchors span the
        // parent and only the size is changed. Applying it last would wipe out the explicit
        // values.
        if (f.Bool("stretch", false)) {
            r.SetAnchors({0, 0}, {1, 1});
            r.SetSizeDelta({0, 0});
        }
        // Both anchors are set in one call; when only one is given, the other keeps its present
        // value.
        r.SetAnchors(f.Vector2("anchorMin", r.AnchorMin()), f.Vector2("anchorMax", r.AnchorMax()));
        r.SetPivot(f.Vector2("pivot", r.Pivot()));
        r.SetSizeDelta(f.Vector2("sizeDelta", r.SizeDelta()));
        r.SetAnchoredPosition(f.Vector2("anchoredPosition", r.AnchoredPosition()));
    });
    reg.Register<Canvas>("Canvas", [](Canvas& c, const FieldReader& f) {
        c.sortOrder = f.Int("sortOrder", c.sortOrder);
    });
    reg.Register<CanvasScaler>("CanvasScaler", [](CanvasScaler& s, const FieldReader& f) {
        // The two names must match the order of the scale mode enum, as EnumField casts their
        // positions.
        s.scaleMode =
            EnumField(f, "scaleMode", s.scaleMode, {"ConstantPixelSize", "ScaleWithScreenSize"});
        s.referenceResolution = f.Vector2("referenceResolution", s.referenceResolution);
        s.matchWidthOrHeight = f.Float("matchWidthOrHeight", s.matchWidthOrHeight);
        s.matchHeightWhenWider = f.Bool("matchHeightWhenWider", s.matchHeightWhenWider);
        s.scaleFactor = f.Float("scaleFactor", s.scaleFactor);
    });
    reg.Register<CanvasGroup>("CanvasGroup", [](CanvasGroup& g, const FieldReader& f) {
        g.alpha = f.Float("alpha", g.alpha);
        g.interactable = f.Bool("interactable", g.interactable);
        g.blocksRaycasts = f.Bool("blocksRaycasts", g.blocksRaycasts);
        g.ignoreParentGroups = f.Bool("ignoreParentGroups", g.ignoreParentGroups);
    });
    // Registered without a reader because it takes no fields from the scene.
    reg.Register<RectMask>("RectMask");
    reg.Register<Image>("Image", [](Image& i, const FieldReader& f) {
        ReadGraphic(i, f);
        // Sprites::Get returns null for a file it cannot read, so a bad path leaves the image
        // without a sprite and does not fail the load here.
        if (f.Has("sprite")) i.sprite = Sprites::Get(f.String("sprite"));
        // When the field is missing, the type may still become Sliced at the end of this function.
        // An explicit "Simple" is respected even for a sprite with borders.
        i.type = EnumField(f, "imageType", i.type, {"Simple", "Sliced", "Filled"});
        // Must be read before fillOrigin, whose names stand for different numbers depending on the
        // method.
        i.fillMethod =
            EnumField(f, "fillMethod", i.fillMethod, {"Horizontal", "Vertical", "Radial360"});
        if (f.Has("fillOrigin")) {
            const auto& j = f.Json()["fillOrigin"];
            if (j.is_number_integer()) {
                // A number is taken as it stands, with no range check.
                i.fillOrigin = j.get<int>();
            } else {
                std::string o = f.String("fillOrigin");
                // Radial fills count Bottom 0, Right 1, Top 2, Left 3, while straight fills have
                // only a start, 0 for Left or Bottom, and an end, 1 for Right or Top. So "Left" is
                // 3 for Radial360 but 0 for Horizontal, and "Top" is 2 for Radial360 but 1 for
                // Vertical.
                bool radial = i.fillMethod == Image::FillMethod::Radial360;
                if (o == "Left" || o == "Bottom")
                    i.fillOrigin = radial && o == "Left" ? 3 : 0;
                else if (o == "Right")
                    i.fillOrigin = 1;
                else if (o == "Top")
                    i.fillOrigin = radial ? 2 : 1;
                else
                    f.Fail("field \"fillOrigin\" has an unknown value \"" + o + "\"");
            }
        }
        // Goes through the setter, unlike the plain fields around it, because the amount is not a
        // public member.
        i.SetFillAmount(f.Float("fillAmount", i.FillAmount()));
        i.fillClockwise = f.Bool("fillClockwise", i.fillClockwise);
        i.preserveAspect = f.Bool("preserveAspect", i.preserveAspect);
        i.pixelsPerUnitMultiplier = f.Float("pixelsPerUnitMultiplier", i.pixelsPerUnitMultiplier);
        // A rounded sprite without a kind is meant to be sliced.
        if (!f.Has("imageType") && i.sprite && i.sprite->HasBorder()) i.type = Image::Type::Sliced;
    });
    reg.Register<Text>("Text", [](Text& t, const FieldReader& f) {
        ReadGraphic(t, f);
        // SetText reports a layout change when the text differs. The fields after it are plain
        // members, and Text notices them by comparing its layout key the next time a layout is
        // needed.
        t.SetText(f.String("text", t.GetText()));
        // The scene field is "font", not "fontName". The name is only stored here; the font is
        // looked up at the first layout, where an unknown name falls back to the default font.
        t.fontName = f.String("font", t.fontName);
        t.fontSize = f.Float("fontSize", t.fontSize);
        t.alignment = EnumField(f, "alignment", t.alignment, kAnchors);
        t.richText = f.Bool("richText", t.richText);
        t.wrap = f.Bool("wrap", t.wrap);
        t.lineSpacing = f.Float("lineSpacing", t.lineSpacing);
        t.bestFit = f.Bool("bestFit", t.bestFit);
        // Both limits matter only with bestFit on, and are rounded down to whole sizes during the
        // search.
        t.minSize = f.Float("minSize", t.minSize);
        t.maxSize = f.Float("maxSize", t.maxSize);
    });
    reg.Register<LocalizedText>("LocalizedText", [](LocalizedText& l, const FieldReader& f) {
        l.key = f.String("key", l.key);
    });
    reg.Register<Button>("Button", [](Button& b, const FieldReader& f) { ReadSelectable(b, f); });
    reg.Register<Toggle>("Toggle", [](Toggle& t, const FieldReader& f) {
        ReadSelectable(t, f);
        // Uses the setter without notification, since restoring a saved state is not a user's
        // click.
        t.SetIsOnWithoutNotify(f.Bool("isOn", t.IsOn()));
        if (f.Has("graphic")) f.ComponentRef("graphic", t.graphic);
    });
    reg.Register<ScrollRect>("ScrollRect", [](ScrollRect& s, const FieldReader& f) {
        // Content and viewport are separate references, and each keeps its present value when the
        // scene leaves it out.
        if (f.Has("content")) f.ComponentRef("content", s.content);
        if (f.Has("viewport")) f.ComponentRef("viewport", s.viewport);
        s.horizontal = f.Bool("horizontal", s.horizontal);
        s.vertical = f.Bool("vertical", s.vertical);
        // As in the other lists, the position of a name is its enum value, so "Clamped" is stored
        // as 2.
        s.movementType =
            EnumField(f, "movementType", s.movementType, {"Unrestricted", "Elastic", "Clamped"});
        s.elasticity = f.Float("elasticity", s.elasticity);
        s.inertia = f.Bool("inertia", s.inertia);
        s.decelerationRate = f.Float("decelerationRate", s.decelerationRate);
    });
    reg.Register<HorizontalLayoutGroup>(
        "HorizontalLayoutGroup",
        [](HorizontalLayoutGroup& g, const FieldReader& f) { ReadHV(g, f); });
    reg.Register<VerticalLayoutGroup>(
        "VerticalLayoutGroup", [](VerticalLayoutGroup& g, const FieldReader& f) { ReadHV(g, f); });
    reg.Register<GridLayoutGroup>("GridLayoutGroup", [](GridLayoutGroup& g, const FieldReader& f) {
        g.padding = ReadPadding(f);
        g.cellSize = f.Vector2("cellSize", g.cellSize);
        // Spacing is a pair here, one value for each axis, whereas the horizontal and vertical
        // groups read a single number under the same name.
        g.spacing = f.Vector2("spacing", g.spacing);
        // Falls back to UpperLeft when absent, as in ReadHV, whatever the group held before.
        g.childAlignment =
            static_cast<int>(EnumField(f, "childAlignment", TextAnchor::UpperLeft, kAnchors));
        g.startCorner = EnumField(f, "startCorner", g.startCorner,
                                  {"UpperLeft", "UpperRight", "LowerLeft", "LowerRight"});
        g.startAxis = EnumField(f, "startAxis", g.startAxis, {"Horizontal", "Vertical"});
        // The constraint and its count are read independently, so the count is stored even when
        // the constraint is "Flexible".
        g.constraint = EnumField(f, "constraint", g.constraint,
                                 {"Flexible", "FixedColumnCount", "FixedRowCount"});
        g.constraintCount = f.Int("constraintCount", g.constraintCount);
    });
    // Sizes missing from the scene keep the component's defaults, so an author lists only the ones
    // to override.
    reg.Register<LayoutElement>("LayoutElement", [](LayoutElement& e, const FieldReader& f) {
        e.ignoreLayout = f.Bool("ignoreLayout", e.ignoreLayout);
        e.minWidth = f.Float("minWidth", e.minWidth);
        e.minHeight = f.Float("minHeight", e.minHeight);
        e.preferredWidth = f.Float("preferredWidth", e.preferredWidth);
        e.preferredHeight = f.Float("preferredHeight", e.preferredHeight);
        e.flexibleWidth = f.Float("flexibleWidth", e.flexibleWidth);
        e.flexibleHeight = f.Float("flexibleHeight", e.flexibleHeight);
    });
    reg.Register<ContentSizeFitter>(
        "ContentSizeFitter", [](ContentSizeFitter& c, const FieldReader& f) {
            // Each axis has its own mode, so a scene can fit the height to the content and leave
            // the width alone.
            c.horizontalFit = EnumField(f, "horizontalFit", c.horizontalFit,
                                        {"Unconstrained", "MinSize", "PreferredSize"});
            c.verticalFit = EnumField(f, "verticalFit", c.verticalFit,
                                      {"Unconstrained", "MinSize", "PreferredSize"});
        });
}

}  // namespace platform

namespace {
// Whenever the UI is linked in, its types are known before the first scene loads; the explicit
// call stays for hosts that want to be sure.
const bool kRegistered = (platform::RegisterUiComponents(), true);
}  // namespace
