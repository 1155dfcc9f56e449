/*
 * Connects dependency injection to the scene manager: objects it builds arrive in
 * InjectBuiltObjects, which picks the container that injects them. A running
 * Container::Instantiate comes first, then a scene context or queued load, which WireScene turns
 * into an installed and started container, and last the container the scene already has. Both
 * Container members leave their requests in the static Wiring state for the hook to find. That
 * state holds raw container pointers, which ForgetContainer clears.
 */
#include "platform/di/scene_context.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

namespace platform::di {

namespace {

// A load asked for but not yet matched to a built scene. The op pointer identifies the entry when
// the load completes.
struct PendingLoad {
    Container* parent;
    int buildIndex;
    std::string nameOrPath;
    std::function<void(Container&)> bindings;
    std::shared_ptr<AsyncOperation> op;
};

struct Instantiation {
    Container* container;
    bool handled = false;
};

// Shared by the whole process, not kept per world. pending stays in request order, instantiating
// is a stack with the innermost call last, and the container pointers own nothing.
struct Wiring {
    std::vector<PendingLoad> pending;
    std::vector<Instantiation> instantiating;
    std::unordered_map<Scene*, Container*> sceneContainers;
};

Wiring& State() {
    static Wiring wiring;
    return wiring;
}

// Every component of the objects and their descendants, once each, in hierarchy order.
std::vector<Component*> ComponentsOf(const std::vector<GameObject*>& objects) {
    // The list can name both a parent and its child, and the walk would then reach the child's
    // components twice.
    std::unordered_set<const Component*> seen;
    std::vector<Component*> out;
    std::function<void(GameObject&)> visit = [&](GameObject& go) {
        for (auto& c : go.Components())
            if (!c->IsDestroyed() && seen.insert(c.get()).second) out.push_back(c.get());
        for (Transform* child : go.transform().Children()) visit(child->gameObject());
    };
    for (GameObject* go : objects)
        if (go && !go->IsDestroyed()) visit(*go);
    return out;
}

// A scene's components are injected one by one so that one broken component does not leave the
// rest of the scene unwired.
void InjectLogged(Container& container, const std::vector<GameObject*>& objects) {
    for (Component* c : ComponentsOf(objects)) {
        // Checked again because the Inject of an earlier component may have destroyed this one
        // since the list was made.
        if (c->IsDestroyed()) continue;
        try {
            c->Inject(container);
        } catch (const std::exception& e) {
            Log::Error("SceneContext",
                       fmt::format("Injecting {} on \"{}\" failed: {}", TypeNameOf(typeid(*c)),
                                   c->gameObject().Name(), e.what()));
        }
    }
}

// A build index of zero or more decides alone; a negative one falls back to text. With index 2
// just the scene at 2 matches, while -1 with "Arena" accepts a scene whose path or name is
// "Arena".
bool Matches(const PendingLoad& p, const Scene& scene) {
    if (p.buildIndex >= 0) return scene.BuildIndex() == p.buildIndex;
    return scene.Path() == p.nameOrPath || scene.Name() == p.nameOrPath;
}

SceneContext* FindContext(const std::vector<GameObject*>& created) {
    for (GameObject* go : created)
        if (auto* ctx = go->GetComponent<SceneContext>()) return ctx;
    return nullptr;
}

void WireScene(Scene* scene, const std::vector<GameObject*>& created, SceneContext* ctx,
               std::optional<PendingLoad> pending) {
    World& world = created.empty() ? World::Current() : created.front()->world();
    if (!ctx) {
        GameObject* go = world.CreateObject("SceneContext");
        world.scenes().MoveToScene(go, scene);
        ctx = go->AddComponent<SceneContext>();
        ctx->madeForScene = true;
    }
    // The parent is read when GetContainer makes the container, so it has to be set first; a
    // context that already has a container keeps it.
    if (pending && !ctx->HasContainer()) ctx->SetParentContainer(pending->parent);
    Container& container = ctx->GetContainer();
    container.SetWorld(world);
    container.SetScene(scene);
    // Attached before bindings and installers run, so that templates they build straight into the
    // scene are injected from this container.
    AttachSceneContainer(scene, &container);

    if (pending && pending->bindings) pending->bindings(container);
    auto& registry = InstallerRegistry::Instance();
    int i = 0;
    for (const auto& node : ctx->installers) {
        std::string where = fmt::format("{}: SceneContext installers[{}]", scene->Path(), i++);
        try {
            std::string name =
                node.is_string() ? node.get<std::string>() : node.value("type", std::string());
            FieldReader fields(node, where);
            auto installer = registry.Create(name, fields);
            installer->InstallBindings(container);
            ctx->Keep(std::move(installer));
        } catch (const std::exception& e) {
            Log::Error("SceneContext", fmt::format("{}: {}", where, e.what()));
        }
    }
    for (auto& component : ctx->gameObject().Components()) {
        if (auto* installer = dynamic_cast<Installer*>(component.get())) {
            try {
                installer->InstallBindings(container);
            } catch (const std::exception& e) {
                const Component& failed = *component;
                Log::Error("SceneContext", fmt::format("{}: installer {} failed: {}", scene->Path(),
                                                       TypeNameOf(typeid(failed)), e.what()));
            }
        }
    }
    // The context's object is missing from the list when it was made above. If it is there
    // already, ComponentsOf drops the duplicates.
    std::vector<GameObject*> all = created;
    all.push_back(&ctx->gameObject());
    InjectLogged(container, all);
    try {
        container.Start();
    } catch (const std::exception& e) {
        Log::Error("SceneContext", fmt::format("{}: starting the scene container failed: {}",
                                               scene->Path(), e.what()));
    }
}

}  // namespace

namespace detail {
void ForgetContainer(Container* container) {
    auto& s = State();
    std::erase_if(s.pending, [container](const PendingLoad& p) { return p.parent == container; });
    std::erase_if(s.sceneContainers,
                  [container](const auto& kv) { return kv.second == container; });
    // Entries are blanked, not erased, because each running Instantiate reads and pops the last
    // entry as its own.
    for (auto& inst : s.instantiating)
        if (inst.container == container) inst.container = nullptr;
}
}  // namespace detail

// ---- SceneContext ---------------------------------------------------------------------------

SceneContext::SceneContext() = default;

SceneContext::~SceneContext() {
    // The container ends with its scene: what it made goes first, then the context.
    container_.reset();
    installers_.clear();
}

Container& SceneContext::GetContainer() {
    if (!container_) {
        container_ = parent_ ? parent_->CreateChild() : std::make_unique<Container>(world());
        container_->SetWorld(world());
        container_->SetScene(gameObject().GetScene());
    }
    return *container_;
}

void SceneContext::Keep(std::unique_ptr<Installer> installer) {
    installers_.push_back(std::move(installer));
}

// ---- InstallerRegistry ----------------------------------------------------------------------

InstallerRegistry& InstallerRegistry::Instance() {
    static InstallerRegistry registry;
    return registry;
}

std::unique_ptr<Installer> InstallerRegistry::Create(const std::string& name,
                                                     const FieldReader& f) const {
    auto it = factories_.find(name);
    if (it == factories_.end())
        throw std::runtime_error(fmt::format("{}: unknown installer \"{}\"", f.Where(), name));
    return it->second(f);
}

// ---- Wiring ---------------------------------------------------------------------------------

void InjectBuiltObjects(Scene* scene, const std::vector<GameObject*>& created) {
    auto& s = State();
    // The last entry belongs to the innermost Instantiate, whose container is used even when the
    // target scene has one of its own.
    if (!s.instantiating.empty()) {
        Instantiation& inst = s.instantiating.back();
        // Set before injecting, since an Inject that instantiates in turn can grow the vector and
        // leave inst dangling. A forgotten container counts as handled too, so its objects are not
        // injected here.
        inst.handled = true;
        if (inst.container) InjectLogged(*inst.container, created);
        return;
    }
    if (!scene) return;
    SceneContext* ctx = FindContext(created);
    std::optional<PendingLoad> pending;
    // A scene that already has a container leaves the queue alone, so a template built into it
    // cannot use up a load waiting for another copy of that scene. With two loads of one scene
    // queued, the first copy built takes the older entry.
    if (!ContainerOfScene(scene)) {
        auto it = std::find_if(s.pending.begin(), s.pending.end(),
                               [scene](const PendingLoad& p) { return Matches(p, *scene); });
        if (it != s.pending.end()) {
            // Taken out before wiring, because the bindings may queue loads of their own and move
            // the vector's storage.
            pending = std::move(*it);
            s.pending.erase(it);
        }
    }
    if (ctx || pending) {
        WireScene(scene, created, ctx, std::move(pending));
        return;
    }
    // A template built straight into a scene that has a container.
    if (Container* c = ContainerOfScene(scene)) InjectLogged(*c, created);
}

Container* ContainerOfScene(Scene* scene) {
    auto& map = State().sceneContainers;
    auto it = map.find(scene);
    return it == map.end() ? nullptr : it->second;
}

void AttachSceneContainer(Scene* scene, Container* container) {
    auto& map = State().sceneContainers;
    if (container)
        map[scene] = container;
    else
        map.erase(scene);
}

void InstallSceneWiring(World& world) {
    ComponentRegistry::Instance().Register<SceneContext>(
        "SceneContext", [](SceneContext& ctx, const FieldReader& f) {
            if (!f.Has("installers")) return;
            const auto& list = f.Json().at("installers");
            if (!list.is_array()) f.Fail("field \"installers\" must be a list of installer names");
            for (const auto& node : list) {
                // This checks the shape alone; an unknown name shows up when WireScene calls
                // Create, and is logged there.
                if (!node.is_string() && !(node.is_object() && node.contains("type")))
                    f.Fail("an installer is a name or {\"type\": name, ...fields}");
                ctx.installers.push_back(node);
            }
        });
    world.scenes().onObjectsBuilt = InjectBuiltObjects;
}

// ---- Container members that go through the scene manager -----------------------------------

GameObject* Container::Instantiate(std::string_view templateName, Transform* parent) {
    World& world = GetWorld();
    // Holds back waking until this function returns, so the move to scene_ and the fallback
    // injection both come first.
    World::DeferAwakeScope defer(world);
    auto& s = State();
    s.instantiating.push_back({this, false});
    GameObject* root = nullptr;
    try {
        root = world.scenes().Instantiate(templateName, parent);
    } catch (...) {
        // A leftover entry would make the hook treat later scene builds as part of this call.
        s.instantiating.pop_back();
        throw;
    }
    bool handled = s.instantiating.back().handled;
    s.instantiating.pop_back();
    if (!parent && scene_ && root->GetScene() != scene_) world.scenes().MoveToScene(root, scene_);
    // Without the scene hook installed the template is injected here, still before it wakes.
    if (!handled) InjectObjects({root});
    return root;
}

std::shared_ptr<AsyncOperation> Container::LoadSceneAsync(
    std::string_view nameOrPath, std::function<void(Container&)> bindings) {
    World& world = GetWorld();
    SceneManager& scenes = world.scenes();
    PendingLoad p{this, scenes.BuildIndexOf(nameOrPath), std::string(nameOrPath),
                  std::move(bindings), nullptr};
    auto op = scenes.LoadSceneAsync(nameOrPath, LoadSceneMode::Additive);
    p.op = op;
    // Queued after the scene manager took the request, so an exception there leaves no entry, and
    // before the callback is registered, so one that runs at once still finds it.
    State().pending.push_back(std::move(p));
    // A load that fails before it builds leaves nothing pending behind.
    op->OnCompleted([raw = op.get()](AsyncOperation&) {
        // Once the hook has taken the entry, nothing matches here. While the entry exists its op
        // reference keeps the operation alive, so no newer operation can have the same address.
        std::erase_if(State().pending, [raw](const PendingLoad& q) { return q.op.get() == raw; });
    });
    return op;
}

}  // namespace platform::di
