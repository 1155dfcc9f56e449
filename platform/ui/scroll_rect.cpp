/*
 * Scrolls by changing the content's anchoredPosition, with limits measured in the viewport's local
 * space. During a drag OnDrag places the content from the pointer while Step, run from LateUpdate,
 * measures its speed; afterwards Step spends that velocity on gliding or springs the content back.
 * Bounds supplies both boxes, Offset turns them into the correction that returns the content to
 * its range, and SetContentPosition leaves disabled axes alone. OnDrag does nothing until
 * OnBeginDrag has succeeded.
 */
#include "platform/ui/scroll_rect.h"

#include <cmath>
#include <limits>

#include "platform/core/fields.h"
#include "platform/core/world.h"
#include "platform/ui/rect_transform.h"

namespace platform {

namespace {

// Compresses an overshoot so that it approaches viewSize however far the pull goes: 100 past the
// edge of a 100-unit view gives (1 - 1 / 1.55) * 100, about 35.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    return (1 - 1 / (std::abs(overStretching) * 0.55f / viewSize + 1)) * viewSize *
           (overStretching < 0 ? -1.0f : 1.0f);
}

// One step of a critically damped spring; e approximates exp(-omega * dt). velocity is read and
// written, so successive calls continue one motion.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2 / smoothTime;
    float x = omega * dt;
    float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // Never overshoot the target.
    if ((target - current > 0) == (out > target)) {
        out = target;
        velocity = dt > 0 ? (out - target) / dt : 0;
    }
    return out;
}

}  // namespace

RectTransform& ScrollRect::View() const {
    return viewport ? *viewport : RectOf(gameObject());
}

