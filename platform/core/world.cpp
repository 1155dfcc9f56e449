/*
 * Owns the game objects, components, systems and scenes of one simulation and drives them frame by
 * frame. Tick starts waiting components, then runs early systems, fixed steps, updates, routines,
 * update systems, scene loading and the late updates, and frees destroyed objects last. Attached
 * components pass through Activate, which wakes, registers and enables them; registration gives
 * them slots in the per-callback lists that Tick walks. Destruction has two stages: objects and
 * components are marked and get their callbacks at once, while RemoveDestroyed releases the memory
 * later. Callbacks may add or destroy things during a walk, so the lists are walked by index and
 * emptied slots hold null until compacted.
 */
#include "platform/core/world.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/core/scene.h"

namespace platform {

namespace {
// The world that Current answers with. A new World takes this over and remembers the one it
// displaced; its destructor hands it back only if it is still the current one.
World* g_current = nullptr;
}

float Random::Value() {
    return std::uniform_real_distribution<float>(0.0f, 1.0f)(engine_);
}
float Random::Range(float lo, float hi) {
    return lo + (hi - lo) * Value();
}
// The upper bound is exclusive: Range(3, 7) adds 0 to 3 and yields 3 to 6. An empty or reversed
// range returns lo without drawing from the engine.
int Random::Range(int lo, int hi) {
    if (hi <= lo) return lo;
    return lo + static_cast<int>(engine_() % static_cast<uint64_t>(hi - lo));
}

World::World() : scenes_(std::make_unique<SceneManager>(*this)) {
    previous_ = g_current;
    g_current = this;
}

World::~World() {
    // Components first: their OnDestroy may still reach the systems (physics bodies, tweens).
    for (auto& go : objects_)
        if (!go->IsDestroyed() && !go->transform().Parent()) MarkDestroyedRecursive(*go);
    // Picks up live objects that the walk down from the roots did not reach.
    for (auto& go : objects_)
        if (!go->IsDestroyed()) MarkDestroyedRecursive(*go);
    // Systems hear about each object while both still exist. The objects are then freed before the
    // scenes and systems.
    for (auto& go : objects_) {
        const auto systems = SystemsSnapshot();
        for (System* s : systems->all) s->OnObjectRemoved(*go);
    }
    kinds_.clear();
    objects_.clear();
    destroyedObjects_.clear();
    scenes_.reset();
    orderedSystems_ = std::make_shared<const SystemLists>();
    systemSlots_.clear();
    systems_.clear();
    if (g_current == this) g_current = previous_;
}

// Needs a current world, since the pointer is dereferenced unchecked; HasCurrent tells whether
// there is one.
World& World::Current() {
    return *g_current;
}
bool World::HasCurrent() {
    return g_current != nullptr;
}
void World::MakeCurrent() {
    g_current = this;
}

// Adds a system, or replaces the one stored under the same type. The old pointer must leave the
// ordered list and the hook table before systems_[type] is assigned, because that assignment
// destroys the old system.
void World::AddSystem(std::type_index type, std::unique_ptr<System> system, uint32_t hooks) {
    System* raw = system.get();
    systemSlots_.clear();  // a replaced system must not be answered from its old slot
    auto it = systems_.find(type);
    std::vector<System*> ordered = orderedSystems_->all;
    if (it != systems_.end()) {
        ordered.erase(std::remove(ordered.begin(), ordered.end(), it->second.get()), ordered.end());
        systemHooks_.erase(it->second.get());
    }
    systems_[type] = std::move(system);
    systemHooks_[raw] = hooks;
    ordered.push_back(raw);
    // The new system was appended last and the sort is stable, so systems of equal Order run in
    // the order they were added. A replacement therefore goes behind its equals.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](System* a, System* b) { return a->Order() < b->Order(); });
    // Builds new lists rather than editing the current ones, so a loop that still holds the
    // earlier lists can finish over an unchanged vector. Only systems whose hook bits ask for a
    // phase enter that phase's list.
    auto lists = std::make_shared<SystemLists>();
    for (System* s : ordered) {
        const uint32_t h = systemHooks_[s];
        if (h & kHookEarlyUpdate) lists->early.push_back(s);
        if (h & kHookFixedStep) lists->fixed.push_back(s);
        if (h & kHookUpdate) lists->update.push_back(s);
        if (h & kHookLateUpdate) lists->late.push_back(s);
    }
    lists->all = std::move(ordered);
    orderedSystems_ = std::move(lists);
}

GameObject* World::CreateObject(std::string name, Transform* parent) {
    auto owned = std::make_unique<GameObject>(*this, std::move(name));
    GameObject* go = owned.get();
    // Serials only grow and objects are appended, so objects_ stays sorted by serial.
    // RemoveDestroyed and the tracked component lists depend on that order.
    go->serial_ = nextSerial_++;
    objects_.push_back(std::move(owned));
    if (parent) {
        go->scene_ = parent->gameObject().GetScene();
        go->transform().SetParent(parent, false);
    } else {
        // An object without a parent goes to the active scene; if there is none, an empty one is
        // created and made active first.
        Scene* scene = scenes_->GetActiveScene();
        if (!scene) {
            scene = scenes_->CreateScene("Untitled");
            scenes_->SetActiveScene(scene);
        }
        go->scene_ = scene;
    }
    return go;
}

// Holds back Awake and OnEnable until the matching EndDeferAwake, so a group of objects can be
// completed first. Calls nest, and only the outermost end releases the waiting components.
void World::BeginDeferAwake() {
    ++deferDepth_;
}

void World::EndDeferAwake() {
    if (--deferDepth_ > 0) return;
    std::vector<Component*> pending;
    // Swapped out before the walk, because an Awake may open another deferral and add to
    // deferred_. Components are activated in the order they were queued.
    pending.swap(deferred_);
    for (Component* c : pending) Activate(*c);
}

// The dynamic type is read here, so the component must be fully constructed. Tracking comes before
// activation, so the tracked lists already hold the component when its Awake runs.
void World::OnComponentAttached(Component& c) {
    c.classId_ = component_types::ClassId(typeid(c));
    c.serial_ = nextSerial_++;
    ++componentEpoch_;
    Track(c);
    Activate(c);
}

// The counter is shared by all worlds, so a world's kinds_ can have null gaps for kinds that it
// never tracked.
uint32_t World::NextKindIndex() {
    static uint32_t next = 0;
    return next++;
}

// Sorts by the object's age first and by the component's own age second. A component with serial 9
// on object 1 comes before one with serial 5 on object 4.
bool World::InWorldOrder(const Component* a, const Component* b) {
    uint64_t ga = a->gameObject().serial_, gb = b->gameObject().serial_;
    return ga != gb ? ga < gb : a->serial_ < b->serial_;
}

// Collects the living components of a kind once; Track and UntrackDestroyed keep the list current
// afterwards. Walking the objects in creation order yields a list already in world order. Each
// entry is allocated separately, so the returned reference survives growth of kinds_.
const std::vector<Component*>& World::StartTracking(uint32_t kind, bool (*is)(Component*)) const {
    if (kinds_.size() <= kind) kinds_.resize(kind + 1);
    auto entry = std::make_unique<TrackedKind>();
    entry->is = is;
    for (auto& go : objects_)
        for (auto& c : go->components_)
            if (!c->IsDestroyed() && is(c.get())) entry->members.push_back(c.get());
    kinds_[kind] = std::move(entry);
    return kinds_[kind]->members;
}

void World::Track(Component& c) {
    for (auto& kind : kinds_) {
        if (!kind || !kind->is(&c)) continue;
        auto& list = kind->members;
        // A component on the newest object usually belongs at the end. One added to an older
        // object needs the sorted insert, or the list would lose its world order.
        if (list.empty() || InWorldOrder(list.back(), &c))
            list.push_back(&c);
        else
            list.insert(std::upper_bound(list.begin(), list.end(), &c, InWorldOrder), &c);
    }
}

void World::UntrackDestroyed(const std::vector<GameObject*>& gone) {
    if (!trackedDestroyed_) return;
    trackedDestroyed_ = false;
    // Every destroyed component was destroyed on its own or with its object: the lists are
    // compared by address, without reading each member (cold) for its life flag.
    std::vector<const Component*> dead(destroyedComponents_.begin(), destroyedComponents_.end());
    // A component destroyed just before its object appears twice in dead, which does no harm to
    // the binary search.
    for (const GameObject* go : gone)
        for (const auto& c : go->components_) dead.push_back(c.get());
    std::sort(dead.begin(), dead.end());
    for (auto& kind : kinds_)
        if (kind)
            std::erase_if(kind->members, [&](const Component* c) {
                return std::binary_search(dead.begin(), dead.end(), c);
            });
}

// Brings a component as far as its state allows: Awake once, then registration and OnEnable if it
// is enabled. On an inactive object nothing happens, so this has to be called again when the
// object becomes active.
void World::Activate(Component& c) {
    if (c.IsDestroyed()) return;
    if (deferDepth_ > 0) {
        if (std::find(deferred_.begin(), deferred_.end(), &c) == deferred_.end())
            deferred_.push_back(&c);
        return;
    }
    GameObject& go = c.gameObject();
    if (!go.ActiveInHierarchy()) return;
    if (!c.awoken_) {
        // Set before the call, so an Awake that leads back here does not run a second time.
        c.awoken_ = true;
        GuardedCall(c, "Awake", [&c] { c.Awake(); });
        // Awake may have destroyed the component or deactivated its object; neither may go on to
        // OnEnable.
        if (c.IsDestroyed() || !go.ActiveInHierarchy()) return;
    }
    if (c.enabled_ && !c.registered_) {
        Register(c);
        if (!GuardedCall(c, "OnEnable", [&c] { c.OnEnable(); })) return;
        // A component disabled and enabled again before its Start can be queued twice; the
        // started_ test in RunStarts keeps Start to a single call.
        if (!c.started_) startQueue_.push_back(&c);
    }
}

// Remembers the component's index in each list it joins, so Unregister can clear the entry without
// searching.
void World::Register(Component& c) {
    c.registered_ = true;
    if (!c.started_) startsPending_ = true;
    if (c.callbacks_ & kCallUpdate) {
        c.updateSlot_ = static_cast<int>(updates_.size());
        updates_.push_back(&c);
    }
    if (c.callbacks_ & kCallLateUpdate) {
        c.lateSlot_ = static_cast<int>(lateUpdates_.size());
        lateUpdates_.push_back(&c);
    }
    if (c.callbacks_ & kCallFixedUpdate) {
        c.fixedSlot_ = static_cast<int>(fixedUpdates_.size());
        fixedUpdates_.push_back(&c);
    }
}

// Entries become null instead of being erased, because Tick may be walking these lists by index
// and an erase would shift components it has not reached. A slot of -1 means the component is not
// in that list.
void World::Unregister(Component& c) {
    c.registered_ = false;
    if (c.updateSlot_ >= 0) updates_[static_cast<size_t>(c.updateSlot_)] = nullptr;
    if (c.lateSlot_ >= 0) lateUpdates_[static_cast<size_t>(c.lateSlot_)] = nullptr;
    if (c.fixedSlot_ >= 0) fixedUpdates_[static_cast<size_t>(c.fixedSlot_)] = nullptr;
    c.updateSlot_ = c.lateSlot_ = c.fixedSlot_ = -1;
    listsDirty_ = true;
}

// Closes the gaps while keeping the order, and rewrites each moved component's slot: [A, null, B]
// becomes [A, B] and B's slot changes from 2 to 1. A stale slot would make Unregister clear
// another component.
void World::Compact(std::vector<Component*>& list, int Component::*slot) {
    size_t out = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (!list[i]) continue;
        list[out] = list[i];
        list[out]->*slot = static_cast<int>(out);
        ++out;
    }
    list.resize(out);
}

