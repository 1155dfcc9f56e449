#pragma once
// Something drawn on a canvas. A graphic fills its rectangle with quads in its own space
// (relative to the pivot, canvas units); the UiSystem places them on the screen, multiplies the
// group alpha in and clips them.

#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/ui/draw_list.h"

namespace platform {

class RectTransform;

class Graphic : public Component {
public:
    static void Describe(Fields<Graphic> f);
    Color color = Color::White();
    // Whether the pointer can hit it. Invisible areas that catch touches keep this with alpha 0.
    bool raycastTarget = true;

    Color GetColor() const { return color; }
    void SetColor(Color c) { color = c; }
    float Alpha() const { return color.a; }
    void SetAlpha(float a) { color.a = a; }
    // A colour multiplier applied when drawn (selectables tint themselves when disabled).
    Color tint = Color::White();

    RectTransform& rectTransform() const;
    // Appends this graphic's quads in its own space. Colours are the graphic's own; the system
    // applies tint and group alpha.
    virtual void Populate(std::vector<UiQuad>& out) const = 0;
    // Whether the pointer may hit it at all.
    virtual bool IsRaycastTarget() const { return raycastTarget; }
    // Whether a point in its own space hits it (inside the rectangle by default).
    virtual bool HitLocal(Vec2 local) const;
};

// A quad over a local rectangle; uvMin is the uv at its lower-left corner, uvMax at its
// upper-right (the defaults map the whole texture upright).
UiQuad MakeQuad(const ScreenRect& rect, Color color, std::shared_ptr<const UiTexture> texture,
                Vec2 uvMin = {0, 1}, Vec2 uvMax = {1, 0});

}  // namespace platform