// Corners travel through screen space, so scaled or rotated content yields its enclosing box.
// content must be set; the callers check it.
void ScrollRect::Bounds(ScreenRect& contentBox, ScreenRect& viewBox) const {
    RectTransform& view = View();
    viewBox = view.Rect();
    auto corners = content->ScreenCorners();
    Vec2 mn{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    Vec2 mx{-mn.x, -mn.y};
    for (Vec2 c : corners) {
        Vec2 l;
        if (!view.ScreenToLocal(c, l)) l = {};
        mn = {std::min(mn.x, l.x), std::min(mn.y, l.y)};
        mx = {std::max(mx.x, l.x), std::max(mx.y, l.y)};
    }
    contentBox = ScreenRect::FromMinMax(mn, mx);
}

Vec2 ScrollRect::Offset(Vec2 delta) const {
    if (!content || movementType == MovementType::Unrestricted) return {};
    ScreenRect cb, vb;
    Bounds(cb, vb);
    Vec2 pivot = content->Pivot();
    float off[2] = {0, 0};
    bool axes[2] = {horizontal, vertical};
    for (int a = 0; a < 2; ++a) {
        if (!axes[a]) continue;
        // With a view from 0 to 100 and content from -200 to 100, delta 250 puts the lower edge at
        // 50, so the offset is -50.
        float cmin = (a == 0 ? cb.x : cb.y) + (a == 0 ? delta.x : delta.y);
        float csize = a == 0 ? cb.width : cb.height;
        float vmin = a == 0 ? vb.x : vb.y;
        float vsize = a == 0 ? vb.width : vb.height;
        float p = a == 0 ? pivot.x : pivot.y;
        // Content smaller than the view is treated as view-sized around its pivot.
        if (csize < vsize) {
            // With pivot 1, content of 60 in a view of 100 is extended 40 downwards, so it comes
            // to rest against the upper edge; pivot 0 rests it on the lower one.
            cmin -= (vsize - csize) * p;
            csize = vsize;
        }
        float cmax = cmin + csize, vmax = vmin + vsize;
        if (cmin > vmin)
            off[a] = vmin - cmin;
        else if (cmax < vmax)
            off[a] = vmax - cmax;
    }
    return {off[0], off[1]};
}

void ScrollRect::SetContentPosition(Vec2 p) {
    Vec2 cur = content->AnchoredPosition();
    if (!horizontal) p.x = cur.x;
    if (!vertical) p.y = cur.y;
    if (p != cur) content->SetAnchoredPosition(p);
}

void ScrollRect::Notify() {
    Vec2 n = NormalizedPosition();
    if (n != lastNotified_) {
        lastNotified_ = n;
        onValueChanged.Invoke(n);
    }
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) {
    velocity_ = {};
}

void ScrollRect::OnBeginDrag(PointerEventData& data) {
    if (!content || !IsActiveAndEnabled()) return;
    Vec2 local;
    if (!View().ScreenToLocal(data.position, local)) return;
    dragging_ = true;
    velocity_ = {};
    // Each drag event is measured from these two points, not from the previous event, so edge
    // corrections do not accumulate.
    dragStartPointer_ = local;
    dragStartContent_ = content->AnchoredPosition();
}

void ScrollRect::OnDrag(PointerEventData& data) {
    if (!dragging_ || !content) return;
    Vec2 local;
    if (!View().ScreenToLocal(data.position, local)) return;
    Vec2 pos = dragStartContent_ + (local - dragStartPointer_);
    Vec2 offset = Offset(pos - content->AnchoredPosition());
    pos += offset;
    if (movementType == MovementType::Elastic) {
        ScreenRect vb = View().Rect();
        // pos is at the edge after the correction; subtracting the damped share, which has the
        // same sign as offset, leaves it partly past the edge.
        if (offset.x != 0) pos.x -= RubberDelta(offset.x, vb.width);
        if (offset.y != 0) pos.y -= RubberDelta(offset.y, vb.height);
    }
    SetContentPosition(pos);
    Notify();
}

void ScrollRect::OnEndDrag(PointerEventData&) {
    dragging_ = false;
}

void ScrollRect::LateUpdate() {
    Step(world().time().unscaledDeltaTime);
}

void ScrollRect::Step(float dt) {
    // A zero dt must stop here, because the drag speed below is divided by it.
    if (!content || dt <= 0) return;
    Vec2 offset = Offset({});
    Vec2 pos = content->AnchoredPosition();
    if (!dragging_ && (offset != Vec2{} || velocity_ != Vec2{})) {
        float* p[2] = {&pos.x, &pos.y};
        float* v[2] = {&velocity_.x, &velocity_.y};
        float off[2] = {offset.x, offset.y};
        bool axes[2] = {horizontal, vertical};
        for (int a = 0; a < 2; ++a) {
            if (!axes[a]) {
                *v[a] = 0;
                continue;
            }
            if (movementType == MovementType::Elastic && off[a] != 0) {
                float speed = *v[a];
                *p[a] = SmoothDamp(*p[a], *p[a] + off[a], speed, elasticity, dt);
                if (std::abs(speed) < 1) speed = 0;
                *v[a] = speed;
            } else if (inertia) {
                *v[a] *= std::pow(decelerationRate, dt);
                // At rate 0.135 a speed of 1000 falls to about 367 in half a second. Below 1 it is
                // cut to 0, so that the glide ends.
                if (std::abs(*v[a]) < 1) *v[a] = 0;
                *p[a] += *v[a] * dt;
            } else {
                *v[a] = 0;
            }
        }
        if (movementType == MovementType::Clamped) pos += Offset(pos - content->AnchoredPosition());
        SetContentPosition(pos);
    }
    if (dragging_ && inertia) {
        Vec2 now = content->AnchoredPosition();
        Vec2 fresh = (now - prevContent_) / dt;
        // At dt 0.02 a fifth of the fresh speed is blended in, which evens out jerky input; from
        // 0.1 upwards it replaces the old speed.
        velocity_ = Vec2::Lerp(velocity_, fresh, std::min(1.0f, dt * 10));
    }
    prevContent_ = content->AnchoredPosition();
    Notify();
}

Vec2 ScrollRect::NormalizedPosition() const {
    if (!content) return {};
    ScreenRect cb, vb;
    Bounds(cb, vb);
    // Content of 300 starting at -200 in a view of 100 starting at 0 gives 200 / 200 = 1, the top.
    // Content that fits leaves no range to divide by, so it reports 0 or 1.
    auto norm = [](float cmin, float csize, float vmin, float vsize) {
        if (csize <= vsize) return vmin > cmin ? 1.0f : 0.0f;
        return (vmin - cmin) / (csize - vsize);
    };
    return {norm(cb.x, cb.width, vb.x, vb.width), norm(cb.y, cb.height, vb.y, vb.height)};
}

// n is not limited to 0..1. Listeners are not told here; the Notify in the next Step picks up the
// change.
void ScrollRect::SetNormalizedPosition(Vec2 n) {
    if (!content) return;
    ScreenRect cb, vb;
    Bounds(cb, vb);
    // Moving the content by (target min - current min) puts its lower-left where n asks.
    Vec2 target{vb.x - n.x * (cb.width - vb.width), vb.y - n.y * (cb.height - vb.height)};
    Vec2 pos = content->AnchoredPosition();
    if (cb.width > vb.width) pos.x += target.x - cb.x;
    if (cb.height > vb.height) pos.y += target.y - cb.y;
    SetContentPosition(pos);
    velocity_ = {};
}

void ScrollRect::Describe(Fields<ScrollRect> f) {
    f.Field("content", &ScrollRect::content);
    f.Field("viewport", &ScrollRect::viewport).Note("its own rectangle when unset");
    f.Field("horizontal", &ScrollRect::horizontal);
    f.Field("vertical", &ScrollRect::vertical);
    f.Enum("movementType", &ScrollRect::movementType,
           {{"Unrestricted", MovementType::Unrestricted},
            {"Elastic", MovementType::Elastic},
            {"Clamped", MovementType::Clamped}});
    f.Field("elasticity", &ScrollRect::elasticity);
    f.Field("inertia", &ScrollRect::inertia);
    f.Field("decelerationRate", &ScrollRect::decelerationRate);
}

}  // namespace platform
