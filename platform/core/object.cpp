/*
 * Runs the object model: lazily cached transforms, the parent tree, switching components on and
 * off, routines and layer names. Local setters store a value and mark the whole subtree dirty; the
 * next read of a world value recomputes it through UpdateCache, parents first. Activity is pushed
 * instead: SetActive and SetParent carry the new state down the tree, and components are handed to
 * or taken from the World on the way. Callbacks that throw under GuardedCall end in
 * ComponentFailed, which reports the error and disables the component. Changes to laid-out objects
 * also advance the counter in ui_layout.
 */
#include "platform/core/object.h"

#include <algorithm>
#include <array>
#include <typeindex>
#include <unordered_map>

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/world.h"

namespace platform {

Object::Object() : alive_(std::make_shared<bool>(true)) {}
Object::~Object() {
    *alive_ = false;
}

// ---------------------------------------------------------------------------------------------
// Transform

void Transform::Invalidate() {
    // Goes through the whole subtree even where it is already dirty, because each descendant's
    // version_ has to advance for readers that compare versions.
    dirty_ = true;
    ++version_;
    for (Transform* child : children_) child->Invalidate();
}

void Transform::UpdateCache() const {
    // A clean transform implies clean ancestors, since Invalidate dirties every descendant and the
    // parent is refreshed before dirty_ is cleared. That makes this early return valid.
    if (!dirty_) return;
    if (!parent_) {
        worldPosition_ = localPosition_;
        worldRotation_ = localRotation_;
        lossyScale_ = localScale_;
    } else {
        parent_->UpdateCache();
        const Vec3 ps = parent_->lossyScale_;
        const Quat pr = parent_->worldRotation_;
        // With an unrotated parent at (10,0,0) and scale 2, a local (1,0,0) lands at (12,0,0).
        worldPosition_ = parent_->worldPosition_ + pr * Vec3::Scale(ps, localPosition_);
        // Normalizing at each level keeps rounding errors from building up along deep chains, and
        // Inverse needs unit length.
        worldRotation_ = (pr * localRotation_).Normalized();
        lossyScale_ = Vec3::Scale(ps, localScale_);
    }
    dirty_ = false;
}

void Transform::SetLocalPosition(Vec3 p) {
    localPosition_ = p;
    Invalidate();
}
void Transform::SetLocalRotation(Quat q) {
    localRotation_ = q.Normalized();
    Invalidate();
}
void Transform::SetLocalScale(Vec3 s) {
    localScale_ = s;
    Invalidate();
}

namespace {
Vec3 SafeDivide(Vec3 a, Vec3 b) {
    // An axis scaled to nothing cannot be undone, so it gives 0 instead of infinity or NaN.
    auto d = [](float x, float y) { return std::abs(y) < 1e-8f ? 0.0f : x / y; };
    return {d(a.x, b.x), d(a.y, b.y), d(a.z, b.z)};
}
}  // namespace

void Transform::SetPosition(Vec3 p) {
    if (!parent_) {
        SetLocalPosition(p);
        return;
    }
    SetLocalPosition(parent_->InverseTransformPoint(p));
}

void Transform::SetRotation(Quat q) {
    if (!parent_) {
        SetLocalRotation(q);
        return;
    }
    // Solves parent * local = q for local, so the inverse has to stand on the left.
    SetLocalRotation(parent_->Rotation().Inverse() * q);
}

// Writes both values before a single Invalidate, so the subtree is walked once and the version
// moves by one instead of two.
void Transform::SetPositionAndRotation(Vec3 p, Quat q) {
    if (!parent_) {
        localPosition_ = p;
        localRotation_ = q.Normalized();
        Invalidate();
        return;
    }
    localPosition_ = parent_->InverseTransformPoint(p);
    localRotation_ = (parent_->Rotation().Inverse() * q).Normalized();
    Invalidate();
}

Vec3 Transform::TransformPoint(Vec3 p) const {
    UpdateCache();
    return worldPosition_ + worldRotation_ * Vec3::Scale(lossyScale_, p);
}

Vec3 Transform::InverseTransformPoint(Vec3 p) const {
    UpdateCache();
    return SafeDivide(worldRotation_.Inverse() * (p - worldPosition_), lossyScale_);
}

Mat4 Transform::LocalToWorldMatrix() const {
    return Mat4::TRS(Position(), Rotation(), LossyScale());
}

void Transform::LookAt(Vec3 worldPoint, Vec3 up) {
    Vec3 d = worldPoint - Position();
    if (d.SqrLength() < 1e-10f) return;
    SetRotation(Quat::LookRotation(d, up));
}

namespace ui_layout {
namespace {
uint64_t g_epoch = 1;
}
uint64_t Epoch() {
    return g_epoch;
}
void Changed() {
    ++g_epoch;
}
}  // namespace ui_layout

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_ || parent == this) return;
    if (parent && parent->IsChildOf(this)) return;  // would make a cycle
    // Has to run before parent_ is replaced, since leaving a laid-out parent counts as much as
    // joining one.
    if (owner_->laidOut_ || (parent && parent->owner_->laidOut_) ||
        (parent_ && parent_->owner_->laidOut_))
        ui_layout::Changed();
    // Read while the old parent is still linked; after relinking, a dirty cache would be computed
    // against the new parent.
    Vec3 wp = Position();
    Quat wr = Rotation();
    Vec3 ws = LossyScale();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (worldPositionStays) {
        if (parent_) {
            localPosition_ = parent_->InverseTransformPoint(wp);
            localRotation_ = (parent_->Rotation().Inverse() * wr).Normalized();
            localScale_ = SafeDivide(ws, parent_->LossyScale());
        } else {
            localPosition_ = wp;
            localRotation_ = wr;
            localScale_ = ws;
        }
    }
    // Needed even when the local values were kept, as they now mean a different world placement.
    Invalidate();
    GameObject& go = gameObject();
    if (parent_ && parent_->gameObject().scene_ != go.scene_) {
        // Children live in their parent's scene.
        std::function<void(Transform&)> move = [&](Transform& t) {
            t.gameObject().scene_ = parent_->gameObject().scene_;
            for (Transform* c : t.children_) move(*c);
        };
        move(*this);
    }
    // Runs last so that enable and disable callbacks see the finished parent and scene; with no
    // parent, the tree above counts as active.
    go.UpdateActiveInHierarchy(parent_ ? parent_->gameObject().ActiveInHierarchy() : true);
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto& sib = parent_->children_;
    return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    if (owner_->laidOut_) ui_layout::Changed();
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    // The index counts positions after this transform was taken out: moving A to 2 in A, B, C
    // gives B, C, A. SetAsLastSibling passes 3 there and is clamped to 2.
    index = std::clamp(index, 0, static_cast<int>(sib.size()));
    sib.insert(sib.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    if (parent_) SetSiblingIndex(static_cast<int>(parent_->children_.size()));
}

