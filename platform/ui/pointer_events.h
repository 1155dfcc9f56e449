#pragma once
// Pointer events of the UI. The UiSystem finds the topmost raycast target under the pointer and
// hands each event to the nearest object, from the target up through its parents, that has a
// component handling that kind of event. Components take part by also deriving from one or more
// of the handler interfaces below.

#include "platform/core/math.h"

namespace platform {

class GameObject;

struct PointerEventData {
    int pointerId = 0;
    Vec2 position;                   // pixels, origin bottom-left
    Vec2 delta;                      // since the previous event of this pointer
    Vec2 pressPosition;              // where the pointer went down
    GameObject* hit = nullptr;       // topmost raycast target under the pointer now
    GameObject* pressed = nullptr;   // the object that took the pointer down
    GameObject* dragging = nullptr;  // the object taking drags, once a drag began
    bool eligibleForClick = true;    // false once the pointer dragged
    double clickTime = 0;
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& data) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& data) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& data) = 0;
    // A handler may decline clicks for now (a text without links), letting a parent take them.
    virtual bool HandlesClick() const { return true; }
};
// Told when a pointer goes down over it, before any drag (scroll views stop gliding).
class IInitializePotentialDragHandler {
public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& data) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& data) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& data) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& data) = 0;
};

}  // namespace platform