void World::RunStarts() {
    // The queue keeps disabled components that never started (their Start waits for an
    // enable): walked only once a registration could have made one of them startable.
    if (!startsPending_) return;
    // Cleared before the walk, so a registration made inside a Start sets it again and is not
    // lost.
    startsPending_ = false;
    // Start may create components that start in the same pass.
    for (size_t i = 0; i < startQueue_.size(); ++i) {
        Component* c = startQueue_[i];
        if (c->IsDestroyed() || c->started_ || !c->registered_) continue;
        c->started_ = true;
        GuardedCall(*c, "Start", [c] { c->Start(); });
    }
    startQueue_.erase(std::remove_if(startQueue_.begin(), startQueue_.end(),
                                     [](Component* c) { return c->started_ || c->IsDestroyed(); }),
                      startQueue_.end());
}

void World::RunRoutines() {
    // Routines started during this pass lie beyond the count and take their first step in the next
    // one.
    size_t count = routines_.size();
    for (size_t i = 0; i < count; ++i) {
        auto& r = routines_[i];
        if (!r.step || r.stopped) continue;
        auto token = r.token.lock();
        // The token is checked before the owner is touched. An owner that is inactive or disabled
        // loses the routine for good; it does not resume on a later enable.
        if (!token || !*token || !r.owner->IsActiveAndEnabled()) {
            r.step = nullptr;
            continue;
        }
        // Move out: the step may start routines and reallocate the list.
        Routine step = std::move(r.step);
        // Starts as true, so a step that fails before returning a result is dropped rather than
        // repeated.
        bool done = true;
        GuardedCall(*r.owner, "a routine", [&] { done = step(); });
        // Indexes the list again, because the reference r may be dangling once the step has added
        // routines.
        if (!done && !routines_[i].stopped) routines_[i].step = std::move(step);
    }
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                   [](const RoutineEntry& r) { return !r.step; }),
                    routines_.end());
}

