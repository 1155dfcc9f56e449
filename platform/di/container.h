#pragma once
// The dependency container (ServiceContainer): bindings from contract types to how an instance
// is made, with scopes, identifiers, eager creation and nested containers. Design notes:
// docs/di.md.
//
//   c.Bind<IWorldController, WorldController>().To<WorldController>()
//       .FromNewComponentOnNewObject().UnderGroup("Game Controllers").AsSingle().NonLazy();
//   c.Bind<UpgradeController>().AsSingle().NonLazy();              // a plain new instance
//   c.Bind<Timer>().FromNewComponentOnNewObject().AsTransient().CopyIntoAllSubContainers();
//   c.Bind<LevelController>()
//       .FromResolveGetter<GameController>([](GameController& g) { return g.CurrentLevel(); })
//       .AsTransient();
//   c.Bind<StateMachineController>().WithId("L")
//       .FromSubContainerResolve([](Container& sub) { LeftInstaller{}.InstallBindings(sub); })
//       .AsCached();
//   c.Start();                                                       // eager instances
//   GameController& g = c.Resolve<GameController>();
//
// How an object receives its dependencies (C++ has no reflection):
//   - a component: the container calls its virtual Inject(Container&) after creating it and
//     before its Awake (the World's awake deferral covers the whole creation);
//   - a plain class: a constructor taking Container& is used when there is one; otherwise it is
//     default-constructed and, when it has `void Inject(Container&)`, that is called.
// Inject receives the container that owns the binding; resolving from it sees its parents.
//
// Ownership: plain instances the container makes live as long as the container (transients
// resolved with ResolveShared belong to the caller instead). Components belong to the World and
// die with their scene; a cached component that was destroyed is made anew on the next request.
// Main thread only.

#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/di/signal_hub.h"

namespace platform {
class Scene;
class AsyncOperation;
}  // namespace platform

namespace platform::di {

// A contract that cannot be resolved, a binding without a way to create, a circular creation.
struct ResolveError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

enum class Scope { Transient, Single, Cached };

class Container;

// The base of installers: a set of bindings put into a container. Installers of the game may
// also be plain classes with the same member; Container::Install takes either.
class Installer {
public:
    virtual ~Installer() = default;
    virtual void InstallBindings(Container& container) = 0;
};

template <class T>
concept Injectable = requires(T& t, Container& c) {
    t.Inject(c);
};

namespace detail {

// Impl can be seen as Contract: the same type or derived from it (numbers and strings too).
template <class Contract, class Impl>
inline constexpr bool kIsA = std::is_same_v<Contract, Impl> || std::is_base_of_v<Contract, Impl>;

using CastFn = void* (*)(void*);

struct CastTable {
    std::vector<std::pair<std::type_index, CastFn>> casts;
    void* To(std::type_index contract, void* object) const {
        for (auto& [type, fn] : casts)
            if (type == contract) return fn(object);
        return nullptr;
    }
};

// How an object of type Impl is seen as each contract.
template <class Impl, class... Contracts>
const CastTable& CastsFor() {
    static const CastTable table{{{std::type_index(typeid(Contracts)), [](void* p) -> void* {
                                       return static_cast<Contracts*>(static_cast<Impl*>(p));
                                   }}...}};
    return table;
}

// One made (or found) object, as the binding's producing type.
struct Instance {
    void* object = nullptr;
    const CastTable* casts = nullptr;
    std::shared_ptr<void> owner;  // plain objects
    std::weak_ptr<bool> life;     // components and other engine objects
    bool tracksLife = false;
    bool fresh = false;         // a new transient plain object nobody keeps yet
    Container* from = nullptr;  // a sub-container resolving each contract itself

    bool Alive() const {
        if (!object && !from) return false;
        if (!tracksLife) return true;
        auto t = life.lock();
        return t && *t;
    }
};

struct Binding;

// What a provider hands back: the instance and, separately, its injection, so that the
// container can cache the instance first (cycles between injected objects then resolve).
struct Made {
    Instance instance;
    std::function<void()> inject;
};

struct Binding {
    std::vector<std::type_index> contracts;
    std::vector<std::string> contractNames;
    std::string id;
    std::string implName;
    std::function<Made(Container& owner, Binding& self)> provider;
    std::optional<std::type_index> singleKey;  // creating kinds share singles by implementation
    const detail::CastTable* casts =
        nullptr;  // creating kinds: the implementation as each contract
    bool needsWorld = false;
    Scope scope = Scope::Transient;
    bool eager = false;
    enum class Inherit { None, Copy, Move } inherit = Inherit::None;
    bool visibleHere = true;
    std::string group;
    Instance cached;
    bool creating = false;
    bool IsCopyable() const { return inherit != Inherit::None; }
};

// Drops every reference the scene wiring holds to a container that is going away.
void ForgetContainer(Container* container);

template <class F, class Arg>
auto* AsPointer(F& f, Arg& arg) {
    using R = std::invoke_result_t<F&, Arg&>;
    if constexpr (std::is_pointer_v<std::decay_t<R>>) {
        return f(arg);
    } else {
        static_assert(std::is_lvalue_reference_v<R>, "a getter returns a pointer or a reference");
        return &f(arg);
    }
}

}  // namespace detail

template <class Impl, class... Contracts>
class BindingBuilder;

class Container {
public:
    // A root container. The world defaults to World::Current() when first needed.
    Container();
    explicit Container(World& world);
    ~Container();
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;

