#pragma once
// The World runs the frame loop: it owns every object, the clock, the
// engine systems (physics, tweens, audio...) and the scenes. One World is current at a time.
//
// One Tick(dt):
//   1. clock advances; pending Start calls run; each system's EarlyUpdate
//   2. fixed steps (at most maxFixedStepsPerFrame): FixedUpdate, then each system's FixedStep
//      (physics steps here and delivers contacts)
//   3. Update, then routines, then each system's Update (tweens, scene loads)
//   4. LateUpdate, then each system's LateUpdate
//   5. destroyed objects are removed

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/object.h"

namespace platform {

class SceneManager;

struct Time {
    float deltaTime = 0;          // scaled; equals fixedDeltaTime inside a fixed step
    float unscaledDeltaTime = 0;  // frame time before the time scale
    float timeScale = 1;
    float fixedDeltaTime = 1.0f / 60.0f;
    float maximumDeltaTime = 1.0f / 3.0f;  // bounds fixed-step catch-up after a long frame
    double time = 0;                       // scaled time since start
    double unscaledTime = 0;
    double fixedTime = 0;
    double realtimeSinceStartup = 0;  // wall clock, or the simulated clock when headless
    int64_t frameCount = 0;
    bool inFixedStep = false;
    int maxFixedStepsPerFrame = 8;
};

// An engine service stepped by the world. Systems run in ascending Order().
class System {
public:
    virtual ~System() = default;
    virtual int Order() const { return 0; }
    // Once per frame, before the fixed steps and every Update (input routing).
    virtual void EarlyUpdate(World&) {}
    virtual void FixedStep(World&, float dt) {}
    virtual void Update(World&) {}
    virtual void LateUpdate(World&) {}
    // Called with every object that is about to be removed at the end of the frame.
    virtual void OnObjectRemoved(GameObject&) {}
    // After every component's OnApplicationQuit.
    virtual void OnQuit(World&) {}
};

// Which frame hooks a system type overrides, so each pass calls only the systems it concerns.
enum SystemHooks : uint32_t {
    kHookEarlyUpdate = 1u << 0,
    kHookFixedStep = 1u << 1,
    kHookUpdate = 1u << 2,
    kHookLateUpdate = 1u << 3,
    kHookAll = 0xffffffffu,
};
template <class T>
constexpr uint32_t SystemHooksOf() {
    uint32_t mask = 0;
    if constexpr (!std::is_same_v<decltype(&T::EarlyUpdate), void (System::*)(World&)>)
        mask |= kHookEarlyUpdate;
    if constexpr (!std::is_same_v<decltype(&T::FixedStep), void (System::*)(World&, float)>)
        mask |= kHookFixedStep;
    if constexpr (!std::is_same_v<decltype(&T::Update), void (System::*)(World&)>)
        mask |= kHookUpdate;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (System::*)(World&)>)
        mask |= kHookLateUpdate;
    return mask;
}

// The game's global random generator, seedable with --seed.
class Random {
public:
    void Seed(uint64_t seed) { engine_.seed(seed); }
    float Value();  // [0, 1]
    float Range(float minInclusive, float maxInclusive);
    int Range(int minInclusive, int maxExclusive);
    std::mt19937_64& Engine() { return engine_; }

private:
    std::mt19937_64 engine_{12345};
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world objects are created in by default. The newest world is current.
    static World& Current();
    static bool HasCurrent();
    void MakeCurrent();

    // New object at the root of the active scene, or under parent.
    GameObject* CreateObject(std::string name, Transform* parent = nullptr);
    // Deferred to the end of the frame: the object (and its children) or one component.
    void Destroy(GameObject* object);
    void Destroy(Component* component);
    void DestroyImmediate(GameObject* object);

    // Runs one frame of dt seconds of unscaled time.
    void Tick(float dt);
    // Application notifications, delivered to every live component.
    void SendApplicationPause(bool paused);
    void SendApplicationFocus(bool focused);
    // Runs OnApplicationQuit on every component, then each system's OnQuit, and sets
    // QuitRequested().
    void Quit();
    bool QuitRequested() const { return quitRequested_; }
    bool HasFocus() const { return focused_; }

    Time& time() { return time_; }
    // Moves whenever a component is attached or removed anywhere, so per-object facts derived
    // from the components (who hears contacts) can be cached until it moves.
    uint64_t ComponentEpoch() const { return componentEpoch_; }
    const Time& time() const { return time_; }
    Random& random() { return random_; }
    SceneManager& scenes() { return *scenes_; }
    // Target frame rate and vsync, as the game asks for them; the host honours them.
    int targetFrameRate = 60;
    int vSyncCount = 0;

    // Engine systems by type, created on first request.
    template <class T>
    T& GetSystem() {
        if (T* found = FindSystem<T>()) return *found;
        auto owned = std::make_unique<T>();
        T& ref = *owned;
        AddSystem(std::type_index(typeid(T)), std::move(owned), SystemHooksOf<T>());
        return ref;
    }
    // Asked many times a frame: answered from a slot per type, not by hashing the type's name.
    template <class T>
    T* FindSystem() {
        const uint32_t kind = KindIndex<T>();
        if (kind < systemSlots_.size() && systemSlots_[kind])
            return static_cast<T*>(systemSlots_[kind]);
        auto it = systems_.find(std::type_index(typeid(T)));
        if (it == systems_.end()) return nullptr;
        if (systemSlots_.size() <= kind) systemSlots_.resize(kind + 1, nullptr);
        systemSlots_[kind] = it->second.get();
        return static_cast<T*>(it->second.get());
    }
    template <class T>
    void SetSystem(std::unique_ptr<T> system) {
        // May be a type derived from T, with hooks of its own: every pass calls it.
        AddSystem(std::type_index(typeid(T)), std::move(system), kHookAll);
    }

