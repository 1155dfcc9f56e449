/*
 * Default behaviour shared by drawn components: finding their rectangle, testing a point against
 * it, and building a textured quad over it.
 */
#include "platform/ui/graphic.h"

#include "platform/core/fields.h"
#include "platform/ui/rect_transform.h"

namespace platform {

RectTransform& Graphic::rectTransform() const {
    return RectOf(gameObject());
}

bool Graphic::HitLocal(Vec2 local) const {
    return rectTransform().Rect().Contains(local);
}

UiQuad MakeQuad(const ScreenRect& r, Color color, std::shared_ptr<const UiTexture> texture,
                Vec2 uvMin, Vec2 uvMax) {
    // Corners run lower-left, upper-left, upper-right, lower-right, with y up; Part in image.cpp
    // keeps the same order.
    UiQuad q;
    q.v[0] = {{r.x, r.y}, {uvMin.x, uvMin.y}, color};
    q.v[1] = {{r.x, r.YMax()}, {uvMin.x, uvMax.y}, color};
    q.v[2] = {{r.XMax(), r.YMax()}, {uvMax.x, uvMax.y}, color};
    q.v[3] = {{r.XMax(), r.y}, {uvMax.x, uvMin.y}, color};
    q.texture = std::move(texture);
    return q;
}

void Graphic::Describe(Fields<Graphic> f) {
    f.Field("color", &Graphic::color);
    f.Field("raycastTarget", &Graphic::raycastTarget);
}

}  // namespace platform