void World::Tick(float dt) {
    time_.unscaledDeltaTime = dt;
    // Only scaled time is clamped. With a dt of 1.0, a maximum of 0.1 and a scale of 0.5,
    // deltaTime is 0.05 while unscaledTime still moves by 1.0.
    float clamped = std::min(dt, time_.maximumDeltaTime);
    time_.deltaTime = clamped * time_.timeScale;
    time_.time += time_.deltaTime;
    time_.unscaledTime += dt;
    time_.realtimeSinceStartup += dt;
    ++time_.frameCount;

    RunStarts();
    {
        const auto systems = SystemsSnapshot();
        for (System* s : systems->early) s->EarlyUpdate(*this);
    }

    fixedAccumulator_ += time_.deltaTime;
    int steps = 0;
    const float fixed = time_.fixedDeltaTime;
    // Runs as many whole fixed steps as the accumulated time covers and carries the rest over:
    // 0.05 at a step of 0.02 gives two steps and leaves 0.01. The small tolerance keeps rounding
    // from delaying a step that is due.
    while (fixed > 0 && fixedAccumulator_ + 1e-6 >= fixed) {
        if (steps == time_.maxFixedStepsPerFrame) {
            fixedAccumulator_ = 0;  // give up catching up after a long stall
            break;
        }
        float frameDelta = time_.deltaTime;
        time_.inFixedStep = true;
        // Code that reads deltaTime inside a step sees the fixed length; the frame's value is put
        // back after the step.
        time_.deltaTime = fixed;
        // The count is taken first, so a component registered during this walk gets its first
        // FixedUpdate in a later step.
        size_t n = fixedUpdates_.size();
        for (size_t i = 0; i < n; ++i)
            if (Component* c = fixedUpdates_[i])
                GuardedCall(*c, "FixedUpdate", [c] { c->FixedUpdate(); });
        {
            const auto systems = SystemsSnapshot();
            for (System* s : systems->fixed) s->FixedStep(*this, fixed);
        }
        time_.fixedTime += fixed;
        time_.inFixedStep = false;
        time_.deltaTime = frameDelta;
        fixedAccumulator_ -= fixed;
        ++steps;
        // listsDirty_ stays set here, because the other two lists may have gaps as well; they are
        // compacted at the end of the frame.
        if (listsDirty_) Compact(fixedUpdates_, &Component::fixedSlot_);
        RunStarts();
    }

    size_t n = updates_.size();
    for (size_t i = 0; i < n; ++i)
        if (Component* c = updates_[i]) GuardedCall(*c, "Update", [c] { c->Update(); });
    RunRoutines();
    {
        const auto systems = SystemsSnapshot();
        for (System* s : systems->update) s->Update(*this);
    }
    scenes_->Advance();

    n = lateUpdates_.size();
    for (size_t i = 0; i < n; ++i)
        if (Component* c = lateUpdates_[i]) GuardedCall(*c, "LateUpdate", [c] { c->LateUpdate(); });
    {
        const auto systems = SystemsSnapshot();
        for (System* s : systems->late) s->LateUpdate(*this);
    }

    // Memory is released only after the frame's walks, so objects destroyed during an update stay
    // readable until here.
    RemoveDestroyed();
    if (listsDirty_) {
        Compact(updates_, &Component::updateSlot_);
        Compact(lateUpdates_, &Component::lateSlot_);
        Compact(fixedUpdates_, &Component::fixedSlot_);
        listsDirty_ = false;
    }
}