// Each step takes the first live child that matches and does not go back: with two children named
// Arm, a Hand under the second is not found by Arm/Hand. An empty path returns this transform
// itself.
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : current->children_)
            if (c->gameObject().Name() == part && !c->gameObject().IsDestroyed()) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        current = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Transform*>(current);
}

Transform* Transform::FindDeep(std::string_view name) const {
    for (Transform* c : children_) {
        if (c->gameObject().Name() == name && !c->gameObject().IsDestroyed()) return c;
        if (Transform* t = c->FindDeep(name)) return t;
    }
    return nullptr;
}

Transform* Transform::Root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

// A transform counts as a child of itself; null gives false.
bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Component

Component::~Component() = default;

namespace component_types {
uint32_t ClassId(const std::type_info& type) {
    // Id 0 stays free for components not attached yet.
    static std::unordered_map<std::type_index, uint32_t> ids;
    // The size is read before the insertion, so classes get 1, 2, 3 in the order they are first
    // seen. That order can differ between runs, so the ids should not be stored.
    auto [it, fresh] =
        ids.try_emplace(std::type_index(type), static_cast<uint32_t>(ids.size() + 1));
    return it->second;
}
}  // namespace component_types

Transform& Component::transform() const {
    // owner_ is null until Attach sets it, so a component's constructor cannot call this.
    return owner_->transform();
}
World& Component::world() const {
    return owner_->world();
}

bool Component::IsActiveAndEnabled() const {
    return enabled_ && !IsDestroyed() && owner_->ActiveInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (owner_->laidOut_) ui_layout::Changed();
    if (IsDestroyed() || !owner_->ActiveInHierarchy()) return;
    World& w = world();
    if (enabled) {
        w.Activate(*this);
    } else if (registered_) {
        w.Unregister(*this);
        StopAllRoutines();
        // If OnDisable throws, ComponentFailed calls SetEnabled(false) again, which returns at
        // once because enabled_ is already false.
        GuardedCall(*this, "OnDisable", [this] { OnDisable(); });
    }
}

