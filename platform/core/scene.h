#pragma once
// Scenes and templates loaded from JSON content files (format:
// docs/scene-format.md).
//
// A scene file lists objects with their transforms, components and children. Component types
// are known by name through the ComponentRegistry; each registered type reads its own fields.
// Loading is asynchronous: the operation parses on the first frame, builds on the next and
// reports progress in between; a missing or malformed file fails it with the file and place.

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/object.h"

namespace platform {

class World;
class ComponentRegistry;

class Scene {
public:
    Scene(std::string name, int buildIndex, std::string path)
        : name_(std::move(name)), path_(std::move(path)), buildIndex_(buildIndex) {}
    const std::string& Name() const { return name_; }
    const std::string& Path() const { return path_; }
    int BuildIndex() const { return buildIndex_; }
    bool IsLoaded() const { return loaded_; }
    std::vector<GameObject*> RootObjects() const;
    // Components of this scene whose callbacks threw (they were disabled), and the first report.
    int FailedComponents() const { return failedComponents_; }
    const std::string& FirstFailure() const { return firstFailure_; }
    void NoteFailure(const std::string& report) {
        if (failedComponents_++ == 0) firstFailure_ = report;
    }

private:
    friend class SceneManager;
    int failedComponents_ = 0;
    std::string firstFailure_;
    std::string name_;
    std::string path_;
    int buildIndex_;
    bool loaded_ = false;
    World* world_ = nullptr;
};

class AsyncOperation {
public:
    float Progress() const { return progress_; }
    bool IsDone() const { return done_; }
    bool Failed() const { return !error_.empty(); }
    const std::string& Error() const { return error_; }
    Scene* GetScene() const { return scene_; }
    // Runs at once if already done.
    void OnCompleted(std::function<void(AsyncOperation&)> callback);

    // For the scene manager.
    void SetProgress(float p) { progress_ = p; }
    void Complete(Scene* scene, std::string error = {});

private:
    float progress_ = 0;
    bool done_ = false;
    std::string error_;
    Scene* scene_ = nullptr;
    std::vector<std::function<void(AsyncOperation&)>> callbacks_;
};

// Reads one component's or object's fields and reports where a value is wrong.
class FieldReader {
public:
    FieldReader(const nlohmann::json& node, std::string where);
    const nlohmann::json& Json() const { return node_; }
    const std::string& Where() const { return where_; }
    bool Has(std::string_view key) const;
    float Float(std::string_view key, float fallback) const;
    int Int(std::string_view key, int fallback) const;
    bool Bool(std::string_view key, bool fallback) const;
    std::string String(std::string_view key, const std::string& fallback = {}) const;
    Vec2 Vector2(std::string_view key, Vec2 fallback) const;
    Vec3 Vector3(std::string_view key, Vec3 fallback) const;
    // [x, y, z] Euler degrees, or [x, y, z, w].
    Quat Rotation(std::string_view key, Quat fallback) const;
    Color Colour(std::string_view key, Color fallback) const;  // "#RRGGBB[AA]" or [r, g, b, a]
    FieldReader Child(std::string_view key) const;
    // A reference to another object of the same scene or template, by path from its root
    // (e.g. "Level/Finish"); resolved after every object exists. Unresolved names log an error.
    void ObjectRef(std::string_view key, std::function<void(GameObject*)> assign) const;
    template <class T>
    void ComponentRef(std::string_view key, T*& target) const {
        ObjectRef(key,
                  [&target](GameObject* go) { target = go ? go->GetComponent<T>() : nullptr; });
    }
    [[noreturn]] void Fail(std::string_view message) const;

    // Set by the loader while it builds: pending references.
    struct Pending {
        std::string path;
        std::string where;
        std::function<void(GameObject*)> assign;
        Transform* root = nullptr;  // template instance the path is relative to, if any
        Scene* scene = nullptr;
    };
    std::vector<Pending>* pending = nullptr;

private:
    const nlohmann::json& node_;
    std::string where_;
};

struct FieldDef;
using FieldList = std::vector<FieldDef>;
// T's described fields (platform/core/fields.h), or null when T describes none.
template <class T>
std::shared_ptr<const FieldList> DescribedFields();

class ComponentRegistry {
public:
    using Factory = std::function<Component*(GameObject&, const FieldReader&)>;
    // One per process: a table of the types linked in (with their field lists), filled once at
    // start and read by every world; it holds no state of a game.
    static ComponentRegistry& Instance();

    // Registers a type by name. Its fields are those its Describe lists (platform/core/fields.h),
    // read in that order once it is added; or, for a type read the older way, those `read`
    // reads (they are not known to the check or the docs).
    template <class T>
    void Register(std::string name, std::function<void(T&, const FieldReader&)> read = {}) {
        Entry& e = entries_[name];
        e.fields = read ? nullptr : DescribedFields<T>();
        e.create = [](GameObject& go, const FieldReader&) -> Component* {
            return go.AddComponent<T>();
        };
        e.read = [read](Component& c, const FieldReader& f) {
            if (read) read(static_cast<T&>(c), f);
        };
        e.prototype = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
    }
    bool Has(std::string_view name) const;
    // Fails (throws std::runtime_error with f.Where()) for an unknown type.
    Component* Create(GameObject& go, std::string_view type, const FieldReader& f) const;