// Takes an object and then its children out of play without freeing them. OnDisable runs before a
// component is marked destroyed and OnDestroy after it, the latter only if Awake ran. The early
// return keeps an object from entering destroyedObjects_ twice, which RemoveDestroyed needs.
void World::MarkDestroyedRecursive(GameObject& go) {
    if (go.IsDestroyed()) return;
    // Indexed, with the size read again each time, because a callback may add components to this
    // object.
    for (size_t i = 0; i < go.components_.size(); ++i) {
        Component& c = *go.components_[i];
        if (c.IsDestroyed()) continue;
        if (c.registered_) {
            Unregister(c);
            GuardedCall(c, "OnDisable", [&c] { c.OnDisable(); });
        }
        c.StopAllRoutines();
        c.MarkDestroyed();
        trackedDestroyed_ = true;
        if (c.awoken_) GuardedCall(c, "OnDestroy", [&c] { c.OnDestroy(); });
    }
    go.MarkDestroyed();
    destroyedObjects_.push_back(&go);
    go.activeInHierarchy_ = false;
    if (go.laidOut_) ui_layout::Changed();
    // A copy of the child list, so callbacks that change the hierarchy do not disturb the walk.
    auto children = go.transform().Children();
    for (Transform* child : children) MarkDestroyedRecursive(child->gameObject());
}