    // A child that sees every binding and signal declaration of this container. Owned by the
    // caller; if this container goes first the child becomes a root.
    std::unique_ptr<Container> CreateChild();
    Container* Parent() const { return parent_; }

    // Where objects of new components go: the given scene (its root), else the active scene.
    // Inherited by children made afterwards.
    void SetScene(Scene* scene) { scene_ = scene; }
    Scene* GetScene() const { return scene_; }
    void SetWorld(World& world) { world_ = &world; }
    World& GetWorld();

    SignalHub& Signals() { return signals_; }

    // ---- Bindings -------------------------------------------------------------------------

    // Binds one or more contracts. Without To<Impl>(), the first contract is the
    // implementation; without a From...(), a component type is made as a new component on a new
    // object and any other type as a new plain instance.
    template <class First, class... Rest>
    BindingBuilder<First, First, Rest...> Bind();

    // The binding for a contract made here (not in a parent), or null.
    template <class T>
    bool HasBinding(std::string_view id = {}) const {
        return FindLocal(typeid(T), id) != nullptr;
    }

    // Installs an installer or installer-like object (anything with InstallBindings).
    template <class I>
    void Install(I& installer) {
        installer.InstallBindings(*this);
    }
    // Installs a copy of an installer asset, injected from this container first; the copy lives
    // as long as the container.
    template <class I>
    void InstallCopy(const I& asset) {
        auto copy = std::make_shared<I>(asset);
        if constexpr (Injectable<I>) copy->Inject(*this);
        copy->InstallBindings(*this);
        keepAlive_.push_back(std::move(copy));
    }

    // Creates every eager instance, in binding order (also those copied in from parents). Later
    // eager bindings are created at once. Idempotent.
    void Start();
    bool Started() const { return started_; }

    // ---- Resolving ------------------------------------------------------------------------

    // Throws ResolveError naming the type (and id) when nothing is bound or the binding makes
    // nothing. Resolving Container or SignalHub gives this container or its hub.
    template <class T>
    T& Resolve() {
        return ResolveId<T>({});
    }
    template <class T>
    T& ResolveId(std::string_view id) {
        if constexpr (std::is_same_v<T, Container>) {
            return *this;
        } else if constexpr (std::is_same_v<T, SignalHub>) {
            return signals_;
        } else {
            detail::Instance inst;
            void* p = ResolveRaw(typeid(T), TypeName<T>(), id, true, &inst);
            if (inst.fresh) keepAlive_.push_back(inst.owner);
            return *static_cast<T*>(p);
        }
    }
    // Null when nothing is bound (or the binding makes nothing); other failures still throw.
    template <class T>
    T* TryResolve(std::string_view id = {}) {
        if constexpr (std::is_same_v<T, Container>) {
            return this;
        } else if constexpr (std::is_same_v<T, SignalHub>) {
            return &signals_;
        } else {
            detail::Instance inst;
            void* p = ResolveRaw(typeid(T), TypeName<T>(), id, false, &inst);
            if (p && inst.fresh) keepAlive_.push_back(inst.owner);
            return static_cast<T*>(p);
        }
    }
    // For transient plain objects the caller owns the result (states made per start, say);
    // for anything else the pointer shares or merely points at what the container keeps.
    template <class T>
    std::shared_ptr<T> ResolveShared(std::string_view id = {}) {
        detail::Instance inst;
        void* p = ResolveRaw(typeid(T), TypeName<T>(), id, true, &inst);
        return std::shared_ptr<T>(inst.tracksLife ? std::shared_ptr<void>() : inst.owner,
                                  static_cast<T*>(p));
    }

    // ---- Injection ------------------------------------------------------------------------

