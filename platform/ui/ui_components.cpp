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

#include "platform/core/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/layout.h"
#include "platform/ui/localized_text.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_fields.h"
#include "platform/ui/ui_system.h"

namespace platform {

namespace ui_fields {

const std::vector<std::pair<std::string, TextAnchor>>& Anchors() {
    static const std::vector<std::pair<std::string, TextAnchor>> anchors = {
        {"UpperLeft", TextAnchor::UpperLeft},       {"UpperCenter", TextAnchor::UpperCenter},
        {"UpperRight", TextAnchor::UpperRight},     {"MiddleLeft", TextAnchor::MiddleLeft},
        {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
        {"LowerLeft", TextAnchor::LowerLeft},       {"LowerCenter", TextAnchor::LowerCenter},
        {"LowerRight", TextAnchor::LowerRight}};
    return anchors;
}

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

}  // namespace ui_fields

// Each type describes its own fields (Describe, beside the class).
void RegisterUiComponents() {
    static bool done = false;
    if (done) return;
    done = true;
    auto& reg = ComponentRegistry::Instance();
    reg.Register<RectTransform>("RectTransform");
    reg.Register<Canvas>("Canvas");
    reg.Register<CanvasScaler>("CanvasScaler");
    reg.Register<CanvasGroup>("CanvasGroup");
    reg.Register<RectMask>("RectMask");
    reg.Register<Image>("Image");
    reg.Register<Text>("Text");
    reg.Register<LocalizedText>("LocalizedText");
    reg.Register<Button>("Button");
    reg.Register<Toggle>("Toggle");
    reg.Register<ScrollRect>("ScrollRect");
    reg.Register<HorizontalLayoutGroup>("HorizontalLayoutGroup");
    reg.Register<VerticalLayoutGroup>("VerticalLayoutGroup");
    reg.Register<GridLayoutGroup>("GridLayoutGroup");
    reg.Register<LayoutElement>("LayoutElement");
    reg.Register<ContentSizeFitter>("ContentSizeFitter");
}

}  // namespace platform

namespace {
// Whenever the UI is linked in, its types are known before the first scene loads; the explicit
// call stays for hosts that want to be sure.
const bool kRegistered = (platform::RegisterUiComponents(), true);
}  // namespace
