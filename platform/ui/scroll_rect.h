#pragma once
// A scroll view: drags move the content inside the viewport; on release it glides on with
// decelerating velocity, and past the edges it springs back (elastic) or stops (clamped).

#include "platform/core/object.h"
#include "platform/ui/draw_list.h"
#include "platform/ui/pointer_events.h"
#include "platform/ui/ui_event.h"

namespace platform {

class RectTransform;

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
public:
    static void Describe(Fields<ScrollRect> f);
    enum class MovementType { Unrestricted, Elastic, Clamped };

    RectTransform* content = nullptr;
    RectTransform* viewport = nullptr;  // own rectangle when unset
    bool horizontal = false;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;  // seconds the spring takes
    bool inertia = true;
    float decelerationRate = 0.135f;  // fraction of velocity left after one second
    UiEvent<Vec2> onValueChanged;     // normalized position

    Vec2 Velocity() const { return velocity_; }
    void SetVelocity(Vec2 v) { velocity_ = v; }
    void StopMovement() { velocity_ = {}; }
    bool IsDragging() const { return dragging_; }
    // 0..1 on each axis: (0, 0) shows the bottom-left of the content, (0, 1) its top.
    Vec2 NormalizedPosition() const;
    void SetNormalizedPosition(Vec2 p);

    // Advances inertia and elasticity by dt seconds (real time, LateUpdate calls it).
    void Step(float dt);
    void LateUpdate() override;
    void OnInitializePotentialDrag(PointerEventData& data) override;
    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;

private:
    RectTransform& View() const;
    // The content's and the viewport's boxes in the viewport's space.
    void Bounds(ScreenRect& content, ScreenRect& view) const;
    // How far the content moved by delta would be outside its allowed range.
    Vec2 Offset(Vec2 delta) const;
    void SetContentPosition(Vec2 p);
    void Notify();

    Vec2 velocity_{};
    bool dragging_ = false;
    Vec2 dragStartPointer_{};
    Vec2 dragStartContent_{};
    Vec2 prevContent_{};
    Vec2 lastNotified_{-1, -1};
};

}  // namespace platform
