/*
 * Runs the UI for a world: it keeps the list of canvases, lays them out, builds the draw list and
 * turns touches into pointer events. Drawing and hit testing share one tree walk, Traverse, so
 * what is on top on screen is also first in line for a press. EarlyUpdate feeds touches to
 * PointerDown, PointerMove and PointerUp, which keep one state per pointer id from press to
 * release; LateUpdate then lays out again if something changed. Simulated clicks go through the
 * same pointer methods as real fingers.
 */
#include "platform/ui/ui_system.h"

#include <algorithm>
#include <unordered_set>

#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "platform/ui/rect_transform.h"

namespace platform {

namespace {

// The nearest component from the object up through its parents that takes events of kind T.
template <class T>
T* HandlerUp(GameObject* go, GameObject** owner = nullptr) {
    // Inactive objects are skipped but the climb goes on through their parents. owner is written
    // only when a handler is found, so callers can start it at null and compare it afterwards.
    for (Transform* t = go ? &go->transform() : nullptr; t; t = t->Parent()) {
        GameObject& g = t->gameObject();
        if (g.IsDestroyed() || !g.ActiveInHierarchy()) continue;
        for (auto& c : g.Components()) {
            if (c->IsDestroyed() || !c->Enabled()) continue;
            if (auto* h = ComponentCast<T>(c.get())) {
                // A component may implement the interface yet decline clicks, such as a text
                // without links. Skipping it lets the click reach the button the label sits on.
                if constexpr (std::is_same_v<T, IPointerClickHandler>)
                    if (!h->HandlesClick()) continue;
                if (owner) *owner = &g;
                return h;
            }
        }
    }
    return nullptr;
}

template <class T>
T* HandlerOn(GameObject* go) {
    // Looks at this object alone. It serves events whose target was settled earlier, such as the
    // release of a pressed control, where climbing could reach a different object.
    if (!go || go->IsDestroyed() || !go->ActiveInHierarchy()) return nullptr;
    for (auto& c : go->Components())
        if (!c->IsDestroyed() && c->Enabled())
            if (auto* h = ComponentCast<T>(c.get())) return h;
    return nullptr;
}

// A handler that fails is a component like any other: logged and disabled.
template <class H, class F>
void Send(H* handler, const char* callback, F&& call) {
    // Handler interfaces are not components themselves, so the cast finds the component behind
    // one; a handler that is not a component is called unguarded.
    if (auto* component = dynamic_cast<Component*>(handler))
        GuardedCall(*component, callback, call);
    else
        call();
}

Vec2 Map(const Mat4& m, Vec2 p) {
    Vec3 r = m.MultiplyPoint({p.x, p.y, 0});
    return {r.x, r.y};
}

bool Invert2D(const Mat4& m, Vec2 screen, Vec2& local) {
    // Solves the 2D part of the matrix directly. With scale 2 and offset (100, 50), screen point
    // (120, 60) gives dx 20, dy 10, det 4 and local point (10, 5). A zero determinant means the
    // object is squashed flat, and then no point can hit it.
    float det = m.At(0, 0) * m.At(1, 1) - m.At(0, 1) * m.At(1, 0);
    if (std::abs(det) < 1e-12f) return false;
    float dx = screen.x - m.At(0, 3), dy = screen.y - m.At(1, 3);
    local = {(dx * m.At(1, 1) - dy * m.At(0, 1)) / det, (dy * m.At(0, 0) - dx * m.At(1, 0)) / det};
    return true;
}

ScreenRect ScreenBox(const Mat4& m, const ScreenRect& r) {
    // All four corners are needed because a rotation can make any of them the extreme one. The
    // result is an upright box, so a rotated mask clips to its bounds and not to its exact
    // outline.
    Vec2 c[4] = {Map(m, r.Min()), Map(m, {r.x, r.YMax()}), Map(m, r.Max()),
                 Map(m, {r.XMax(), r.y})};
    Vec2 mn = c[0], mx = c[0];
    for (Vec2 p : c) {
        mn = {std::min(mn.x, p.x), std::min(mn.y, p.y)};
        mx = {std::max(mx.x, p.x), std::max(mx.y, p.y)};
    }
    return ScreenRect::FromMinMax(mn, mx);
}

}  // namespace

UiSystem::UiSystem() {
    RegisterUiComponents();
}

Vec2 UiSystem::ScreenSize() const {
    // An explicitly set size wins. Otherwise the Input of the bound world is asked, and the
    // current world is tried only while none is bound; without an Input the fixed default applies.
    if (screenSize_) return *screenSize_;
    if (world_) {
        if (auto* input = world_->FindSystem<Input>()) return input->ScreenSize();
    } else if (World::HasCurrent()) {
        if (auto* input = World::Current().FindSystem<Input>()) return input->ScreenSize();
    }
    return {1080, 1920};
}

void UiSystem::AddCanvas(Canvas* canvas) {
    // The first canvas binds the system to its world, so ScreenSize can find the right Input
    // before the first update.
    if (!world_) world_ = &canvas->world();
    for (auto& c : canvases_)
        if (c.Get() == canvas) return;
    canvases_.emplace_back(canvas);
    ui_layout::Changed();
}

void UiSystem::RemoveCanvas(Canvas* canvas) {
    ui_layout::Changed();
    // Also drops references whose canvas is already gone.
    std::erase_if(canvases_, [canvas](const Ref<Canvas>& c) { return !c || c.Get() == canvas; });
}

std::vector<Canvas*> UiSystem::RootCanvases() const {
    std::vector<Canvas*> out;
    for (auto& c : canvases_)
        if (Canvas* p = c.Get(); p && p->IsActiveAndEnabled() && p->IsRootCanvas())
            out.push_back(p);
    // Lower sortOrder comes first and is drawn underneath. The stable sort keeps canvases with
    // equal order in the order they were added, so they do not swap places between frames.
    std::stable_sort(out.begin(), out.end(),
                     [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
    return out;
}

void UiSystem::OnObjectRemoved(GameObject& object) {
    std::erase_if(canvases_,
                  [&](const Ref<Canvas>& c) { return !c || &c->gameObject() == &object; });
    ReleaseObject(object);
}

void UiSystem::ReleaseObject(GameObject& object) {
    // Clears each mention of the object from the live pointers, so that a later move or release
    // does not reach something that was removed.
    for (auto& [id, st] : pointers_) {
        if (st.data.hit == &object) st.data.hit = nullptr;
        if (st.data.pressed == &object) st.data.pressed = nullptr;
        if (st.data.dragging == &object) st.data.dragging = nullptr;
    }
    // The entry stays with a null owner instead of being erased: PointerMove then starts no drag,
    // while IsUnclaimedPressHeld still counts the press as claimed.
    for (auto& [id, owner] : pendingDrag_)
        if (owner == &object) owner = nullptr;
}

bool UiSystem::UpdateLayout() {
    const Vec2 screen = ScreenSize();
    // Layout depends on the change counter and the screen size, so when neither differs from the
    // last pass the work is skipped.
    if (laidOutEpoch_ == ui_layout::Epoch() && screen == laidOutScreen_) return false;
    ForceUpdateLayout();
    return true;
}

void UiSystem::ForceUpdateLayout() {
    // Recorded before the pass and not after it: if the counter moves during Rebuild, the next
    // UpdateLayout sees a difference and runs again.
    laidOutEpoch_ = ui_layout::Epoch();
    laidOutScreen_ = ScreenSize();
    ++layoutPasses_;
    RectTransform::PassScope pass;
    for (Canvas* canvas : RootCanvases()) {
        canvas->WriteTransform();
        layout::Rebuild(RectOf(canvas->gameObject()));
    }
}

void UiSystem::EarlyUpdate(World& world) {
    // Before components update, so a touch that began on a control is known to the touch input
    // in the same frame.
    world_ = &world;
    if (readInput) ReadInput(world);
}

void UiSystem::LateUpdate(World& world) {
    world_ = &world;
    UpdateLayout();
}

void UiSystem::Traverse(Canvas& canvas, bool forDrawing, std::vector<UiQuad>* quads,
                        std::vector<UiHit>* hits, Vec2 point) {
    // What a parent hands down to its children. It is passed by value, so a group or mask affects
    // its own subtree and not the siblings that follow.
    struct State {
        float alpha;
        bool blocks;
        bool clipped;
        ScreenRect clip;
    };
    RectTransform::PassScope pass;
    std::vector<UiQuad> local;
    std::function<void(GameObject&, const Mat4&, State)> visit = [&](GameObject& go,
                                                                     const Mat4& parent, State st) {
        if (!go.ActiveInHierarchy() || go.IsDestroyed()) return;
        auto* rt = go.GetComponent<RectTransform>();
        // An object without a RectTransform ends the walk here, so its children are neither drawn
        // nor hit.
        if (!rt) return;
        Mat4 m;
        // The canvas object maps straight to the screen; everything below it multiplies its local
        // placement onto its parent's matrix.
        if (&go == &canvas.gameObject()) {
            m = canvas.CanvasToScreenMatrix();
        } else {
            Vec2 p = rt->LocalPivotPosition();
            const Transform& t = go.transform();
            m = parent *
                Mat4::TRS({p.x, p.y, 0}, t.LocalRotation(), t.LocalScale() * rt->VisualScale());
        }
        for (auto* g : go.GetComponents<CanvasGroup>()) {
            if (!g->Enabled()) continue;
            // Such a group starts afresh from its own values. Otherwise alphas multiply, so 0.5
            // inside 0.5 gives 0.25, and one parent that does not block raycasts switches them off
            // for the whole subtree.
            if (g->ignoreParentGroups) {
                st.alpha = g->alpha;
                st.blocks = g->blocksRaycasts;
            } else {
                st.alpha *= g->alpha;
                st.blocks = st.blocks && g->blocksRaycasts;
            }
        }
        if (auto* mask = go.GetComponent<RectMask>(); mask && mask->Enabled()) {
            // Nested masks narrow each other by intersection. This happens before the object's own
            // graphics are handled, so a mask clips those as well as its children.
            ScreenRect box = ScreenBox(m, rt->Rect());
            st.clip = st.clipped ? ScreenRect::Intersect(st.clip, box) : box;
            st.clipped = true;
        }
        for (auto& c : go.Components()) {
            auto* g = ComponentCast<Graphic>(c.get());
            if (!g || g->IsDestroyed() || !g->Enabled()) continue;
            if (forDrawing) {
                float a = st.alpha * g->tint.a;
                if (a <= 0 || g->color.a <= 0) continue;
                // One buffer is reused for each graphic and must be emptied first, or earlier
                // quads would be transformed and sent again.
                local.clear();
                g->Populate(local);
                for (UiQuad& q : local) {
                    for (UiVertex& v : q.v) {
                        // Populate works in the object's own space; here positions move to the
                        // screen and colours take the tint and the inherited alpha.
                        v.position = Map(m, v.position);
                        v.color = {v.color.r * g->tint.r, v.color.g * g->tint.g,
                                   v.color.b * g->tint.b, v.color.a * a};
                    }
                    if (q.v[0].color.a <= 0 && q.v[1].color.a <= 0 && q.v[2].color.a <= 0 &&
                        q.v[3].color.a <= 0)
                        continue;
                    q.clipped = st.clipped;
                    q.clip = st.clip;
                    quads->push_back(std::move(q));
                }
            } else if (st.blocks && g->IsRaycastTarget()) {
                // The clip box and the point are both in screen space, so this test comes before
                // the point is converted to local space. Alpha is not consulted on this branch.
                if (st.clipped && !st.clip.Contains(point)) continue;
                Vec2 lp;
                if (Invert2D(m, point, lp) && g->HitLocal(lp)) hits->push_back({g, &go});
            }
        }
        // Children come after the object's own graphics, and later siblings after earlier ones, so
        // later entries lie on top.
        for (Transform* child : go.transform().Children()) visit(child->gameObject(), m, st);
    };
    // The canvas object's own groups are applied in the visit; start from what lies above it.
    State st{1, true, false, {}};
    // Groups above a canvas still apply to it, but the walk starts at the canvas and would not
    // meet them.
    if (Transform* p = canvas.transform().Parent()) {
        GroupState above = GroupStateOf(p->gameObject());
        st.alpha = above.alpha;
        st.blocks = above.blocksRaycasts;
    }
    visit(canvas.gameObject(), Mat4::Identity(), st);
}

const DrawList& UiSystem::BuildDrawList() {
    // Catches changes made since the last layout pass, so the quads match the current state. The
    // returned list is a member that the next call clears and refills.
    UpdateLayout();
    drawList_.Clear();
    drawList_.screenSize = ScreenSize();
    for (Canvas* canvas : RootCanvases()) Traverse(*canvas, true, &drawList_.quads, nullptr, {});
    return drawList_;
}

std::vector<UiHit> UiSystem::RaycastAll(Vec2 point) {
    std::vector<UiHit> hits;
    for (Canvas* canvas : RootCanvases()) Traverse(*canvas, false, nullptr, &hits, point);
    // The walk collects in drawing order, bottom first; reversing puts the topmost hit at the
    // front, where Raycast takes it.
    std::reverse(hits.begin(), hits.end());
    return hits;
}

UiHit UiSystem::Raycast(Vec2 point) {
    auto hits = RaycastAll(point);
    return hits.empty() ? UiHit{} : hits.front();
}

bool UiSystem::PressShortcut(World& world, const std::string& shortcut) {
    for (Button* button : world.FindObjectsOfType<Button>()) {
        if (button->shortcut != shortcut || !button->IsActiveAndEnabled() ||
            !button->IsInteractable())
            continue;
        auto* rect = button->gameObject().GetComponent<RectTransform>();
        if (!rect) continue;
        // Only what a finger would reach: a button under a panel or a blocker is not pressed.
        GameObject* owner = nullptr;
        // The topmost graphic is often a label or icon inside the button, so the test is whether
        // climbing from it ends at this button's object.
        if (HandlerUp<IPointerClickHandler>(Raycast(rect->ScreenCenter()).object, &owner) &&
            owner == &button->gameObject()) {
            // Calls the button directly, so no pointer down or up events are sent, unlike
            // ClickOnScreen. The first reachable match ends the search.
            button->Click();
            return true;
        }
    }
    return false;
}

bool UiSystem::IsPointerPressedOnUi(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it != pointers_.end() && it->second.down && it->second.data.hit != nullptr;
}

bool UiSystem::IsUnclaimedPressHeld(const Press& press) const {
    auto it = pointers_.find(press.pointerId);
    if (it == pointers_.end()) return false;
    const PointerState& st = it->second;
    // The press number tells this press from a later one by the same finger id. Unclaimed means
    // that no control holds it as pressed or dragged and none waits to drag it.
    return st.press == press.number && st.down && !st.data.pressed && !st.data.dragging &&
           !pendingDrag_.contains(press.pointerId);
}

std::vector<UiSystem::Press> UiSystem::UnclaimedPressesOver(const GameObject& owner) {
    std::vector<Press> out;
    // Fingers held at one point share one hit test.
    std::optional<Vec2> lastPoint;
    bool lastOver = false;
    for (const auto& [id, st] : pointers_) {
        if (!IsUnclaimedPressHeld({id, st.press})) continue;
        if (!lastPoint || *lastPoint != st.data.position) {
            GameObject* handler = nullptr;
            // Hit tests where the finger is now, not where it went down, so this can find a
            // control that appeared under a finger already resting there.
            lastOver = HandlerUp<IPointerDownHandler>(Raycast(st.data.position).object, &handler) &&
                       handler == &owner;
            lastPoint = st.data.position;
        }
        if (lastOver) out.push_back({id, st.press});
    }
    return out;
}

void UiSystem::PointerDown(int pointerId, Vec2 position) {
    // A second press without a release first finishes the old one, so its control still gets its
    // up event before the state is reset.
    if (pointers_.contains(pointerId) && pointers_[pointerId].down) PointerUp(pointerId, position);
    PointerState& st = pointers_[pointerId];
    st = {};
    st.down = true;
    // Numbers are not reused when a finger id is, which lets a stored Press be recognised as over.
    st.press = ++presses_;
    PointerEventData& d = st.data;
    d.pointerId = pointerId;
    d.position = d.pressPosition = position;
    if (World::HasCurrent()) d.clickTime = World::Current().time().unscaledTime;
    UiHit hit = Raycast(position);
    d.hit = hit.object;
    // A press on empty space stays tracked with a null hit, so IsPointerPressedOnUi answers false
    // for it.
    if (!hit) return;
    GameObject* downOwner = nullptr;
    // The nearest down handler claims the press. Without one, the nearest click handler is
    // remembered as pressed, because PointerUp needs that object to decide whether the release is
    // a click.
    IPointerDownHandler* down = HandlerUp<IPointerDownHandler>(hit.object, &downOwner);
    if (down) {
        d.pressed = downOwner;
        Send(down, "OnPointerDown", [&] { down->OnPointerDown(d); });
    } else {
        GameObject* clickOwner = nullptr;
        if (HandlerUp<IPointerClickHandler>(hit.object, &clickOwner)) d.pressed = clickOwner;
    }
    GameObject* dragOwner = nullptr;
    if (auto* init = HandlerUp<IInitializePotentialDragHandler>(hit.object, &dragOwner))
        Send(init, "OnInitializePotentialDrag", [&] { init->OnInitializePotentialDrag(d); });
    // Only notes who could drag. The drag itself starts in PointerMove once the finger has
    // travelled far enough, so a slightly shaky tap remains a tap.
    if (HandlerUp<IDragHandler>(hit.object, &dragOwner)) pendingDrag_[pointerId] = dragOwner;
}

void UiSystem::PointerMove(int pointerId, Vec2 position) {
    auto it = pointers_.find(pointerId);
    if (it == pointers_.end() || !it->second.down) return;
    PointerEventData& d = it->second.data;
    d.delta = position - d.position;
    d.position = position;
    if (d.delta == Vec2{}) return;
    if (!d.dragging) {
        auto pd = pendingDrag_.find(pointerId);
        if (pd == pendingDrag_.end() || !pd->second) return;
        // Measured from where the press began and not from the last move, so slow movement in
        // small steps also adds up to a drag.
        if (Vec2::Distance(position, d.pressPosition) < kDragThreshold) return;
        d.dragging = pd->second;
        // Once a drag has begun, the release is no longer a click, even if it ends over the
        // pressed control.
        d.eligibleForClick = false;
        // A press that turns into a drag of something else lets go of the pressed control.
        if (d.pressed && d.pressed != d.dragging) {
            if (auto* up = HandlerOn<IPointerUpHandler>(d.pressed))
                Send(up, "OnPointerUp", [&] { up->OnPointerUp(d); });
            d.pressed = nullptr;
        }
        if (auto* begin = HandlerOn<IBeginDragHandler>(d.dragging))
            Send(begin, "OnBeginDrag", [&] { begin->OnBeginDrag(d); });
    }
    // The move that starts a drag falls through to here, so OnBeginDrag is followed at once by an
    // OnDrag for the same movement.
    if (d.dragging)
        if (auto* drag = HandlerOn<IDragHandler>(d.dragging))
            Send(drag, "OnDrag", [&] { drag->OnDrag(d); });
}

void UiSystem::PointerUp(int pointerId, Vec2 position) {
    auto it = pointers_.find(pointerId);
    if (it == pointers_.end() || !it->second.down) return;
    // Works on a copy and clears down before any handler runs, so a handler that asks already sees
    // the finger as lifted, and a nested PointerUp for the same id returns early.
    PointerEventData d = it->second.data;
    it->second.down = false;
    pendingDrag_.erase(pointerId);
    d.delta = position - d.position;
    d.position = position;
    UiHit hit = Raycast(position);
    d.hit = hit.object;
    if (d.pressed)
        if (auto* up = HandlerOn<IPointerUpHandler>(d.pressed))
            Send(up, "OnPointerUp", [&] { up->OnPointerUp(d); });
    GameObject* clickOwner = nullptr;
    IPointerClickHandler* click = HandlerUp<IPointerClickHandler>(hit.object, &clickOwner);
    // A click needs the release to lead to the same object as the press. Pressing one button and
    // letting go over another sends the first its up event and clicks neither.
    if (d.pressed && d.eligibleForClick && click && clickOwner == d.pressed) {
        Send(click, "OnPointerClick", [&] { click->OnPointerClick(d); });
        lastClickTaken_ = true;
    }
    // The order is up, then click, then end of drag; the pointer's state is erased only after all
    // three.
    if (d.dragging)
        if (auto* end = HandlerOn<IEndDragHandler>(d.dragging))
            Send(end, "OnEndDrag", [&] { end->OnEndDrag(d); });
    pointers_.erase(pointerId);
}

bool UiSystem::SimulateClick(Vec2 position, int pointerId) {
    // Reset first because PointerUp only ever sets it, so an earlier click would otherwise be
    // reported again.
    lastClickTaken_ = false;
    PointerDown(pointerId, position);
    PointerUp(pointerId, position);
    return lastClickTaken_;
}

bool UiSystem::ClickOnScreen(const Button& button) {
    if (!button.IsActiveAndEnabled() || !button.IsInteractable()) return false;
    // ScreenRectOf brings the layout up to date, so it must come before the raycast, which does
    // not do so itself.
    auto rect = ScreenRectOf(button.gameObject());
    if (!rect) return false;
    Vec2 p = rect->Center();
    GameObject* owner = nullptr;
    if (!HandlerUp<IPointerClickHandler>(Raycast(p).object, &owner) ||
        owner != &button.gameObject())
        return false;
    // Sends a full press and release through the pointer path, and the result tells whether a
    // click handler was actually called.
    return SimulateClick(p);
}

std::optional<ScreenRect> UiSystem::ScreenRectOf(const GameObject& object) {
    auto* rt = object.GetComponent<RectTransform>();
    if (!rt) return std::nullopt;
    UpdateLayout();
    return rt->ScreenRectangle();
}

void UiSystem::ReadInput(World& world) {
    auto* input = world.FindSystem<Input>();
    if (!input) return;
    // A set: a replay may hold a great many fingers in one frame.
    std::unordered_set<int> seen;
    for (const Touch& t : input->Touches()) {
        int id = t.fingerId;
        seen.insert(id);
        // Fingers from Input are tracked apart from pointers_, so the sweep at the end does not
        // release pointers that code started through PointerDown.
        bool tracked = inputPointers_.contains(id);
        switch (t.phase) {
            case TouchPhase::Began:
                inputPointers_.insert(id);
                PointerDown(id, t.position);
                break;
            case TouchPhase::Moved:
            case TouchPhase::Stationary:
                // A finger first seen in mid-press counts as a new press at its present position,
                // since its beginning was not received.
                if (!tracked) {
                    inputPointers_.insert(id);
                    PointerDown(id, t.position);
                } else if (t.phase == TouchPhase::Moved) {
                    PointerMove(id, t.position);
                }
                break;
            case TouchPhase::Ended:
            case TouchPhase::Canceled:
                if (tracked) {
                    // The last movement is delivered before the release, so a fast swipe that ends
                    // in this frame can still become a drag instead of a click.
                    PointerMove(id, t.position);
                    PointerUp(id, t.position);
                    inputPointers_.erase(id);
                }
                break;
        }
    }
    // A finger that vanished without an end still lets go.
    for (auto it = inputPointers_.begin(); it != inputPointers_.end();) {
        // The release happens at the last known position. The state may already be gone if code
        // called PointerUp itself, and then only the id is dropped.
        if (!seen.contains(*it)) {
            auto p = pointers_.find(*it);
            if (p != pointers_.end()) PointerUp(*it, p->second.data.position);
            it = inputPointers_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace platform