    // Injects a plain object that has Inject(Container&).
    template <Injectable T>
    void Inject(T& object) {
        object.Inject(*this);
    }
    void Inject(Component& component) { component.Inject(*this); }
    // Every component of the objects and their descendants, each once, in hierarchy order.
    void InjectObjects(const std::vector<GameObject*>& objects);
    void InjectObject(GameObject& object) { InjectObjects({&object}); }

    // Builds a template under parent (or at the root of this container's scene) with every new
    // component injected from this container before it wakes.
    GameObject* Instantiate(std::string_view templateName, Transform* parent = nullptr);
    // A new component of type T on a new object, injected before it wakes.
    template <class T>
    T* CreateComponentOnNewObject(std::string name = {}, Transform* parent = nullptr) {
        World::DeferAwakeScope defer(GetWorld());
        GameObject* go = NewObject(name.empty() ? TypeName<T>() : std::move(name), parent);
        T* c = go->AddComponent<T>();
        c->Inject(*this);
        return c;
    }

    // Loads a scene additively with a container of its own, a child of this one: `bindings`
    // runs on the new container first, then the scene's installers (see scene_context.h).
    std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view nameOrPath,
                                                   std::function<void(Container&)> bindings = {});

    // The group object with this name at the root of this container's scene, made when missing.
    GameObject* GroupObject(const std::string& name);

    // ---- For the builders -----------------------------------------------------------------

    detail::Binding& AddBinding(std::vector<std::type_index> contracts,
                                std::vector<std::string> names);
    void Rekey(detail::Binding& binding, const std::string& oldId);
    void OnEagerSet(detail::Binding& binding);
    GameObject* NewObject(std::string name, Transform* parent);
    // Sub-containers made for bindings; they live as long as this container.
    Container& OwnedChild();

private:
    template <class Impl, class... Contracts>
    friend class BindingBuilder;

    struct Key {
        std::type_index type;
        std::string id;
        bool operator==(const Key& o) const { return type == o.type && id == o.id; }
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            return k.type.hash_code() ^ (std::hash<std::string>()(k.id) * 31u);
        }
    };

    Container(Container* parent, int);
    void* ResolveRaw(std::type_index type, const std::string& typeName, std::string_view id,
                     bool required, detail::Instance* out);
    void* Produce(detail::Binding& b, std::type_index type, const std::string& typeName,
                  detail::Instance* out);
    detail::Binding* FindLocal(std::type_index type, std::string_view id) const;
    // The binding that answers here, and the container that owns it (copies are made here).
    std::pair<detail::Binding*, Container*> Lookup(std::type_index type, std::string_view id);
    detail::Binding& CloneInherited(const detail::Binding& from);
    void CreateEager(detail::Binding& b);

    World* world_ = nullptr;
    Container* parent_ = nullptr;
    std::vector<Container*> children_;
    Scene* scene_ = nullptr;
    SignalHub signals_;
    std::vector<std::shared_ptr<detail::Binding>> bindings_;  // binding order
    std::unordered_map<Key, std::shared_ptr<detail::Binding>, KeyHash> byKey_;
    std::unordered_map<std::type_index, detail::Instance> singles_;
    std::vector<std::unique_ptr<Container>> owned_;
    std::vector<std::shared_ptr<void>> keepAlive_;  // plain instances, in creation order
    bool started_ = false;
};

using ServiceContainer = Container;

// The fluent side of Bind. Every call returns the builder, in any order.
template <class Impl, class... Contracts>
class BindingBuilder {
    static_assert(sizeof...(Contracts) > 0);

public:
    BindingBuilder(Container& owner, detail::Binding& binding) : owner_(owner), b_(binding) {
        if constexpr ((detail::kIsA<Contracts, Impl> && ...)) {
            b_.implName = TypeName<Impl>();
            if (!b_.provider) SetDefaultCreation();
        }
    }

    // The implementation type; it must derive from (or be) every contract.
    template <class NewImpl>
    BindingBuilder<NewImpl, Contracts...> To() {
        static_assert((detail::kIsA<Contracts, NewImpl> && ...),
                      "the implementation must derive from every contract");
        b_.provider = nullptr;
        b_.singleKey.reset();
        b_.casts = nullptr;
        return BindingBuilder<NewImpl, Contracts...>(owner_, b_);
    }

    // ---- Creation kinds ----