    // The keys of a component's entry that its type does not read ("type" and "enabled" are
    // every component's), for a type whose fields are described; none for the others.
    std::vector<std::string> UnknownFields(std::string_view type, const nlohmann::json& node) const;
    // Every registered type with described fields, by name, and a fresh unattached instance of
    // it to read the defaults from (for the docs).
    struct DescribedType {
        std::string name;
        const FieldList* fields;
        std::function<std::unique_ptr<Component>()> prototype;
    };
    std::vector<DescribedType> Described() const;

private:
    struct Entry {
        std::function<Component*(GameObject&, const FieldReader&)> create;
        std::function<void(Component&, const FieldReader&)> read;
        std::shared_ptr<const FieldList> fields;
        std::function<std::unique_ptr<Component>()> prototype;
    };
    std::unordered_map<std::string, Entry> entries_;
};

enum class LoadSceneMode { Single, Additive };

class SceneManager {
public:
    explicit SceneManager(World& world);
    ~SceneManager();

    // Scene files by build index, as content paths ("content/scenes/main.json").
    void SetBuildList(std::vector<std::string> paths);
    const std::vector<std::string>& BuildList() const { return buildList_; }
    // A path or file stem matches first; then the name a scene file gives itself.
    int BuildIndexOf(std::string_view nameOrPath) const;
    // Content root that relative scene and template paths are read from.
    void SetContentRoot(std::string root) { contentRoot_ = std::move(root); }
    const std::string& ContentRoot() const { return contentRoot_; }

    std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex,
                                                   LoadSceneMode mode = LoadSceneMode::Additive);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view nameOrPath,
                                                   LoadSceneMode mode = LoadSceneMode::Additive);
    std::shared_ptr<AsyncOperation> UnloadSceneAsync(Scene* scene);
    // Builds a scene from an in-memory document at once (tests, tools).
    Scene* LoadSceneFromJson(const nlohmann::json& doc, std::string name);
    // An empty scene made in code.
    Scene* CreateScene(std::string name);

    Scene* GetActiveScene() const { return active_; }
    void SetActiveScene(Scene* scene) { active_ = scene; }
    Scene* GetSceneByName(std::string_view name) const;
    int SceneCount() const { return static_cast<int>(scenes_.size()); }
    Scene* GetSceneAt(int index) const { return scenes_.at(static_cast<size_t>(index)).get(); }
    // Objects kept across scene unloads.
    Scene* PersistentScene();
    void DontDestroyOnLoad(GameObject* object);
    void MoveToScene(GameObject* object, Scene* scene);

    // Templates: object trees from content/templates/<name>.json or a registered document.
    void RegisterTemplate(std::string name, nlohmann::json doc);
    bool HasTemplate(std::string_view name);
    // Builds a copy under parent (or at the active scene's root). Throws on a bad template.
    GameObject* Instantiate(std::string_view templateName, Transform* parent = nullptr);

    // Runs after a scene or template's objects exist and their fields are read, before Awake:
    // the container's hook that injects them.
    std::function<void(Scene* scene, const std::vector<GameObject*>& created)> onObjectsBuilt;
    // Raised when a scene finished loading.
    std::function<void(Scene&)> onSceneLoaded;

    // Called by the world each frame to advance pending loads.
    void Advance();

    // Builds a scene document (or, with isTemplate, a template document) without waking or
    // wiring anything, and returns every problem found, each with its place: unknown component
    // types, missing templates, wrongly typed fields, references that find nothing. The objects
    // stay asleep in this world; check in a world of its own and throw it away afterwards.
    std::vector<std::string> CheckDocument(const nlohmann::json& doc, const std::string& where,
                                           bool isTemplate);

private:
    struct PendingLoad;
    GameObject* Build(const nlohmann::json& node, Transform* parent, Scene* scene,
                      const std::string& where, Transform* templateRoot,
                      std::vector<GameObject*>& created, std::vector<FieldReader::Pending>& pending,
                      int depth);
    void ResolvePending(std::vector<FieldReader::Pending>& pending);
    void Wire(Scene* scene, std::vector<GameObject*>& created,
              std::vector<FieldReader::Pending>& pending);
    Scene* BuildScene(const nlohmann::json& doc, std::string name, std::string path, int index);
    std::string Resolve(const std::string& path) const;
    const nlohmann::json& TemplateDoc(std::string_view name);

    World& world_;
    std::vector<std::string> buildList_;
    std::string contentRoot_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    Scene* active_ = nullptr;
    Scene* persistent_ = nullptr;
    std::unordered_map<std::string, nlohmann::json> templates_;
    std::vector<std::unique_ptr<PendingLoad>> pendingLoads_;
    std::vector<std::unique_ptr<Scene>> unloaded_;  // freed a frame later, after their objects
    // The scenes' own names, read from their files only when a look-up by name needs them:
    // the build list is set at every start, and reading every scene then doubles the boot.
    mutable std::vector<std::string> buildNames_;
    mutable bool buildNamesRead_ = false;
    // While checking: problems are collected here instead of failing the build.
    std::vector<std::string>* problems_ = nullptr;
};

// Reads a whole JSON file; throws std::runtime_error naming the file and the place.
nlohmann::json ReadJsonFile(const std::string& path);

}  // namespace platform

// The field descriptions Register reads (they build on FieldReader above).
#include "platform/core/fields.h"
