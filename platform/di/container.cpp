/*
 * Turns a request for a contract type and id into an object, searching a chain of nested
 * containers. ResolveRaw asks Lookup for the binding and the container that answers for it; that
 * container's Produce returns a live cached object or runs the provider, caching where the scope
 * asks for it before injecting. byKey_ serves the search, while bindings_ keeps the order for
 * Start and teardown. Start creates the eager bindings, and OnEagerSet handles those marked later.
 */
#include "platform/di/container.h"

#include <algorithm>
#include <unordered_set>

#include <fmt/format.h>

#include "platform/core/scene.h"

namespace platform::di {

namespace {
std::string Describe(const std::string& typeName, std::string_view id) {
    return id.empty() ? fmt::format("'{}'", typeName)
                      : fmt::format("'{}' with id \"{}\"", typeName, id);
}
}  // namespace

Container::Container() : signals_(nullptr) {}

Container::Container(World& world) : world_(&world), signals_(nullptr) {}

// World and scene are copied as they stand now, so a later SetScene or SetWorld on the parent does
// not change what this child has already taken.
Container::Container(Container* parent, int)
    : world_(parent->world_), parent_(parent), scene_(parent->scene_), signals_(&parent->signals_) {
    parent_->children_.push_back(this);
}

Container::~Container() {
    detail::ForgetContainer(this);
    // Cut loose before owned_ is cleared, so a sub-container destroyed below has no parent_ and
    // does not erase itself from children_.
    for (Container* child : children_) child->parent_ = nullptr;
    children_.clear();
    // Sub-containers made for bindings go first, then what was made here, newest first.
    owned_.clear();
    while (!keepAlive_.empty()) keepAlive_.pop_back();
    // These maps share objects and bindings with bindings_, so they are emptied first; the
    // pop_back loop can then drop the container's last reference to each binding, newest first.
    singles_.clear();
    byKey_.clear();
    while (!bindings_.empty()) bindings_.pop_back();
    if (parent_) std::erase(parent_->children_, this);
}

std::unique_ptr<Container> Container::CreateChild() {
    return std::unique_ptr<Container>(new Container(this, 0));
}

Container& Container::OwnedChild() {
    owned_.push_back(CreateChild());
    return *owned_.back();
}

World& Container::GetWorld() {
    if (world_) return *world_;
    for (Container* p = parent_; p; p = p->parent_)
        if (p->world_) return *(world_ = p->world_);
    return World::Current();
}

detail::Binding& Container::AddBinding(std::vector<std::type_index> contracts,
                                       std::vector<std::string> names) {
    auto b = std::make_shared<detail::Binding>();
    b->contracts = std::move(contracts);
    b->contractNames = std::move(names);
    for (auto& type : b->contracts) {
        Key key{type, ""};
        if (byKey_.count(key))
            Log::Warning(*this,
                         fmt::format("{} is bound twice in one container; the later binding wins",
                                     Describe(b->contractNames[0], "")));
        byKey_[key] = b;
    }
    bindings_.push_back(b);
    return *b;
}

void Container::Rekey(detail::Binding& binding, const std::string& oldId) {
    std::shared_ptr<detail::Binding> shared;
    for (auto& type : binding.contracts) {
        auto it = byKey_.find(Key{type, oldId});
        // A later binding may have taken this key, so an entry is removed only while it still
        // points at this binding.
        if (it != byKey_.end() && it->second.get() == &binding) {
            shared = it->second;
            byKey_.erase(it);
        }
    }
    if (!shared) return;
    for (auto& type : binding.contracts) byKey_[Key{type, binding.id}] = shared;
}

// After Start the instance is made from what the builder has set so far, so creation kind, scope
// and id must come before NonLazy in the chain.
void Container::OnEagerSet(detail::Binding& binding) {
    if (started_ && binding.visibleHere) CreateEager(binding);
}

detail::Binding* Container::FindLocal(std::type_index type, std::string_view id) const {
    auto it = byKey_.find(Key{type, std::string(id)});
    if (it == byKey_.end() || !it->second->visibleHere) return nullptr;
    return it->second.get();
}

// The original's cached object stays behind, so this container makes its own. inherit is copied
// along, which lets deeper containers clone from this clone in turn.
detail::Binding& Container::CloneInherited(const detail::Binding& from) {
    auto clone = std::make_shared<detail::Binding>(from);
    clone->cached = {};
    clone->creating = false;
    clone->visibleHere = true;  // a moved binding answers in every sub-container
    for (auto& type : clone->contracts) byKey_[Key{type, clone->id}] = clone;
    bindings_.push_back(clone);
    return *clone;
}

std::pair<detail::Binding*, Container*> Container::Lookup(std::type_index type,
                                                          std::string_view id) {
    if (auto* b = FindLocal(type, id)) return {b, this};
    Key key{type, std::string(id)};
    for (Container* c = parent_; c; c = c->parent_) {
        auto it = c->byKey_.find(key);
        if (it == c->byKey_.end()) continue;
        detail::Binding& found = *it->second;
        // A clone belongs to the asking container, so its provider resolves dependencies there;
        // any other binding runs in c and cannot see the child's bindings. With root, middle and
        // leaf, a request in leaf for root's copyable binding puts a clone in leaf and none in
        // middle.
        if (found.IsCopyable()) return {&CloneInherited(found), this};
        if (found.visibleHere) return {&found, c};
    }
    return {nullptr, nullptr};
}

void* Container::ResolveRaw(std::type_index type, const std::string& typeName, std::string_view id,
                            bool required, detail::Instance* out) {
    auto [binding, owner] = Lookup(type, id);
    if (!binding) {
        if (!required) return nullptr;
        throw ResolveError(fmt::format("Nothing is bound for {} in this container or its parents",
                                       Describe(typeName, id)));
    }
    void* p = owner->Produce(*binding, type, typeName, out);
    if (!p && required)
        throw ResolveError(
            fmt::format("The binding for {} resolved to nothing", Describe(typeName, id)));
    return p;
}

void* Container::Produce(detail::Binding& b, std::type_index type, const std::string& typeName,
                         detail::Instance* out) {
    // Bindings that create share singles by implementation, so each sees it through its own
    // contracts.
    auto contractOf = [&](const detail::Instance& inst) -> void* {
        if (inst.from) {
            // The sub-container answers for the contract itself (bound there without an id).
            detail::Instance inner;
            void* p = inst.from->ResolveRaw(type, typeName, {}, true, &inner);
            if (inner.fresh) inst.from->keepAlive_.push_back(inner.owner);
            *out = inner;
            out->fresh = false;
            return p;
        }
        *out = inst;
        // A shared single may have been cached by another binding, whose table lists only that
        // binding's contracts. With A and B each bound to X as single, an X cached through A is
        // still cast to B by B's own table.
        const detail::CastTable* casts = b.casts ? b.casts : inst.casts;
        return inst.object && casts ? casts->To(type, inst.object) : nullptr;
    };

    // This pointer must survive nested resolves inside the provider: unordered_map keeps element
    // addresses when it grows, and a Binding sits behind a shared_ptr.
    detail::Instance* cache = nullptr;
    if (b.scope == Scope::Single && b.singleKey)
        cache = &singles_[*b.singleKey];
    else if (b.scope != Scope::Transient)
        cache = &b.cached;
    if (cache && cache->Alive()) return contractOf(*cache);

    if (!b.provider)
        throw ResolveError(fmt::format(
            "The binding for '{}' has no way to create it: bind an implementation with To<T>() "
            "or a From... creation",
            typeName));
    if (b.creating)
        throw ResolveError(
            fmt::format("Circular dependency while creating '{}'", b.contractNames[0]));

    std::optional<World::DeferAwakeScope> defer;
    if (b.needsWorld) defer.emplace(GetWorld());
    detail::Made made;
    b.creating = true;
    try {
        made = b.provider(*this, b);
    } catch (...) {
        b.creating = false;
        throw;
    }
    b.creating = false;
    // If the provider found nothing, the stored object is null and Alive stays false, so the next
    // request runs the provider again. keepAlive_ is filled only after the provider returns, so
    // plain objects that a constructor had this container make and cache come earlier and are
    // destroyed later.
    if (cache) {
        *cache = made.instance;
        // The container owns the plain objects it caches.
        if (made.instance.owner && !made.instance.tracksLife)
            keepAlive_.push_back(made.instance.owner);
    } else if (made.instance.owner && !made.instance.tracksLife && b.singleKey) {
        // A shared FromInstance object also has an owner but no singleKey; its binding already
        // holds it, so it is not marked fresh.
        made.instance.fresh = true;  // a new transient plain object: the caller decides
    }
    void* result = contractOf(made.instance);
    // By now a cached instance is stored and creating is cleared. If singles A and B inject each
    // other, A's Inject makes B, whose Inject gets the cached A, not yet fully injected.
    if (made.inject) made.inject();
    return result;
}

void Container::CreateEager(detail::Binding& b) {
    detail::Instance made;
    Produce(b, b.contracts.front(), b.contractNames.front(), &made);
    if (made.fresh) keepAlive_.push_back(made.owner);
}

void Container::Start() {
    if (started_) return;
    // Set before anything is made, so a NonLazy binding added by an eager object is created at
    // once by OnEagerSet; the copied list below would miss it.
    started_ = true;
    // Eager bindings copied or moved in from parents are made here too.
    std::vector<const detail::Binding*> inherited;
    std::unordered_set<const detail::Binding*> seen;
    for (Container* c = parent_; c; c = c->parent_) {
        for (auto& b : c->bindings_) {
            if (!b->eager || !b->IsCopyable()) continue;
            bool shadowed = false;
            // One contract already keyed here under this id blocks the whole inherited binding. A
            // clone made earlier by Lookup counts too; it kept its eager flag, so the last loop
            // creates it.
            for (auto& type : b->contracts)
                if (byKey_.count(Key{type, b->id})) shadowed = true;
            if (!shadowed && seen.insert(b.get()).second) inherited.push_back(b.get());
        }
    }
    for (const detail::Binding* b : inherited) CloneInherited(*b);
    // Copy the list: creating may add bindings (sub-containers do not touch ours, but
    // installers run from eager objects might).
    auto bindings = bindings_;
    for (auto& b : bindings)
        if (b->eager && b->visibleHere) CreateEager(*b);
}

GameObject* Container::NewObject(std::string name, Transform* parent) {
    World& world = GetWorld();
    GameObject* go = world.CreateObject(std::move(name), parent);
    if (!parent && scene_ && go->GetScene() != scene_) world.scenes().MoveToScene(go, scene_);
    return go;
}

GameObject* Container::GroupObject(const std::string& name) {
    World& world = GetWorld();
    Scene* scene = scene_ ? scene_ : world.scenes().GetActiveScene();
    if (scene) {
        for (GameObject* root : scene->RootObjects())
            if (!root->IsDestroyed() && root->Name() == name) return root;
    } else {
        for (auto& go : world.Objects())
            if (!go->IsDestroyed() && !go->transform().Parent() && go->Name() == name)
                return go.get();
    }
    return NewObject(name, nullptr);
}

void Container::InjectObjects(const std::vector<GameObject*>& objects) {
    // Given both a parent and its child, the child's components are reached twice but listed once,
    // at the first visit.
    std::unordered_set<const Component*> done;
    std::vector<Component*> order;
    std::function<void(GameObject&)> visit = [&](GameObject& go) {
        for (auto& c : go.Components())
            if (!c->IsDestroyed() && done.insert(c.get()).second) order.push_back(c.get());
        for (Transform* child : go.transform().Children()) visit(child->gameObject());
    };
    for (GameObject* go : objects)
        if (go && !go->IsDestroyed()) visit(*go);
    std::optional<World::DeferAwakeScope> defer;
    if (!order.empty()) defer.emplace(GetWorld());
    // The list is complete before the first Inject runs: components added meanwhile are not
    // injected here, and those destroyed by an earlier Inject are skipped.
    for (Component* c : order)
        if (!c->IsDestroyed()) c->Inject(*this);
}

}  // namespace platform::di