    // A new plain instance: Impl(Container&) when it has that constructor, else Impl() and then
    // Inject(Container&) when it has that.
    BindingBuilder& FromNew() {
        static_assert(!std::is_abstract_v<Impl>, "bind an abstract contract To<Impl>() first");
        b_.needsWorld = false;
        b_.singleKey = std::type_index(typeid(Impl));
        b_.casts = &detail::CastsFor<Impl, Contracts...>();
        b_.provider = [](Container& c, detail::Binding&) {
            detail::Made made;
            std::shared_ptr<Impl> obj;
            if constexpr (std::is_constructible_v<Impl, Container&>)
                obj = std::make_shared<Impl>(c);
            else
                obj = std::make_shared<Impl>();
            made.instance.object = obj.get();
            made.instance.casts = &detail::CastsFor<Impl, Contracts...>();
            if constexpr (!std::is_constructible_v<Impl, Container&> && Injectable<Impl>)
                made.inject = [&c, raw = obj.get()] { raw->Inject(c); };
            made.instance.owner = std::move(obj);
            return made;
        };
        return *this;
    }

    // A new component on a new object named after the type, at the scene root or under the
    // group object (see UnderGroup); injected before it wakes.
    BindingBuilder& FromNewComponentOnNewObject() {
        static_assert(std::is_base_of_v<Component, Impl>, "only components go on objects");
        static_assert(!std::is_abstract_v<Impl>, "bind an abstract contract To<Impl>() first");
        b_.needsWorld = true;
        b_.singleKey = std::type_index(typeid(Impl));
        b_.casts = &detail::CastsFor<Impl, Contracts...>();
        b_.provider = [](Container& c, detail::Binding& self) {
            Transform* parent =
                self.group.empty() ? nullptr : &c.GroupObject(self.group)->transform();
            GameObject* go = c.NewObject(TypeName<Impl>(), parent);
            Impl* comp = go->AddComponent<Impl>();
            detail::Made made;
            made.instance.object = comp;
            made.instance.casts = &detail::CastsFor<Impl, Contracts...>();
            made.instance.life = comp->LifeToken();
            made.instance.tracksLife = true;
            made.inject = [&c, comp] {
                if (!comp->IsDestroyed()) static_cast<Component*>(comp)->Inject(c);
            };
            return made;
        };
        return *this;
    }

    // New objects of this binding go under the group object of this name at the scene root.
    BindingBuilder& UnderGroup(std::string groupName) {
        b_.group = std::move(groupName);
        return *this;
    }

    // An existing object, not owned (it must outlive its use).
    BindingBuilder& FromInstance(Impl& object) {
        SetFound(&object);
        return *this;
    }
    // An existing object, shared.
    BindingBuilder& FromInstance(std::shared_ptr<Impl> object) {
        b_.needsWorld = false;
        b_.singleKey.reset();
        b_.casts = nullptr;
        b_.provider = [object](Container&, detail::Binding&) {
            detail::Made made;
            made.instance.object = object.get();
            made.instance.casts = &detail::CastsFor<Impl, Contracts...>();
            made.instance.owner = object;
            return made;
        };
        return *this;
    }
    // A value the container keeps a copy of (strings and numbers with ids, records).
    BindingBuilder& FromValue(Impl value) {
        return FromInstance(std::make_shared<Impl>(std::move(value)));
    }

    // Resolves Source (from this container, so parents too) and takes what the getter returns
    // (a pointer or a reference to something that is every contract). Re-done on each request
    // unless the scope caches.
    template <class Source, class F>
    BindingBuilder& FromResolveGetter(F getter) {
        return FromResolveGetterId<Source>({}, std::move(getter));
    }
    template <class Source, class F>
    BindingBuilder& FromResolveGetterId(std::string sourceId, F getter) {
        b_.needsWorld = false;
        b_.singleKey.reset();
        b_.casts = nullptr;
        b_.provider = [getter = std::move(getter), sourceId](Container& c,
                                                             detail::Binding&) mutable {
            Source& source = c.ResolveId<Source>(sourceId);
            auto* result = detail::AsPointer(getter, source);
            return MadeFrom(result);
        };
        return *this;
    }

    // Resolves the same implementation type bound under an identifier (here or in a parent).
    BindingBuilder& FromResolve(std::string id) {
        b_.needsWorld = false;
        b_.singleKey.reset();
        b_.casts = nullptr;
        b_.provider = [id](Container& c, detail::Binding& self) {
            if (self.id == id && c.FindLocal(typeid(Impl), id) == &self)
                throw ResolveError("Binding of '" + TypeName<Impl>() + "' resolves itself");
            return MadeFrom(&c.ResolveId<Impl>(id));
        };
        return *this;
    }

    // Any function of the container returning a pointer or reference (null = nothing).
    template <class F>
    BindingBuilder& FromMethod(F method) {
        b_.needsWorld = false;
        b_.singleKey.reset();
        b_.casts = nullptr;
        b_.provider = [method = std::move(method)](Container& c, detail::Binding&) mutable {
            auto* result = detail::AsPointer(method, c);
            return MadeFrom(result);
        };
        return *this;
    }

