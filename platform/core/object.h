#pragma once
// Scene objects, transforms and components: the engine's object model.
//
// Ownership: the World owns every GameObject; a GameObject owns its components and its children
// are owned through the World as well. Destroy is deferred to the end of the frame; until then
// the object reports IsDestroyed() and is skipped by the frame loop. Hold a Ref<T> wherever an
// object may die while you still point at it.

#include <climits>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/math.h"

namespace platform {

class World;
class Scene;
class GameObject;
class Component;
struct Collision;
class Collider;
template <class T>
class Fields;  // a component type's authored fields (platform/core/fields.h)
namespace di {
class Container;
}

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // True from the moment Destroy is called; the memory lives until the end of the frame.
    bool IsDestroyed() const { return *alive_ == false; }
    // Expires when the object is destroyed; lets routines, tweens and promises end with it.
    std::weak_ptr<bool> LifeToken() const { return alive_; }

protected:
    void MarkDestroyed() { *alive_ = false; }

private:
    std::shared_ptr<bool> alive_;
    friend class World;
};

// A non-owning pointer that reads null once its object is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(T* p) : ptr_(p) {
        if (p) {
            auto token = static_cast<const Object*>(p)->LifeToken();
            alive_ = token.lock().get();
            token_ = std::move(token);
        }
    }
    // Read without locking the token (an atomic add and release per read, on hot paths): the
    // flag lives as long as the token has not expired, and nothing runs on another thread.
    T* Get() const { return !token_.expired() && *alive_ ? ptr_ : nullptr; }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }

private:
    T* ptr_ = nullptr;
    std::weak_ptr<bool> token_;
    const bool* alive_ = nullptr;
};

// Changes the UI layout depends on (the activity, parent, sibling order and components of
// objects that carry a layout rectangle, the rectangles' sizes and anchors, texts): the UI lays
// out again only after the count moved.
namespace ui_layout {
uint64_t Epoch();
void Changed();
}  // namespace ui_layout

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}
    GameObject& gameObject() const { return *owner_; }

    Transform* Parent() const { return parent_; }
    // Keeps the world placement when worldPositionStays, else keeps the local values.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    const std::vector<Transform*>& Children() const { return children_; }
    int ChildCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const { return children_.at(static_cast<size_t>(index)); }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    // A direct child by name, or a path of names separated by '/'.
    Transform* Find(std::string_view path) const;
    // Any descendant with this name, depth first.
    Transform* FindDeep(std::string_view name) const;
    Transform* Root();
    bool IsChildOf(const Transform* other) const;

    Vec3 LocalPosition() const { return localPosition_; }
    Quat LocalRotation() const { return localRotation_; }
    Vec3 LocalScale() const { return localScale_; }
    Vec3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalPosition(Vec3 p);
    void SetLocalRotation(Quat q);
    void SetLocalScale(Vec3 s);
    void SetLocalEulerAngles(Vec3 e) { SetLocalRotation(Quat::Euler(e)); }

    // Inline: read many times a step by the ragdoll and the physics write-back, mostly clean.
    Vec3 Position() const {
        if (dirty_) UpdateCache();
        return worldPosition_;
    }
    Quat Rotation() const {
        if (dirty_) UpdateCache();
        return worldRotation_;
    }
    Vec3 LossyScale() const {
        if (dirty_) UpdateCache();
        return lossyScale_;
    }
    Vec3 EulerAngles() const { return Rotation().EulerAngles(); }
    void SetPosition(Vec3 p);
    void SetRotation(Quat q);
    void SetEulerAngles(Vec3 e) { SetRotation(Quat::Euler(e)); }
    void SetPositionAndRotation(Vec3 p, Quat q);

    Vec3 Forward() const { return Rotation() * Vec3::Forward(); }
    Vec3 Right() const { return Rotation() * Vec3::Right(); }
    Vec3 Up() const { return Rotation() * Vec3::Up(); }
    void LookAt(Vec3 worldPoint, Vec3 up = Vec3::Up());
    void Translate(Vec3 worldDelta) { SetPosition(Position() + worldDelta); }
    void Rotate(Vec3 eulerDegrees) {
        SetLocalRotation(LocalRotation() * Quat::Euler(eulerDegrees));
    }

    Vec3 TransformPoint(Vec3 p) const;
    Vec3 InverseTransformPoint(Vec3 p) const;
    Vec3 TransformDirection(Vec3 d) const { return Rotation() * d; }
    Vec3 InverseTransformDirection(Vec3 d) const { return Rotation().Inverse() * d; }
    Mat4 LocalToWorldMatrix() const;
    Mat4 WorldToLocalMatrix() const { return LocalToWorldMatrix().Inverse(); }

    // Bumped whenever this transform's world placement changes, by itself or through a parent.
    uint64_t Version() const { return version_; }