void World::Destroy(GameObject* object) {
    if (!object || object->IsDestroyed()) return;
    MarkDestroyedRecursive(*object);
    pendingRemoval_ = true;
}

// Null or an already destroyed component is ignored. The component stays in its object's list
// until RemoveDestroyed.
void World::Destroy(Component* c) {
    if (!c || c->IsDestroyed()) return;
    if (c->registered_) {
        Unregister(*c);
        GuardedCall(*c, "OnDisable", [c] { c->OnDisable(); });
    }
    c->StopAllRoutines();
    c->MarkDestroyed();
    trackedDestroyed_ = true;
    if (c->gameObject().laidOut_) ui_layout::Changed();
    if (c->awoken_) GuardedCall(*c, "OnDestroy", [c] { c->OnDestroy(); });
    destroyedComponents_.push_back(c);
    pendingRemoval_ = true;
}

// Releases everything that is waiting for removal, not just this object, so pointers to things
// destroyed earlier in the frame become invalid too.
void World::DestroyImmediate(GameObject* object) {
    Destroy(object);
    RemoveDestroyed();
}

void World::RemoveDestroyed() {
    if (!pendingRemoval_) return;
    // The flag is cleared and the list moved out first, so anything destroyed by a system's
    // OnObjectRemoved waits for the next pass.
    pendingRemoval_ = false;
    ++componentEpoch_;
    // Only the objects destroyed since the last pass, in the world's order (objects are kept in
    // creation order): walking every object of a level for them touched each one, cold.
    std::vector<GameObject*> gone = std::move(destroyedObjects_);
    destroyedObjects_.clear();
    std::sort(gone.begin(), gone.end(),
              [](const GameObject* a, const GameObject* b) { return a->serial_ < b->serial_; });
    UntrackDestroyed(gone);
    for (Component* c : destroyedComponents_) {
        GameObject& go = c->gameObject();
        if (go.IsDestroyed()) continue;  // goes with its object below
        auto& list = go.components_;
        list.erase(
            std::remove_if(list.begin(), list.end(),
                           [c](const std::unique_ptr<Component>& p) { return p.get() == c; }),
            list.end());
    }
    destroyedComponents_.clear();
    startQueue_.erase(std::remove_if(startQueue_.begin(), startQueue_.end(),
                                     [](Component* c) { return c->IsDestroyed(); }),
                      startQueue_.end());
    deferred_.erase(std::remove_if(deferred_.begin(), deferred_.end(),
                                   [](Component* c) { return c->IsDestroyed(); }),
                    deferred_.end());
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                   [](const RoutineEntry& r) {
                                       auto t = r.token.lock();
                                       return !t || !*t;
                                   }),
                    routines_.end());
    const auto systems = SystemsSnapshot();
    for (GameObject* go : gone) {
        for (System* s : systems->all) s->OnObjectRemoved(*go);
        Transform* parent = go->transform().Parent();
        // Only a surviving parent needs unlinking; a destroyed one takes its child list with it.
        if (parent && !parent->gameObject().IsDestroyed()) {
            auto& sib = parent->children_;
            sib.erase(std::remove(sib.begin(), sib.end(), &go->transform()), sib.end());
        }
    }
    // Both lists are in creation order: one walk over the pointers, no object read.
    size_t next = 0;
    // The next entry of gone is compared with each object in turn: for serials 1, 3, 5, 8 and gone
    // 3, 8, next advances at 3 and at 8. A duplicate or an entry out of order would stop it
    // advancing and leave later objects in place.
    std::erase_if(objects_, [&](const std::unique_ptr<GameObject>& go) {
        if (next == gone.size() || go.get() != gone[next]) return false;
        ++next;
        return true;
    });
}

