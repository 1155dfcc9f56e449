#pragma once
// Canvases: the roots of UI trees, drawn over the 3D view as screen-space overlays in ascending
// sort order, and the group component that fades or disables a whole subtree.

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/ui/draw_list.h"

namespace platform {

class CanvasScaler;

class Canvas : public Component {
public:
    static void Describe(Fields<Canvas> f);
    int sortOrder = 0;

    void OnEnable() override;
    void OnDisable() override;

    // Pixels per canvas unit, from the scaler (1 without one).
    float ScaleFactor() const;
    // The canvas size in canvas units for the current screen.
    Vec2 Size() const;
    Vec2 ScreenSize() const;
    // A canvas under another canvas is part of that one's tree.
    bool IsRootCanvas() const;
    // Canvas space (origin at the centre, canvas units) to screen pixels.
    Mat4 CanvasToScreenMatrix() const;
    // Puts the canvas object's Transform at the screen centre with the scale factor.
    void WriteTransform() const;
};

// Scales a canvas with the screen: at the reference resolution one unit is one pixel; otherwise
// the factor blends the width and height ratios in log space by matchWidthOrHeight (0: width,
// 1: height).
class CanvasScaler : public Component {
public:
    static void Describe(Fields<CanvasScaler> f);
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
    ScaleMode scaleMode = ScaleMode::ScaleWithScreenSize;
    Vec2 referenceResolution{1080, 1920};
    float matchWidthOrHeight = 0;
    // Screens wider than the reference's shape match its height instead, so a landscape window
    // does not blow the interface up over the view.
    bool matchHeightWhenWider = false;
    float scaleFactor = 1;  // ConstantPixelSize only

    float ScaleFactorFor(Vec2 screenSize) const;
};

// Multiplies the alpha of everything below it and can make a subtree non-interactive or
// transparent to the pointer.
class CanvasGroup : public Component {
public:
    static void Describe(Fields<CanvasGroup> f);
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;
};

// Clips the drawing and the pointer hits of everything below it to its rectangle (scroll view
// viewports).
class RectMask : public Component {};

// Group state in effect at an object: alpha product, interactable and raycast flags.
struct GroupState {
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};
GroupState GroupStateOf(const GameObject& go);

}  // namespace platform
