/*
 * Builds worlds from JSON: a document becomes a tree of objects with components, and scenes are
 * loaded and unloaded in queued steps. Requests wait in a queue that Advance works through from
 * the front, while templates and in-memory documents are built at once. Both ways meet in the
 * recursive Build, which reads nodes through FieldReader and makes components through the
 * registry. References between objects are collected on the way and resolved when the whole tree
 * exists, before the objects wake. While problems_ is set, many errors go into that list instead
 * of ending the build.
 */
#include "platform/core/scene.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/core/checked_number.h"
#include "platform/core/content_file.h"
#include "platform/core/content_folder.h"
#include "platform/core/log.h"
#include "platform/core/world.h"

namespace platform {

namespace fs = std::filesystem;
using nlohmann::json;

// ---------------------------------------------------------------------------------------------
// Files

json ReadJsonFile(const std::string& path) {
    // Both helpers report failure by an empty result and a text in error. It becomes an exception
    // here, which Advance turns into a failed operation and BuildIndexOf into a log line.
    std::string error;
    auto text = ReadBoundedFile(path, content_limits::kJsonFileBytes, error);
    if (!text) throw std::runtime_error(error);
    auto doc = ParseJsonOrError(*text, path, error);
    if (!doc) throw std::runtime_error(error);
    // *doc is an lvalue, so without the move the whole JSON tree would be copied.
    return std::move(*doc);
}

// ---------------------------------------------------------------------------------------------
// Scene and AsyncOperation

std::vector<GameObject*> Scene::RootObjects() const {
    // Walks every object of the world, so the cost grows with the world and not with the scene.
    // Objects marked destroyed but not yet removed are skipped. Callers get a separate list, so
    // they can destroy the roots while going through it.
    std::vector<GameObject*> roots;
    if (!world_) return roots;
    for (auto& go : world_->Objects())
        if (go->GetScene() == this && !go->IsDestroyed() && !go->transform().Parent())
            roots.push_back(go.get());
    return roots;
}

// A callback added after completion runs at once, inside this call, so a caller need not check
// whether the operation has already ended.
void AsyncOperation::OnCompleted(std::function<void(AsyncOperation&)> callback) {
    if (done_) {
        callback(*this);
        return;
    }
    callbacks_.push_back(std::move(callback));
}

// The result is stored before a callback runs, so callbacks can read scene, error and progress
// from the operation they are given. A failure also ends with progress 1, so progress alone does
// not tell success.
void AsyncOperation::Complete(Scene* scene, std::string error) {
    scene_ = scene;
    error_ = std::move(error);
    progress_ = 1.0f;
    done_ = true;
    // The list is moved out first. A callback that adds another finds done_ set and runs it at
    // once, so the vector being walked does not change.
    auto callbacks = std::move(callbacks_);
    for (auto& cb : callbacks) cb(*this);
}

// ---------------------------------------------------------------------------------------------
// FieldReader

FieldReader::FieldReader(const json& node, std::string where)
    : node_(node), where_(std::move(where)) {}

// Must leave by exception: Bool and Colour end in this call with no return after it. The message
// starts with where_, the path of the node inside its document.
void FieldReader::Fail(std::string_view message) const {
    throw std::runtime_error(fmt::format("{}: {}", where_, message));
}

// True also for a key whose value is null, which Field treats as missing. So "position": null
// passes a Has check and the reader then gives its fallback.
bool FieldReader::Has(std::string_view key) const {
    return node_.is_object() && node_.contains(std::string(key));
}

namespace {
// Gives null for a node that is not an object, a missing key and a null value, so the typed
// readers use their fallback in all three cases. The pointer leads into node and is valid while
// node is unchanged.
const json* Field(const json& node, std::string_view key) {
    if (!node.is_object()) return nullptr;
    auto it = node.find(std::string(key));
    return it == node.end() || it->is_null() ? nullptr : &*it;
}
}  // namespace

// A missing value gives the fallback, a value of the wrong kind throws. The other typed readers
// keep the same rule, so a typing mistake in content is not hidden by a default.
float FieldReader::Float(std::string_view key, float fallback) const {
    const json* v = Field(node_, key);
    if (!v) return fallback;
    if (!v->is_number()) Fail(fmt::format("field \"{}\" must be a number", key));
    return v->get<float>();
}

// Text in place of a number throws, but a number that CheckedInt refuses is logged and replaced by
// the fallback, so loading goes on. The value is read as a double first, so that the check sees it
// before it is narrowed to int.
int FieldReader::Int(std::string_view key, int fallback) const {
    const json* v = Field(node_, key);
    if (!v) return fallback;
    if (!v->is_number()) Fail(fmt::format("field \"{}\" must be a whole number", key));
    auto whole = CheckedInt(v->get<double>());
    if (!whole) {
        Log::Error("FieldReader", fmt::format("{}: field \"{}\" is {}, out of range; {} is used",
                                              where_, key, v->dump(), fallback));
        return fallback;
    }
    return *whole;
}

// Numbers are accepted too: 0 is false, and anything else, such as 1 or -1, is true.
bool FieldReader::Bool(std::string_view key, bool fallback) const {
    const json* v = Field(node_, key);
    if (!v) return fallback;
    if (v->is_boolean()) return v->get<bool>();
    if (v->is_number()) return v->get<double>() != 0;
    Fail(fmt::format("field \"{}\" must be true or false", key));
}

std::string FieldReader::String(std::string_view key, const std::string& fallback) const {
    const json* v = Field(node_, key);
    if (!v) return fallback;
    if (!v->is_string()) Fail(fmt::format("field \"{}\" must be a text", key));
    return v->get<std::string>();
}

// Exactly two numbers are needed. Unlike Vector3, a single number is not spread over the axes.
Vec2 FieldReader::Vector2(std::string_view key, Vec2 fallback) const {
    const json* v = Field(node_, key);
    if (!v) return fallback;
    if (!v->is_array() || v->size() != 2 || !(*v)[0].is_number() || !(*v)[1].is_number())
        Fail(fmt::format("field \"{}\" must be [x, y]", key));
    return {(*v)[0].get<float>(), (*v)[1].get<float>()};
}

Vec3 FieldReader::Vector3(std::string_view key, Vec3 fallback) const {
    const json* v = Field(node_, key);
    if (!v) return fallback;
    // One number stands for all three axes, so "scale": 2 reads as (2, 2, 2).
    if (v->is_number()) {
        float f = v->get<float>();
        return {f, f, f};
    }
    if (!v->is_array() || v->size() != 3) Fail(fmt::format("field \"{}\" must be [x, y, z]", key));
    for (auto& e : *v)
        if (!e.is_number()) Fail(fmt::format("field \"{}\" must be [x, y, z]", key));
    return {(*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>()};
}

// The length of the list decides the meaning: four numbers are quaternion parts, passed on in
// written order and normalised, so they need not have unit length.
Quat FieldReader::Rotation(std::string_view key, Quat fallback) const {
    const json* v = Field(node_, key);
    if (!v) return fallback;
    if (v->is_array() && v->size() == 4) {
        for (auto& e : *v)
            if (!e.is_number()) Fail(fmt::format("field \"{}\" must be numbers", key));
        return Quat{(*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>(),
                    (*v)[3].get<float>()}
            .Normalized();
    }
    // Everything else is read as Euler angles by Vector3, which also reports a wrong shape. A
    // single number is accepted there, so "rotation": 90 means 90 on each axis. The empty default
    // is not used, since the key is known to hold a value.
    return Quat::Euler(Vector3(key, {}));
}

// Takes a hex text or a list of three or four numbers. List values are stored as written, without
// clamping.
Color FieldReader::Colour(std::string_view key, Color fallback) const {
    const json* v = Field(node_, key);
    if (!v) return fallback;
    if (v->is_string()) {
        Color c;
        if (!Color::ParseHex(v->get<std::string>(), c))
            Fail(fmt::format("field \"{}\" must be \"#RRGGBB\" or \"#RRGGBBAA\"", key));
        return c;
    }
    if (v->is_array() && (v->size() == 3 || v->size() == 4)) {
        for (auto& e : *v)
            if (!e.is_number()) Fail(fmt::format("field \"{}\" must be numbers", key));
        Color c;
        c.r = (*v)[0].get<float>();
        c.g = (*v)[1].get<float>();
        c.b = (*v)[2].get<float>();
        // Three numbers give an opaque colour: [1, 0, 0] reads as red with alpha 1.
        c.a = v->size() == 4 ? (*v)[3].get<float>() : 1.0f;
        return c;
    }
    Fail(fmt::format("field \"{}\" must be a colour", key));
}

// A missing key gives a reader over an empty object, so the caller can read nested fields without
// a check and gets their fallbacks. kEmpty is static so that it outlives the returned reader.
FieldReader FieldReader::Child(std::string_view key) const {
    static const json kEmpty = json::object();
    const json* v = Field(node_, key);
    FieldReader child(v ? *v : kEmpty, fmt::format("{}.{}", where_, key));
    // Without the shared list, an ObjectRef inside the nested object would fail as not allowed
    // here.
    child.pending = pending;
    return child;
}

// The target may come later in the document, so the path and the setter are queued and
// ResolvePending calls assign afterwards, with null when nothing matches. If the key is missing,
// assign is not called at all and the field keeps its value.
void FieldReader::ObjectRef(std::string_view key, std::function<void(GameObject*)> assign) const {
    const json* v = Field(node_, key);
    if (!v) return;
    if (!v->is_string()) Fail(fmt::format("field \"{}\" must be an object path", key));
    if (!pending) Fail("object references are only allowed in scenes and templates");
    // The two nulls are the root and the scene to search from. The reader does not know them;
    // Build fills them in after the component is read.
    pending->push_back({v->get<std::string>(), fmt::format("{}.{}", where_, key), std::move(assign),
                        nullptr, nullptr});
}

// ---------------------------------------------------------------------------------------------
// ComponentRegistry

ComponentRegistry& ComponentRegistry::Instance() {
    // Made on first use, so it is ready even when a static initialiser in another source file asks
    // for it.
    static ComponentRegistry registry;
    return registry;
}

bool ComponentRegistry::Has(std::string_view name) const {
    return entries_.count(std::string(name)) != 0;
}

// An unknown type throws with the place in the document. Otherwise the component is created first,
// then its described fields are read, then the type's own read function runs, which can therefore
// rely on those fields or replace them.
Component* ComponentRegistry::Create(GameObject& go, std::string_view type,
                                     const FieldReader& f) const {
    auto it = entries_.find(std::string(type));
    if (it == entries_.end()) f.Fail(fmt::format("unknown component type \"{}\"", type));
    const Entry& e = it->second;
    Component* c = e.create(go, f);
    if (e.fields)
        for (const FieldDef& field : *e.fields) field.read(*c, f);
    e.read(*c, f);
    return c;
}

// A type without a field description gives an empty list, as nothing can be judged. For a
// described type with a field "speed", a node holding "sped" gives that one name back.
std::vector<std::string> ComponentRegistry::UnknownFields(std::string_view type,
                                                          const json& node) const {
    std::vector<std::string> unknown;
    auto it = entries_.find(std::string(type));
    if (it == entries_.end() || !it->second.fields || !node.is_object()) return unknown;
    const FieldList& fields = *it->second.fields;
    for (const auto& item : node.items()) {
        const std::string& key =
            item.key();  // a lambda may not capture a structured binding in clang 14
        // Build itself handles these two keys for every component, so no description has to list
        // them.
        if (key == "type" || key == "enabled") continue;
        bool known = std::any_of(fields.begin(), fields.end(),
                                 [&](const FieldDef& field) { return field.name == key; });
        if (!known) unknown.push_back(key);
    }
    return unknown;
}

// Types without a description are left out. The field lists are borrowed from the registry, not
// copied, and sorting by name makes the result independent of the order in entries_.
std::vector<ComponentRegistry::DescribedType> ComponentRegistry::Described() const {
    std::vector<DescribedType> types;
    for (const auto& [name, e] : entries_)
        if (e.fields) types.push_back({name, e.fields.get(), e.prototype});
    std::sort(types.begin(), types.end(),
              [](const DescribedType& a, const DescribedType& b) { return a.name < b.name; });
    return types;
}

// ---------------------------------------------------------------------------------------------
// SceneManager

struct SceneManager::PendingLoad {
    // Shared with the caller, who may keep it after this request has left the queue or drop it
    // before.
    std::shared_ptr<AsyncOperation> op;
    std::string path;
    // Stays -1 for a file that is not in the build list, and the scene is then built with that
    // index.
    int buildIndex = -1;
    LoadSceneMode mode = LoadSceneMode::Additive;
    // 0 while the file is still to be read, 1 when doc holds its content and the objects can be
    // built.
    int stage = 0;
    json doc;
    Scene* unload = nullptr;  // set for unloads
};

SceneManager::SceneManager(World& world) : world_(world), contentRoot_(ContentFolder()) {}

// Defined here, where PendingLoad is complete, because destroying the queue has to delete its
// entries.
SceneManager::~SceneManager() = default;

// Throws when a relative path does not stay inside the content folder, so callers that must go on
// need a catch.
std::string SceneManager::Resolve(const std::string& path) const {
    // Absolute paths come from code (tools, tests); a path written in content stays inside it.
    if (fs::path(path).is_absolute()) return path;
    std::string error;
    auto inside = PathInsideFolder(contentRoot_, path, error);
    if (!inside) throw std::runtime_error(error);
    return inside->string();
}

// The names read from the old files no longer match the new list by position, so they are dropped
// and read again on demand.
void SceneManager::SetBuildList(std::vector<std::string> paths) {
    buildList_ = std::move(paths);
    buildNames_.clear();
    buildNamesRead_ = false;
}

// Looks for the listed path or its file name first, which needs no file access. With
// "scenes/Level1.json" at position 1, both that path and "Level1" give 1. Only when this fails are
// the names inside the files compared. The first match wins, and -1 means none.
int SceneManager::BuildIndexOf(std::string_view nameOrPath) const {
    for (size_t i = 0; i < buildList_.size(); ++i)
        if (buildList_[i] == nameOrPath || fs::path(buildList_[i]).stem().string() == nameOrPath)
            return static_cast<int>(i);
    if (!buildNamesRead_) {
        // Set before reading, so the files are opened once per build list, even if some of them
        // fail.
        buildNamesRead_ = true;
        for (const auto& p : buildList_) {
            std::string name = fs::path(p).stem().string();
            try {
                json doc = ReadJsonFile(Resolve(p));
                if (doc.is_object() && doc.contains("name") && doc["name"].is_string())
                    name = doc["name"].get<std::string>();
            } catch (const std::exception& e) {
                Log::Error(*this, fmt::format("Scene in build list cannot be read: {}", e.what()));
            }
            // One entry is added for each path, with the file name standing in when the file is
            // unreadable or has no name. This keeps positions in buildNames_ equal to build
            // indices.
            buildNames_.push_back(name);
        }
    }
    for (size_t i = 0; i < buildNames_.size(); ++i)
        if (buildNames_[i] == nameOrPath) return static_cast<int>(i);
    return -1;
}

// Only queues the request; nothing is read before Advance. An index outside the list leaves the
// path empty, and Advance then fails the operation with the index in the message, so the caller
// gets an operation in either case.
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
    auto load = std::make_unique<PendingLoad>();
    load->op = std::make_shared<AsyncOperation>();
    load->mode = mode;
    load->buildIndex = buildIndex;
    if (buildIndex >= 0 && buildIndex < static_cast<int>(buildList_.size()))
        load->path = buildList_[static_cast<size_t>(buildIndex)];
    auto op = load->op;
    pendingLoads_.push_back(std::move(load));
    return op;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view nameOrPath,
                                                             LoadSceneMode mode) {
    // A listed scene goes through its index, so the built scene knows its place in the list. This
    // lookup may read every listed file the first time.
    int index = BuildIndexOf(nameOrPath);
    if (index >= 0) return LoadSceneAsync(index, mode);
    // Not in the build list: load the file directly.
    auto load = std::make_unique<PendingLoad>();
    load->op = std::make_shared<AsyncOperation>();
    load->mode = mode;
    load->path = std::string(nameOrPath);
    auto op = load->op;
    pendingLoads_.push_back(std::move(load));
    return op;
}

// The scene stays loaded until Advance reaches this request, behind those queued earlier.
std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(Scene* scene) {
    auto load = std::make_unique<PendingLoad>();
    load->op = std::make_shared<AsyncOperation>();
    load->unload = scene;
    auto op = load->op;
    pendingLoads_.push_back(std::move(load));
    return op;
}

// A load that succeeds takes two calls, one to read the file and one to build the objects, so two
// queued loads need four. An unload takes one.
void SceneManager::Advance() {
    unloaded_.clear();  // their objects were removed at the end of the last frame
    if (pendingLoads_.empty()) return;
    // One step of the oldest operation per frame, so progress is visible across frames.
    PendingLoad& load = *pendingLoads_.front();
    // Ends the current request. The operation is copied out first, because the erase destroys the
    // request that load refers to; each caller must return straight after this. As the queue is
    // already updated, callbacks may request further loads. onSceneLoaded runs after the
    // operation's own callbacks.
    auto finish = [&](Scene* scene, std::string error) {
        auto op = load.op;
        pendingLoads_.erase(pendingLoads_.begin());
        op->Complete(scene, std::move(error));
        if (scene && onSceneLoaded) onSceneLoaded(*scene);
    };
    if (load.unload) {
        Scene* scene = load.unload;
        // The pointer is compared with the owned scenes before it is read, so a scene that is
        // already gone is reported and not touched.
        auto it = std::find_if(scenes_.begin(), scenes_.end(),
                               [scene](auto& s) { return s.get() == scene; });
        if (it == scenes_.end() || !scene->loaded_) {
            Log::Error(*this, "Cannot unload a scene that is not loaded");
            finish(nullptr, "scene is not loaded");
            return;
        }
        for (GameObject* root : scene->RootObjects()) world_.Destroy(root);
        scene->loaded_ = false;
        // The destroyed objects still point to their scene until the world removes them, so the
        // scene is kept alive here until the next Advance.
        unloaded_.push_back(std::move(*it));
        scenes_.erase(it);
        // The active scene must not point to an unloaded one. The first remaining scene takes
        // over, or none.
        if (active_ == scene) active_ = scenes_.empty() ? nullptr : scenes_.front().get();
        finish(nullptr, {});
        return;
    }
    if (load.path.empty()) {
        std::string error = fmt::format("no scene at build index {}", load.buildIndex);
        Log::Error(*this, fmt::format("Scene load failed: {}", error));
        finish(nullptr, error);
        return;
    }
    // Reading comes before any scene is removed, so with Single mode an unreadable file leaves the
    // loaded scenes as they were.
    if (load.stage == 0) {
        try {
            load.doc = ReadJsonFile(Resolve(load.path));
        } catch (const std::exception& e) {
            Log::Error(*this, fmt::format("Scene load failed: {}", e.what()));
            finish(nullptr, e.what());
            return;
        }
        load.stage = 1;
        load.op->SetProgress(0.5f);
        return;
    }
    // Single mode empties every scene but the persistent one before the new objects are built. The
    // scenes are marked first and moved to unloaded_ in a second pass, which can then erase while
    // iterating.
    if (load.mode == LoadSceneMode::Single) {
        std::vector<Scene*> others;
        for (auto& s : scenes_)
            if (s.get() != persistent_) others.push_back(s.get());
        for (Scene* s : others) {
            for (GameObject* root : s->RootObjects()) world_.Destroy(root);
            s->loaded_ = false;
        }
        for (auto it = scenes_.begin(); it != scenes_.end();) {
            if (!(*it)->loaded_ && it->get() != persistent_) {
                unloaded_.push_back(std::move(*it));
                it = scenes_.erase(it);
            } else {
                ++it;
            }
        }
        // Cleared so that the new scene becomes the active one below. After an additive load the
        // current active scene stays.
        active_ = nullptr;
    }
    std::string name = fs::path(load.path).stem().string();
    if (load.doc.is_object() && load.doc.contains("name") && load.doc["name"].is_string())
        name = load.doc["name"].get<std::string>();
    Scene* scene = nullptr;
    try {
        scene = BuildScene(load.doc, name, load.path, load.buildIndex);
    } catch (const std::exception& e) {
        Log::Error(*this, fmt::format("Scene load failed: {}", e.what()));
        finish(nullptr, e.what());
        return;
    }
    if (!active_) active_ = scene;
    finish(scene, {});
}

// Builds the whole scene or throws. It neither makes the scene active nor reports it as loaded;
// both callers do that afterwards.
Scene* SceneManager::BuildScene(const json& doc, std::string name, std::string path, int index) {
    if (!doc.is_object())
        throw std::runtime_error(fmt::format("{}: a scene must be an object", path));
    auto owned = std::make_unique<Scene>(std::move(name), index, path);
    Scene* scene = owned.get();
    scene->world_ = &world_;
    std::vector<GameObject*> created;
    std::vector<FieldReader::Pending> pending;
    {
        // Holds back waking until this block ends, so components wake with their references
        // already set by Wire.
        World::DeferAwakeScope defer(world_);
        try {
            const json* objects = Field(doc, "objects");
            if (objects && !objects->is_array())
                throw std::runtime_error(fmt::format("{}: \"objects\" must be a list", path));
            if (objects) {
                int i = 0;
                for (auto& node : *objects)
                    Build(node, nullptr, scene, fmt::format("{}: objects[{}]", path, i++), nullptr,
                          created, pending, 0);
            }
        } catch (...) {
            // Nothing of a broken scene stays behind.
            for (GameObject* go : created)
                if (!go->transform().Parent()) world_.Destroy(go);
            throw;
        }
        // The manager takes the scene over once all its objects are built, so a failed one is
        // never found among the loaded scenes.
        scenes_.push_back(std::move(owned));
        scene->loaded_ = true;
        Wire(scene, created, pending);
    }
    return scene;
}

void SceneManager::Wire(Scene* scene, std::vector<GameObject*>& created,
                        std::vector<FieldReader::Pending>& pending) {
    // References come first, so the onObjectsBuilt handler sees them assigned. It gets the objects
    // with parents before their children, as Build creates them in that order.
    ResolvePending(pending);
    if (onObjectsBuilt) onObjectsBuilt(scene, created);
}

Scene* SceneManager::LoadSceneFromJson(const json& doc, std::string name) {
    Scene* scene = BuildScene(doc, std::move(name), "<memory>", -1);
    if (!active_) active_ = scene;
    if (onSceneLoaded) onSceneLoaded(*scene);
    return scene;
}

// The scene counts as loaded at once, but it does not become active and onSceneLoaded is not
// called.
Scene* SceneManager::CreateScene(std::string name) {
    auto owned = std::make_unique<Scene>(std::move(name), -1, "");
    owned->world_ = &world_;
    owned->loaded_ = true;
    scenes_.push_back(std::move(owned));
    return scenes_.back().get();
}

// Names need not be unique; the earliest scene in the list with this name is returned, or null.
Scene* SceneManager::GetSceneByName(std::string_view name) const {
    for (auto& s : scenes_)
        if (s->Name() == name) return s.get();
    return nullptr;
}

// Created on first use. Advance recognises it by this pointer, not by its name, when a Single load
// clears the other scenes.
Scene* SceneManager::PersistentScene() {
    if (!persistent_) persistent_ = CreateScene("DontDestroyOnLoad");
    return persistent_;
}

void SceneManager::MoveToScene(GameObject* object, Scene* scene) {
    if (!object || !scene) return;
    // Detached first, because a scene finds its objects through those without a parent. Left under
    // its old parent, the object would be missed by the new scene and go away with the old one.
    object->transform().SetParent(nullptr, true);
    // Each object stores its own scene, so the whole subtree has to be changed. A std::function is
    // used because the lambda calls itself.
    std::function<void(GameObject&)> move = [&](GameObject& go) {
        go.scene_ = scene;
        for (Transform* c : go.transform().Children()) move(c->gameObject());
    };
    move(*object);
}

void SceneManager::DontDestroyOnLoad(GameObject* object) {
    MoveToScene(object, PersistentScene());
}

void SceneManager::RegisterTemplate(std::string name, json doc) {
    templates_[std::move(name)] = std::move(doc);
}

// Registered documents win over files of the same name, and a file is read once and then kept. A
// failed read throws and stores nothing, so the next call tries again. Callers build from the
// returned reference, so the same name must not be registered again during a build.
const json& SceneManager::TemplateDoc(std::string_view name) {
    auto it = templates_.find(std::string(name));
    if (it != templates_.end()) return it->second;
    std::string path = Resolve(fmt::format("templates/{}.json", name));
    json doc = ReadJsonFile(path);
    return templates_[std::string(name)] = std::move(doc);
}

bool SceneManager::HasTemplate(std::string_view name) {
    if (templates_.count(std::string(name))) return true;
    try {
        // Tests that the file exists, not that it can be parsed. Filesystem errors derive from
        // std::runtime_error, so they also end as false.
        return fs::exists(Resolve(fmt::format("templates/{}.json", name)));
    } catch (const std::runtime_error&) {
        return false;  // a name that leads out of the content folder names no template
    }
}

// The copy joins the parent's scene or, without a parent, the active one. If there is none, an
// "Untitled" scene is made and becomes active.
GameObject* SceneManager::Instantiate(std::string_view templateName, Transform* parent) {
    const json& doc = TemplateDoc(templateName);
    Scene* scene = parent ? parent->gameObject().GetScene() : active_;
    if (!scene) {
        scene = CreateScene("Untitled");
        active_ = scene;
    }
    std::vector<GameObject*> created;
    std::vector<FieldReader::Pending> pending;
    GameObject* root = nullptr;
    {
        World::DeferAwakeScope defer(world_);
        try {
            root = Build(doc, parent, scene, fmt::format("templates/{}.json", templateName),
                         nullptr, created, pending, 0);
            // References that belong to a nested template already have its root. The rest are
            // searched from the new object first, so each copy refers to its own parts.
            for (auto& p : pending)
                if (!p.root) p.root = &root->transform();
        } catch (...) {
            // Picks the top of what was built, directly under the given parent or without one. The
            // parent itself is not in created and stays.
            for (GameObject* go : created)
                if (go->transform().Parent() == parent || !go->transform().Parent())
                    world_.Destroy(go);
            throw;
        }
        Wire(scene, created, pending);
    }
    return root;
}

namespace {

// The object's own fields: name, layer, tag and local placement.
void ReadObjectFields(const FieldReader& f, const json& node, GameObject& go) {
    // Fields are set just when the node has them. This lets a node that uses a template change its
    // position, say, and keep the template's name and scale.
    if (f.Has("name")) go.SetName(f.String("name"));
    if (const json* layer = Field(node, "layer")) {
        if (layer->is_string()) {
            // A name is looked up and must exist, as a silent default would put the object on the
            // wrong layer. A number is taken as the layer itself.
            int l = layers::NameToLayer(layer->get<std::string>());
            if (l < 0) f.Fail(fmt::format("unknown layer \"{}\"", layer->get<std::string>()));
            go.SetLayer(l);
        } else {
            go.SetLayer(f.Int("layer", 0));
        }
    }
    if (f.Has("tag")) go.SetTag(f.String("tag"));
    Transform& t = go.transform();
    if (f.Has("position")) t.SetLocalPosition(f.Vector3("position", {}));
    if (f.Has("rotation")) t.SetLocalRotation(f.Rotation("rotation", {}));
    if (f.Has("scale")) t.SetLocalScale(f.Vector3("scale", Vec3::One()));
}

}  // namespace

// Makes one object with its components and children and returns it. templateRoot is the object
// from which references in this part are searched first, or null outside a template; created and
// pending grow through the whole recursion. The order matters: template, own fields, components,
// children, active state.
GameObject* SceneManager::Build(const json& node, Transform* parent, Scene* scene,
                                const std::string& where, Transform* templateRoot,
                                std::vector<GameObject*>& created,
                                std::vector<FieldReader::Pending>& pending, int depth) {
    // Depth starts at 0, so 65 levels pass. Taking in a template uses up one level as well.
    if (depth > 64) throw std::runtime_error(fmt::format("{}: objects nest too deeply", where));
    if (!node.is_object())
        throw std::runtime_error(fmt::format("{}: an object must be {{...}}", where));
    FieldReader f(node, where);
    f.pending = &pending;

    GameObject* go = nullptr;
    if (const json* t = Field(node, "template")) {
        if (!t->is_string()) f.Fail("field \"template\" must be a template name");
        std::string name = t->get<std::string>();
        // Each template taken on the way here is named in `where`; meeting one again would
        // only end at the nesting limit, with a path no one can read.
        const std::string file = "templates/" + name + ".json";
        // The first test finds the template that Instantiate started from, the second those taken
        // later. If a includes b and b includes a, where reads "templates/a.json/children[0]
        // (templates/b.json)" and the first test matches.
        if (where.rfind(file, 0) == 0 || where.find("(" + file + ")") != std::string::npos)
            f.Fail(fmt::format("template \"{}\" includes itself", name));
        const json* doc = nullptr;
        try {
            doc = &TemplateDoc(name);
        } catch (const std::exception& e) {
            // A normal build stops here. A check notes the problem and goes on with an empty
            // object, so the rest of this node is still examined.
            if (!problems_) f.Fail(e.what());
            problems_->push_back(fmt::format("{}: {}", where, e.what()));
            static const json empty = json::object();
            doc = &empty;
        }
        // Marks where this template's references begin, so that those queued earlier by other
        // nodes keep their root.
        size_t before = pending.size();
        go = Build(*doc, parent, scene, fmt::format("{} (templates/{}.json)", where, name), nullptr,
                   created, pending, depth + 1);
        for (size_t k = before; k < pending.size(); ++k)
            if (!pending[k].root) pending[k].root = &go->transform();
        // Components and children that this node adds to the template also look for their
        // references inside the copy first.
        templateRoot = &go->transform();
    } else {
        go = world_.CreateObject(f.String("name", "GameObject"), parent);
        go->scene_ = scene;
        created.push_back(go);
    }
    try {
        ReadObjectFields(f, node, *go);
    } catch (const std::exception& e) {
        if (!problems_) throw;
        problems_->push_back(e.what());
    }

    if (const json* comps = Field(node, "components")) {
        if (!comps->is_array()) f.Fail("field \"components\" must be a list");
        int i = 0;
        for (auto& c : *comps) {
            std::string cw = fmt::format("{}.components[{}]", where, i++);
            FieldReader cf(c, cw);
            cf.pending = &pending;
            size_t before = pending.size();
            try {
                std::string type = cf.String("type");
                if (type.empty()) cf.Fail("a component needs a \"type\"");
                Component* comp = ComponentRegistry::Instance().Create(*go, type, cf);
                // An entry without "enabled" leaves the component in its created state.
                if (comp && !cf.Bool("enabled", true)) comp->SetEnabled(false);
                // A field the type does not have is a typo or a leftover; only a check says so,
                // as loading has always let it pass.
                if (problems_)
                    for (const auto& key : ComponentRegistry::Instance().UnknownFields(type, c))
                        problems_->push_back(fmt::format(
                            "{}: {} has no field \"{}\" (docs/components.md)", cw, type, key));
            } catch (const std::exception& e) {
                if (!problems_) throw;
                problems_->push_back(e.what());
            }
            // Runs also after a failure noted by a check, so references queued before the error
            // still get a place to search.
            for (size_t k = before; k < pending.size(); ++k) {
                pending[k].root = templateRoot;
                pending[k].scene = scene;
            }
        }
    }
    if (const json* children = Field(node, "children")) {
        if (!children->is_array()) f.Fail("field \"children\" must be a list");
        int i = 0;
        for (auto& child : *children)
            Build(child, &go->transform(), scene, fmt::format("{}/children[{}]", where, i++),
                  templateRoot, created, pending, depth + 1);
    }
    // Applied last so a deactivated object's children are built first.
    if (f.Has("active")) go->SetActive(f.Bool("active", true));
    return go;
}

// Searches from the template's root first and then through the scene's root objects. The setter is
// called in each case, with null for a path that leads nowhere.
void SceneManager::ResolvePending(std::vector<FieldReader::Pending>& pending) {
    for (auto& p : pending) {
        GameObject* target = nullptr;
        if (p.root) {
            // An empty path or "." means the root itself. A match below the root wins over the
            // root's own name.
            if (p.path == "." || p.path.empty())
                target = &p.root->gameObject();
            else if (Transform* t = p.root->Find(p.path))
                target = &t->gameObject();
            else if (p.root->gameObject().Name() == p.path)
                target = &p.root->gameObject();
        }
        if (!target && p.scene) {
            std::string_view path = p.path;
            size_t slash = path.find('/');
            // Without a slash this is the whole path. "Hud/Score" gives "Hud" here, and "Score" is
            // then searched under it.
            std::string_view first = path.substr(0, slash);
            for (GameObject* root : p.scene->RootObjects()) {
                if (root->Name() != first) continue;
                if (slash == std::string_view::npos) {
                    target = root;
                } else if (Transform* t = root->transform().Find(path.substr(slash + 1))) {
                    target = &t->gameObject();
                }
                // Several roots may share a name, so the search goes on until one of them has the
                // rest of the path.
                if (target) break;
            }
        }
        if (!target) {
            std::string problem = fmt::format("{}: no object \"{}\" to refer to", p.where, p.path);
            if (problems_)
                problems_->push_back(std::move(problem));
            else
                Log::Error(*this, problem);
        }
        p.assign(target);
    }
}

// Builds the document for real and returns what went wrong, empty if nothing did. The objects and
// the scene stay in the world afterwards, so a world of its own is needed for checks.
std::vector<std::string> SceneManager::CheckDocument(const json& doc, const std::string& where,
                                                     bool isTemplate) {
    std::vector<std::string> problems;
    // Switches Build and ResolvePending from throwing and logging to collecting. It points to a
    // local list, so it must be null again before this returns.
    problems_ = &problems;
    // Nothing built here may wake: the deferral is left open for the life of this world.
    world_.BeginDeferAwake();
    std::vector<GameObject*> created;
    std::vector<FieldReader::Pending> pending;
    try {
        Scene* scene = CreateScene(where);
        if (isTemplate) {
            GameObject* root = Build(doc, nullptr, scene, where, nullptr, created, pending, 0);
            for (auto& p : pending)
                if (!p.root) p.root = &root->transform();
        } else {
            if (!doc.is_object()) throw std::runtime_error(where + ": a scene must be an object");
            const json* objects = Field(doc, "objects");
            if (objects && !objects->is_array())
                throw std::runtime_error(where + ": \"objects\" must be a list");
            if (objects) {
                int i = 0;
                for (auto& node : *objects)
                    Build(node, nullptr, scene, fmt::format("{}: objects[{}]", where, i++), nullptr,
                          created, pending, 0);
            }
        }
        // Called directly and not through Wire, so onObjectsBuilt hears nothing of objects made
        // for a check.
        ResolvePending(pending);
    } catch (const std::exception& e) {
        // Errors that Build does not collect itself, such as "components" not being a list, end
        // the check here and are the last entry. References are then not resolved.
        problems.push_back(e.what());
    }
    problems_ = nullptr;
    return problems;
}

}  // namespace platform