void ComponentFailed(Component& component, const char* callback, std::exception_ptr error) {
    std::string what = "an unknown error";
    try {
        // Rethrowing is the way to get at the stored exception's type; error must not be null.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    std::string path;
    for (const Transform* t = &component.transform(); t; t = t->Parent())
        path = t->gameObject().Name() + (path.empty() ? "" : "/" + path);
    Scene* scene = component.gameObject().GetScene();
    std::string report =
        fmt::format("{} of {} on \"{}\"{} failed: {}", callback, TypeNameOf(typeid(component)),
                    path, scene ? " in scene \"" + scene->Name() + "\"" : "", what);
    Log::Error(component, report + "; the component is disabled.");
    if (scene) scene->NoteFailure(report);
    if (!component.IsDestroyed()) component.SetEnabled(false);
}

RoutineId Component::StartRoutine(Routine routine) {
    World& w = world();
    RoutineId id = w.nextRoutine_++;
    w.routines_.push_back({id, this, LifeToken(), std::move(routine)});
    return id;
}

void Component::StopRoutine(RoutineId id) {
    for (auto& r : world().routines_)
        if (r.id == id) {
            // The entry is marked and emptied but stays in the list, so a loop over routines_
            // higher up the call stack keeps its place.
            r.step = nullptr;
            r.stopped = true;
        }
}

void Component::StopAllRoutines() {
    for (auto& r : world().routines_)
        if (r.owner == this) {
            r.step = nullptr;
            r.stopped = true;
        }
}

// ---------------------------------------------------------------------------------------------
// GameObject

GameObject::GameObject(World& world, std::string name)
    : world_(&world), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

void GameObject::Attach(std::unique_ptr<Component> component, uint32_t callbacks) {
    Component* c = component.get();
    c->owner_ = this;
    c->callbacks_ = callbacks;
    if (c->IsLayoutRect()) laidOut_ = true;
    if (laidOut_) ui_layout::Changed();
    components_.push_back(std::move(component));
    // Comes last, when owner_, callbacks_ and the list entry are in place for whatever the world
    // runs on the component.
    world_->OnComponentAttached(*c);
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    if (laidOut_) ui_layout::Changed();
    Transform* parent = transform_.Parent();
    UpdateActiveInHierarchy(parent ? parent->gameObject().ActiveInHierarchy() : true);
}

void GameObject::UpdateActiveInHierarchy(bool parentActive) {
    bool now = parentActive && activeSelf_ && !IsDestroyed();
    // From above, children depend on this flag alone, so an unchanged value ends the walk here and
    // spares the subtree.
    if (now == activeInHierarchy_) return;
    // Set before the callbacks, so they see the new state; a failing OnDisable then clears
    // enabled_ without being run twice.
    activeInHierarchy_ = now;
    if (laidOut_) ui_layout::Changed();
    // Index loops: callbacks may add components.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component& c = *components_[i];
        if (c.IsDestroyed()) continue;
        if (now) {
            world_->Activate(c);
        } else if (c.registered_) {
            world_->Unregister(c);
            c.StopAllRoutines();
            GuardedCall(c, "OnDisable", [&c] { c.OnDisable(); });
        }
    }
    // A copy, because callbacks may add or remove children.
    auto children = transform_.Children();
    // Passes the current flag and not the local now, as a callback may have switched this object
    // again.
    for (Transform* child : children)
        child->gameObject().UpdateActiveInHierarchy(activeInHierarchy_);
}

void GameObject::SetLayerRecursively(int layer) {
    layer_ = layer;
    for (Transform* child : transform_.Children()) child->gameObject().SetLayerRecursively(layer);
}

// ---------------------------------------------------------------------------------------------
// Layers

namespace layers {
namespace {
// The position is the layer number, so Props is 8; inserting an entry would shift the names away
// from the constants in the header.
constexpr std::array<std::string_view, 32> kNames = {"Default",
                                                     "TransparentFX",
                                                     "Ignore Raycast",
                                                     "",
                                                     "Water",
                                                     "UI",
                                                     "",
                                                     "",
                                                     "Props",
                                                     "Player",
                                                     "Finish",
                                                     "Pickups",
                                                     "Decoration",
                                                     "",
                                                     "",
                                                     "",
                                                     "",
                                                     "",
                                                     "",
                                                     "",
                                                     "",
                                                     "",
                                                     "",
                                                     "",
                                                     "",
                                                     "",
                                                     "",
                                                     "",
                                                     "",
                                                     "",
                                                     "",
                                                     ""};
}
std::string_view NameOf(int layer) {
    if (layer < 0 || layer >= 32) return "";
    return kNames[static_cast<size_t>(layer)];
}
int NameToLayer(std::string_view name) {
    // Without this an empty name would match slot 3, the first unnamed layer.
    if (name.empty()) return -1;
    for (size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<int>(i);
    return -1;
}
// Water and Player give 1 << 4 | 1 << 9 = 16 + 512 = 528; an empty list gives 0.
uint32_t GetMask(std::initializer_list<std::string_view> names) {
    uint32_t mask = 0;
    for (auto n : names)
        if (int l = NameToLayer(n); l >= 0) mask |= 1u << l;
    return mask;
}
}  // namespace layers

}  // namespace platform
