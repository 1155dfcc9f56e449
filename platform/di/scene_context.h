#pragma once
// Containers for scenes, and the wiring of everything the scene manager builds.
//
// A scene file may hold one SceneContext component naming its installers:
//   {"type": "SceneContext", "installers": ["LevelInstaller", {"type": "X", "field": 1}]}
// When a scene is built, its container is made (a child of the container that asked for the
// load with Container::LoadSceneAsync, else a root), that load's extra bindings run, then the
// named installers in order, then every installer component on the context's object; every
// component of the scene is injected from it, the container starts (eager instances), and only
// then does anything of the scene wake. A scene loaded through Container::LoadSceneAsync gets a
// context object even when its file has none. The container lives as long as the context, so
// it ends with its scene.
//
// Templates built with Container::Instantiate are injected from that container; templates built
// straight through SceneManager::Instantiate are injected from the container of the scene they
// land in, when it has one.

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/scene.h"
#include "platform/di/container.h"

namespace platform::di {

class SceneContext : public Component {
public:
    SceneContext();
    ~SceneContext() override;

    // Made on first use; a child of `parent` when given before that.
    Container& GetContainer();
    bool HasContainer() const { return container_ != nullptr; }
    void SetParentContainer(Container* parent) { parent_ = parent; }

    // Installers by registered name, with their fields; read from the scene file.
    std::vector<nlohmann::json> installers;
    // Made by the loader for a scene file that has no SceneContext of its own (so none of its
    // installers ran): a scene that needs its own bindings can tell it was left without them.
    bool madeForScene = false;

    // Installers made from the scene file stay alive with the container (bindings may point
    // into them).
    void Keep(std::unique_ptr<Installer> installer);

private:
    Container* parent_ = nullptr;
    std::vector<std::unique_ptr<Installer>> installers_;
    std::unique_ptr<Container> container_;
};

// Installers a scene file can name.
class InstallerRegistry {
public:
    using Factory = std::function<std::unique_ptr<Installer>(const FieldReader&)>;
    // One per process, like the component registry: a table of types, filled once at start.
    static InstallerRegistry& Instance();

    // T is an Installer or any class with InstallBindings(Container&) (and optionally
    // Inject(Container&), called first); `read` fills its fields from the scene file.
    template <class T>
    void Register(std::string name, std::function<void(T&, const FieldReader&)> read = {}) {
        factories_[std::move(name)] = [read](const FieldReader& f) -> std::unique_ptr<Installer> {
            auto holder = std::make_unique<Holder<T>>();
            if (read) read(holder->inner, f);
            return holder;
        };
    }
    bool Has(const std::string& name) const { return factories_.count(name) != 0; }
    // Throws std::runtime_error naming f.Where() for an unknown name.
    std::unique_ptr<Installer> Create(const std::string& name, const FieldReader& f) const;

private:
    template <class T>
    struct Holder final : Installer {
        T inner;
        void InstallBindings(Container& c) override {
            if constexpr (Injectable<T>) inner.Inject(c);
            inner.InstallBindings(c);
        }
    };
    std::unordered_map<std::string, Factory> factories_;
};

// Registers "SceneContext" with the component registry and makes the world's scene manager
// wire what it builds (sets SceneManager::onObjectsBuilt). Call once per world, after which
// scene contexts and Container::Instantiate / LoadSceneAsync work as described above.
void InstallSceneWiring(World& world);

// The hook itself, for a host that chains its own onObjectsBuilt.
void InjectBuiltObjects(Scene* scene, const std::vector<GameObject*>& created);

// The container of a scene: its context's, or one attached with AttachSceneContainer.
Container* ContainerOfScene(Scene* scene);
// Lets a container made in code answer for a scene (objects built into it later are injected
// from it). Detach with nullptr.
void AttachSceneContainer(Scene* scene, Container* container);

}  // namespace platform::di