private:
    friend class World;
    void Invalidate();
    void UpdateCache() const;

    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{};
    Quat localRotation_{};
    Vec3 localScale_{1, 1, 1};
    mutable bool dirty_ = true;
    mutable Vec3 worldPosition_{};
    mutable Quat worldRotation_{};
    mutable Vec3 lossyScale_{1, 1, 1};
    uint64_t version_ = 1;
};

// Which frame callbacks a component type overrides, so the loop only visits the ones that do.
enum CallbackMask : uint32_t {
    kCallUpdate = 1u << 0,
    kCallLateUpdate = 1u << 1,
    kCallFixedUpdate = 1u << 2,
    kCallContacts = 1u << 3,  // any of the collision or trigger callbacks
    kCallAll = 0xffffffffu,
};

// A per-frame step run by a component: called once per frame after Update until it returns true.
using Routine = std::function<bool()>;
using RoutineId = uint64_t;

class Component : public Object {
public:
    ~Component() override;
    // The fields a scene file may give the type: none, unless it describes its own.
    static void Describe(Fields<Component> f);

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    World& world() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;
    // Which frame callbacks the component's type overrides (CallbackMask bits).
    uint32_t Callbacks() const { return callbacks_; }

    template <class T>
    T* GetComponent() const;

    // Routines stop when the component is disabled, its object deactivated, or it is destroyed.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();

    // Frame callbacks. Public so the loop can tell which a type overrides; call none by hand.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionStay(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool paused) {}
    virtual void OnApplicationFocus(bool focused) {}
    virtual void OnApplicationQuit() {}
    // Called by the container when this component's scene or template is wired.
    virtual void Inject(di::Container&) {}
    // True for the UI's layout rectangle: its object's changes then count for the layout.
    virtual bool IsLayoutRect() const { return false; }

private:
    friend class GameObject;
    friend class World;
    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool registered_ = false;  // in the world's per-frame lists
    uint32_t callbacks_ = kCallAll;
    int updateSlot_ = -1, lateSlot_ = -1, fixedSlot_ = -1;
    uint32_t classId_ = 0;  // dense id of the dynamic type, for ComponentCast
    uint64_t serial_ = 0;   // attach order, so per-type lists keep the world's order
    template <class T>
    friend T* ComponentCast(Component* c);
};

namespace component_types {
// A dense number per component class, handed out the first time the class is seen.
uint32_t ClassId(const std::type_info& type);
inline constexpr int32_t kUnknown = INT32_MIN;
inline constexpr int32_t kAbsent = INT32_MIN + 1;
// Per target type T, indexed by class id: where the T sits inside such a component (a byte
// offset), kAbsent when it is no T, kUnknown until first asked. The offset of a base within a
// complete object is fixed per class, so one dynamic_cast per (class, T) pair answers for ever.
template <class T>
std::vector<int32_t>& OffsetTable() {
    static std::vector<int32_t> table;
    return table;
}
}  // namespace component_types

// dynamic_cast<T*> for components without walking type names on every call: the hot paths
// (GetComponent, the render gather, UI routing) ask the same few questions every frame.
template <class T>
T* ComponentCast(Component* c) {
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_same_v<U, Component>) {
        return c;
    } else {
        if (!c) return nullptr;
        if (c->classId_ == 0) return dynamic_cast<U*>(c);  // not attached yet
        auto& table = component_types::OffsetTable<U>();
        const uint32_t id = c->classId_;
        if (id < table.size()) {
            const int32_t offset = table[id];
            if (offset == component_types::kAbsent) return nullptr;
            if (offset != component_types::kUnknown)
                return reinterpret_cast<U*>(reinterpret_cast<char*>(c) + offset);
        }
        U* cast = dynamic_cast<U*>(c);
        if (table.size() <= id) table.resize(id + 1, component_types::kUnknown);
        table[id] =
            cast ? static_cast<int32_t>(reinterpret_cast<char*>(cast) - reinterpret_cast<char*>(c))
                 : component_types::kAbsent;
        return cast;
    }
}