    // A component of type Impl already in the world, preferring this container's scene;
    // inactive objects count.
    BindingBuilder& FromComponentInScene() {
        static_assert(std::is_base_of_v<Component, Impl>);
        b_.needsWorld = false;
        b_.singleKey.reset();
        b_.casts = nullptr;
        b_.provider = [](Container& c, detail::Binding&) {
            Impl* found = nullptr;
            for (Impl* t : c.GetWorld().template FindObjectsOfType<Impl>(true)) {
                if (!found) found = t;
                if (c.GetScene() && t->gameObject().GetScene() == c.GetScene()) {
                    found = t;
                    break;
                }
            }
            return MadeFrom(found);
        };
        return *this;
    }

    // Makes a sub-container of this one, runs install on it, starts it, and resolves each
    // contract (with this binding's id) from it.
    BindingBuilder& FromSubContainerResolve(std::function<void(Container&)> install) {
        b_.needsWorld = false;
        b_.singleKey.reset();
        b_.casts = nullptr;
        b_.provider = [install = std::move(install)](Container& c, detail::Binding&) {
            Container& sub = c.OwnedChild();
            install(sub);
            sub.Start();
            detail::Made made;
            made.instance.from = &sub;
            return made;
        };
        return *this;
    }

    // ---- Scopes and the rest ----

    // One instance for every contract of the binding; bindings of this container that make the
    // same implementation the same way share it.
    BindingBuilder& AsSingle() {
        b_.scope = Scope::Single;
        return *this;
    }
    // A new instance per request (the default).
    BindingBuilder& AsTransient() {
        b_.scope = Scope::Transient;
        return *this;
    }
    // One instance per binding.
    BindingBuilder& AsCached() {
        b_.scope = Scope::Cached;
        return *this;
    }
    BindingBuilder& WithId(std::string id) {
        std::string old = b_.id;
        b_.id = std::move(id);
        owner_.Rekey(b_, old);
        return *this;
    }
    // Created when the container starts (or at once, if it has started).
    BindingBuilder& NonLazy() {
        b_.eager = true;
        owner_.OnEagerSet(b_);
        return *this;
    }
    BindingBuilder& Lazy() {
        b_.eager = false;
        return *this;
    }
    // Every sub-container (at any depth) gets a binding of its own; this one still answers here.
    BindingBuilder& CopyIntoAllSubContainers() {
        b_.inherit = detail::Binding::Inherit::Copy;
        b_.visibleHere = true;
        return *this;
    }
    // Like copy, but this container itself does not see the binding.
    BindingBuilder& MoveIntoAllSubContainers() {
        b_.inherit = detail::Binding::Inherit::Move;
        b_.visibleHere = false;
        return *this;
    }

private:
    template <class, class...>
    friend class BindingBuilder;

    void SetDefaultCreation() {
        if constexpr (!std::is_abstract_v<Impl>) {
            if constexpr (std::is_base_of_v<Component, Impl>)
                FromNewComponentOnNewObject();
            else if constexpr (std::is_default_constructible_v<Impl> ||
                               std::is_constructible_v<Impl, Container&>)
                FromNew();
        }
    }

    void SetFound(Impl* object) {
        b_.needsWorld = false;
        b_.singleKey.reset();
        b_.casts = nullptr;
        b_.provider = [object](Container&, detail::Binding&) { return MadeFrom(object); };
    }

    template <class R>
    static detail::Made MadeFrom(R* result) {
        static_assert((detail::kIsA<Contracts, std::remove_const_t<R>> && ...),
                      "what the binding yields must be every contract");
        detail::Made made;
        if (!result) return made;
        made.instance.object = const_cast<std::remove_const_t<R>*>(result);
        made.instance.casts = &detail::CastsFor<std::remove_const_t<R>, Contracts...>();
        if constexpr (std::is_base_of_v<Object, R>) {
            made.instance.life = static_cast<const Object*>(result)->LifeToken();
            made.instance.tracksLife = true;
        }
        return made;
    }

    Container& owner_;
    detail::Binding& b_;
};

template <class First, class... Rest>
BindingBuilder<First, First, Rest...> Container::Bind() {
    std::vector<std::type_index> types{std::type_index(typeid(First)),
                                       std::type_index(typeid(Rest))...};
    std::vector<std::string> names{TypeName<First>(), TypeName<Rest>()...};
    detail::Binding& b = AddBinding(std::move(types), std::move(names));
    return BindingBuilder<First, First, Rest...>(*this, b);
}

}  // namespace platform::di