    // Every live object; scenes hold their roots.
    const std::vector<std::unique_ptr<GameObject>>& Objects() const { return objects_; }
    GameObject* Find(std::string_view name) const;  // first active object with this name
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (Component* c : Tracked<T>())
            if (Counts(*c, includeInactive)) return ComponentCast<T>(c);
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (Component* c : Tracked<T>())
            if (Counts(*c, includeInactive)) out.push_back(ComponentCast<T>(c));
        return out;
    }
    // Every component that is a T, in world order (objects by creation, then their components),
    // destroyed ones included until the end of the frame. The list is built on first request
    // and kept as components come and go, so cameras, lights, renderers and canvases are never
    // searched for in the whole world.
    template <class T>
    const std::vector<Component*>& Tracked() const {
        const uint32_t kind = KindIndex<std::remove_cv_t<T>>();
        if (kind >= kinds_.size() || !kinds_[kind])
            return StartTracking(kind, [](Component* c) { return ComponentCast<T>(c) != nullptr; });
        return kinds_[kind]->members;
    }

    // While a deferral is open, Awake and OnEnable of new components wait for its end, so
    // loaders and containers can fill fields and inject first. Nestable.
    void BeginDeferAwake();
    void EndDeferAwake();
    struct DeferAwakeScope {
        explicit DeferAwakeScope(World& w) : world(w) { world.BeginDeferAwake(); }
        ~DeferAwakeScope() { world.EndDeferAwake(); }
        World& world;
    };

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;
    friend class SceneManager;

    struct TrackedKind {
        bool (*is)(Component*);
        std::vector<Component*> members;
    };
    static uint32_t NextKindIndex();
    template <class T>
    static uint32_t KindIndex() {
        static const uint32_t index = NextKindIndex();
        return index;
    }
    const std::vector<Component*>& StartTracking(uint32_t kind, bool (*is)(Component*)) const;
    void Track(Component& c);
    static bool InWorldOrder(const Component* a, const Component* b);
    void UntrackDestroyed(const std::vector<GameObject*>& gone);
    static bool Counts(const Component& c, bool includeInactive) {
        if (c.IsDestroyed()) return false;
        const GameObject& go = c.gameObject();
        return !go.IsDestroyed() && (includeInactive || go.ActiveInHierarchy());
    }

    void AddSystem(std::type_index type, std::unique_ptr<System> system, uint32_t hooks);
    // Every system in order, and for each frame pass those that take part in it.
    struct SystemLists {
        std::vector<System*> all, early, fixed, update, late;
    };
    // Systems may create other systems while they run; loops walk a copy.
    // A loop keeps the lists it began with while a system added during it replaces them;
    // shared, so the frame loop copies no list (they change only when a system is added).
    std::shared_ptr<const SystemLists> SystemsSnapshot() const { return orderedSystems_; }
    void OnComponentAttached(Component& c);
    void Activate(Component& c);  // awake/enable as the object's state allows
    void Register(Component& c);
    void Unregister(Component& c);
    void RunStarts();
    void RunRoutines();
    void RemoveDestroyed();
    void MarkDestroyedRecursive(GameObject& go);
    void Compact(std::vector<Component*>& list, int Component::*slot);

    Time time_;
    Random random_;
    std::unique_ptr<SceneManager> scenes_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    uint64_t nextSerial_ = 1;
    uint64_t componentEpoch_ = 1;
    mutable std::vector<std::unique_ptr<TrackedKind>> kinds_;
    bool trackedDestroyed_ = false;
    std::unordered_map<std::type_index, std::unique_ptr<System>> systems_;
    std::shared_ptr<const SystemLists> orderedSystems_ = std::make_shared<const SystemLists>();
    std::unordered_map<const System*, uint32_t> systemHooks_;
    std::vector<System*> systemSlots_;  // by KindIndex, filled as systems are asked for
    std::vector<Component*> updates_, lateUpdates_, fixedUpdates_;
    bool listsDirty_ = false;
    std::vector<Component*> startQueue_;
    bool startsPending_ = false;  // a component registered since the last Start pass
    std::vector<Component*> deferred_;
    std::vector<Component*> destroyedComponents_;
    std::vector<GameObject*> destroyedObjects_;  // since the last removal, in destruction order
    double fixedAccumulator_ = 0;
    int deferDepth_ = 0;
    bool pendingRemoval_ = false;

    struct RoutineEntry {
        RoutineId id;
        Component* owner;
        std::weak_ptr<bool> token;
        Routine step;
        bool stopped = false;
    };
    std::vector<RoutineEntry> routines_;
    RoutineId nextRoutine_ = 1;
    bool quitRequested_ = false;
    bool focused_ = true;
    World* previous_ = nullptr;
};

// Waits for use with Component::StartRoutine. Each returns a Routine that runs `then` when done.
namespace routines {
Routine WaitFrames(int frames, std::function<void()> then);
Routine WaitSeconds(float seconds, bool realtime, std::function<void()> then);
Routine WaitUntil(std::function<bool()> condition, std::function<void()> then);
}  // namespace routines

}  // namespace platform