template <class T>
constexpr uint32_t CallbacksOf() {
    uint32_t mask = 0;
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) mask |= kCallUpdate;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>)
        mask |= kCallLateUpdate;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>)
        mask |= kCallFixedUpdate;
    using Hit = void (Component::*)(const Collision&);
    using Touch = void (Component::*)(Collider&);
    if constexpr (!std::is_same_v<decltype(&T::OnCollisionEnter), Hit> ||
                  !std::is_same_v<decltype(&T::OnCollisionStay), Hit> ||
                  !std::is_same_v<decltype(&T::OnCollisionExit), Hit> ||
                  !std::is_same_v<decltype(&T::OnTriggerEnter), Touch> ||
                  !std::is_same_v<decltype(&T::OnTriggerStay), Touch> ||
                  !std::is_same_v<decltype(&T::OnTriggerExit), Touch>)
        mask |= kCallContacts;
    return mask;
}

class GameObject final : public Object {
public:
    GameObject(World& world, std::string name);
    ~GameObject() override;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    int Layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }
    // Sets the layer on this object and every descendant.
    void SetLayerRecursively(int layer);
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    World& world() const { return *world_; }
    Scene* GetScene() const { return scene_; }

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        Attach(std::move(component), CallbacksOf<T>());
        return raw;
    }
    // For components made by factories (scene files): every callback is assumed overridden.
    Component* AddComponent(std::unique_ptr<Component> component, uint32_t callbacks = kCallAll) {
        Component* raw = component.get();
        Attach(std::move(component), callbacks);
        return raw;
    }

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (!c->IsDestroyed())
                if (auto* t = ComponentCast<T>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (!c->IsDestroyed())
                if (auto* t = ComponentCast<T>(c.get())) out.push_back(t);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
    // Whether the UI lays this object out (it has a layout rectangle).
    bool IsLaidOut() const { return laidOut_; }

private:
    friend class World;
    friend class Component;
    friend class Transform;
    friend class SceneManager;
    void Attach(std::unique_ptr<Component> component, uint32_t callbacks);
    void UpdateActiveInHierarchy(bool parentActive);

    World* world_;
    Scene* scene_ = nullptr;
    uint64_t serial_ = 0;  // creation order within the world
    std::string name_;
    std::string tag_;
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool laidOut_ = false;  // has a layout rectangle
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::GetComponent() const {
    return owner_->GetComponent<T>();
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (Transform* child : transform_.Children())
        if (auto* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    std::function<void(const GameObject&)> visit = [&](const GameObject& go) {
        if (!includeInactive && !go.ActiveInHierarchy()) return;
        for (T* t : go.GetComponents<T>()) out.push_back(t);
        for (Transform* child : go.transform().Children()) visit(child->gameObject());
    };
    visit(*this);
    return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->Parent())
        if (auto* c = t->gameObject().GetComponent<T>()) return c;
    return nullptr;
}

// Runs one callback of `component`. A callback that throws is logged with its object, scene and
// type, the component is disabled and its scene notes the failure; the frame loop goes on
// without it. False when the callback failed.
void ComponentFailed(Component& component, const char* callback, std::exception_ptr error);
template <class F>
bool GuardedCall(Component& component, const char* callback, F&& call) {
    try {
        call();
        return true;
    } catch (...) {
        ComponentFailed(component, callback, std::current_exception());
        return false;
    }
}

// Layer numbers and their names. Layer 4 "Water" is the walkable ground; layer 9 is "Player".
namespace layers {
inline constexpr int kDefault = 0;
inline constexpr int kIgnoreRaycast = 2;
inline constexpr int kWater = 4;
inline constexpr int kUI = 5;
inline constexpr int kPlayer = 9;
// The name of a layer, or "" for an unnamed one.
std::string_view NameOf(int layer);
// The layer with this name, or -1.
int NameToLayer(std::string_view name);
// A mask of the named layers; unknown names are ignored.
uint32_t GetMask(std::initializer_list<std::string_view> names);
}  // namespace layers

}  // namespace platform