// Returns the oldest match, as objects are in creation order. Inactive objects are not found.
GameObject* World::Find(std::string_view name) const {
    for (auto& go : objects_)
        if (!go->IsDestroyed() && go->ActiveInHierarchy() && go->Name() == name) return go.get();
    return nullptr;
}

void World::SendApplicationPause(bool paused) {
    // Indexed, because a callback may create objects; those are appended and visited in the same
    // pass.
    for (size_t i = 0; i < objects_.size(); ++i) {
        GameObject& go = *objects_[i];
        if (go.IsDestroyed() || !go.ActiveInHierarchy()) continue;
        for (size_t k = 0; k < go.components_.size(); ++k)
            if (Component* c = go.components_[k].get(); c->IsActiveAndEnabled())
                GuardedCall(*c, "OnApplicationPause",
                            [c, paused] { c->OnApplicationPause(paused); });
    }
}

void World::SendApplicationFocus(bool focused) {
    // Stored before the callbacks run, so they already see the new state.
    focused_ = focused;
    for (size_t i = 0; i < objects_.size(); ++i) {
        GameObject& go = *objects_[i];
        if (go.IsDestroyed() || !go.ActiveInHierarchy()) continue;
        for (size_t k = 0; k < go.components_.size(); ++k)
            if (Component* c = go.components_[k].get(); c->IsActiveAndEnabled())
                GuardedCall(*c, "OnApplicationFocus",
                            [c, focused] { c->OnApplicationFocus(focused); });
    }
}

// Takes effect once; the flag is set first, so a Quit from inside a callback returns at once.
// Unlike pause and focus, this also reaches inactive objects and disabled components. Systems are
// told after the components.
void World::Quit() {
    if (quitRequested_) return;
    quitRequested_ = true;
    for (size_t i = 0; i < objects_.size(); ++i) {
        GameObject& go = *objects_[i];
        if (go.IsDestroyed()) continue;
        for (size_t k = 0; k < go.components_.size(); ++k)
            if (Component* c = go.components_[k].get(); !c->IsDestroyed())
                GuardedCall(*c, "OnApplicationQuit", [c] { c->OnApplicationQuit(); });
    }
    {
        const auto systems = SystemsSnapshot();
        for (System* s : systems->all) s->OnQuit(*this);
    }
}

namespace routines {
Routine WaitFrames(int frames, std::function<void()> then) {
    // The count sits behind a shared pointer because the lambda cannot change its own captures,
    // and copies of the routine share it. WaitFrames(3) returns false twice and finishes on the
    // third step; zero or less finishes on the first.
    auto left = std::make_shared<int>(frames);
    return [left, then = std::move(then)]() {
        if (--*left > 0) return false;
        if (then) then();
        return true;
    };
}

// Time counts from this call, not from the first step. The current world is captured by reference
// and must outlive the routine. Even with realtime set, it is the world's unscaled time, which
// moves only with Tick; scaled waits stand still at a time scale of 0.
Routine WaitSeconds(float seconds, bool realtime, std::function<void()> then) {
    World& w = World::Current();
    double start = realtime ? w.time().unscaledTime : w.time().time;
    return [&w, start, seconds, realtime, then = std::move(then)]() {
        double now = realtime ? w.time().unscaledTime : w.time().time;
        if (now - start + 1e-6 < seconds) return false;
        if (then) then();
        return true;
    };
}

// The condition is tested on each step, including the first, and must not be empty; then may be.
Routine WaitUntil(std::function<bool()> condition, std::function<void()> then) {
    return [condition = std::move(condition), then = std::move(then)]() {
        if (!condition()) return false;
        if (then) then();
        return true;
    };
}
}  // namespace routines

}  // namespace platform
