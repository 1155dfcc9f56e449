#include "game/flow/content_check.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <optional>

#include "game/flow/game_boot.h"
#include "game/flow/settings.h"
#include "game/skins/skin_managers.h"
#include "library/levelmanagement/abstract_progression_handler.h"
#include "library/levelmanagement/level_management_settings.h"
#include "library/skinunlocking/skin_models.h"
#include "platform/assets/asset_archive.h"
#include "platform/audio/sound_bank.h"
#include "platform/core/content_file.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/world.h"
#include "platform/di/scene_context.h"

namespace stumbrix {

namespace fs = std::filesystem;

namespace {

// Calls `found` with each sound a component names: its field "sound" or one ending in "Sound".
void NamedSounds(const nlohmann::json& node, const std::string& place,
                 const std::function<void(const std::string&, const std::string&)>& found) {
    // Builds the place shown in a report: "sound" under "objects[2]" gives "objects[2].sound", and
    // at the root the key stands alone without a dot.
    auto under = [&](const std::string& key) { return place.empty() ? key : place + "." + key; };
    if (node.is_array()) {
        for (size_t i = 0; i < node.size(); ++i)
            NamedSounds(node[i], fmt::format("{}[{}]", place, i), found);
        return;
    }
    if (!node.is_object()) return;
    // A string "type" marks a component; a "sound" key in other data is not taken for a sound
    // name.
    const bool component = node.contains("type") && node["type"].is_string();
    for (const auto& [key, value] : node.items()) {
        // The length test leaves out the bare key "Sound" (5 characters), while "crashSound" (10)
        // matches.
        const bool soundField = key == "sound" || (key.size() > 5 && key.ends_with("Sound"));
        // An empty string passes as no sound chosen. Objects and arrays are searched further
        // whatever their key, so components nested inside components are reached.
        if (component && soundField && value.is_string() && !value.get<std::string>().empty())
            found(under(key), value.get<std::string>());
        else if (value.is_structured())
            NamedSounds(value, under(key), found);
    }
}

// A sprite made in code from a shape ("circle", "rounded:40", "white") rather than drawn.
bool IsShapeSprite(const std::string& sprite) {
    return sprite == "circle" || sprite == "white" || sprite.rfind("rounded", 0) == 0;
}

const nlohmann::json* ComponentOf(const nlohmann::json& object, const char* type) {
    if (!object.contains("components") || !object["components"].is_array()) return nullptr;
    for (const auto& c : object["components"])
        if (c.is_object() && c.value("type", "") == type) return &c;
    return nullptr;
}

// A fixed mark of a letter or two ("B", "!") that no translation replaces.
bool HasFixedMark(const nlohmann::json& object) {
    const nlohmann::json* text = ComponentOf(object, "Text");
    if (!text || ComponentOf(object, "LocalizedText")) return false;
    const std::string mark = text->value("text", "");
    return !mark.empty() && mark.size() <= 2 && !std::isdigit(static_cast<unsigned char>(mark[0]));
}

// Calls `found` with each place where art is meant but a shape stands in for it: a shape
// with a letter on it, a toggle without its on and off images, and "art:" names that have no
// drawing under ui/art/.
void StandInImages(const nlohmann::json& object, const std::string& place, const fs::path& art,
                   const std::function<void(const std::string&, const std::string&)>& found) {
    if (!object.is_object()) return;
    if (const nlohmann::json* image = ComponentOf(object, "Image")) {
        const std::string sprite = image->value("sprite", "");
        bool marked = HasFixedMark(object);
        if (object.contains("children") && object["children"].is_array())
            for (const auto& child : object["children"]) marked = marked || HasFixedMark(child);
        if (IsShapeSprite(sprite) && marked)
            found(place,
                  fmt::format("a \"{}\" shape with a letter on it stands in for an image", sprite));
    }
    if (object.contains("components") && object["components"].is_array()) {
        const auto& components = object["components"];
        for (size_t i = 0; i < components.size(); ++i) {
            const auto& c = components[i];
            if (!c.is_object()) continue;
            const std::string where = fmt::format("{}components[{}]", place, i);
            const std::string type = c.value("type", "");
            if (type == "SoundToggleView" || type == "HapticToggleView")
                for (const char* field : {"onSprite", "offSprite"})
                    if (c.value(field, "").empty())
                        found(where, fmt::format("{} has no {} image", type, field));
            const std::string sprite = c.value("sprite", "");
            if (sprite.rfind("art:", 0) == 0 &&
                !fs::is_regular_file(art / (sprite.substr(4) + ".svg")))
                found(where + ".sprite",
                      fmt::format("no drawing ui/art/{}.svg for \"{}\"", sprite.substr(4), sprite));
        }
    }
    if (object.contains("children") && object["children"].is_array())
        for (size_t i = 0; i < object["children"].size(); ++i)
            StandInImages(object["children"][i], fmt::format("{}children[{}].", place, i), art,
                          found);
}

class Checker {
public:
    // Without a trailing separator, so paths found under it are named relative to it.
    explicit Checker(const fs::path& root)
        : root_(root.lexically_normal().has_filename() ? root.lexically_normal()
                                                       : root.lexically_normal().parent_path()) {}

    // Runs `check` with every error it logs counted as a problem of `file`.
    void Check(const std::string& file, const std::function<void()>& check) {
        // The capture has to exist before the check runs. An exception ends this one check, but
        // errors logged before it are still collected below.
        platform::LogCapture capture;
        try {
            check();
        } catch (const std::exception& e) {
            Add(file, e.what());
        }
        for (const auto& line : capture.Lines())
            if (line.level == platform::LogLevel::Error) Add(file, line.text);
    }
    // Keeps a text once, in order of first arrival, so an error met by two passes over the same
    // file is listed a single time.
    void Add(const std::string& file, const std::string& problem) {
        // Problems from the loaders name their file already.
        std::string text = problem.rfind(file, 0) == 0 ? problem : file + ": " + problem;
        if (std::find(problems_.begin(), problems_.end(), text) == problems_.end())
            problems_.push_back(std::move(text));
    }

    std::string Name(const fs::path& p) const {
        // Lexically: a link must be named where it lies, not where it leads.
        return (fs::path("content") / p.lexically_relative(root_)).generic_string();
    }

    void Objects(const fs::path& file, bool isTemplate) {
        const std::string name = Name(file);
        Check(name, [&] {
            nlohmann::json doc = platform::ReadJsonFile(file.string());
            // A world of its own, thrown away afterwards: nothing built here wakes.
            platform::World world;
            world.scenes().SetContentRoot(root_.string());
            platform::di::InstallSceneWiring(world);
            for (auto& p : world.scenes().CheckDocument(doc, name, isTemplate)) Add(name, p);
        });
    }

    void LevelOrder(const fs::path& file) {
        const std::string name = Name(file);
        Check(name, [&] {
            auto settings = corvane::LevelManagementSettings::FromJson(
                platform::ReadJsonFile(file.string()), name);
            const auto& levels = settings.GetOrderedLevels();
            for (size_t i = 0; i < levels.size(); ++i)
                if (!levels[i].ScenePath().empty()) LevelScene(name, i, levels[i].ScenePath());
            ObjectiveTexts(levels);
        });
    }

    // Every language names every level's objective; without it the level shows the English
    // text written in its scene.
    void ObjectiveTexts(const std::vector<corvane::LevelWrapper>& levels) {
        for (auto& file : JsonFilesUnder(root_ / "localization")) {
            const std::string name = Name(file);
            Check(name, [&] {
                nlohmann::json doc = platform::ReadJsonFile(file.string());
                // Points into doc, so doc must outlive it. It stays null when the document is no
                // object or lacks the key, which is reported like a value of the wrong kind.
                const nlohmann::json* texts =
                    doc.is_object() && doc.contains("texts") ? &doc["texts"] : nullptr;
                if (!texts || !texts->is_object()) {
                    Add(name, "texts: not an object");
                    return;
                }
                for (const auto& level : levels) {
                    const std::string key =
                        "Objectives/" +
                        corvane::AbstractProgressionHandler::GetSafeLevelName(level.LevelName());
                    if (!texts->contains(key))
                        Add(name, fmt::format("texts: no \"{}\" for the level \"{}\"", key,
                                              level.LevelName()));
                }
            });
        }
    }

    void Settings(const fs::path& file) {
        const std::string name = Name(file);
        Check(name, [&] {
            // The parsed settings are dropped; what matters is whatever reading them throws or
            // logs.
            auto doc = platform::ReadJsonFile(file.string());
            (void)SettingsFromJson(doc);
        });
    }

    void Document(const fs::path& file) {
        Check(Name(file), [&] { (void)platform::ReadJsonFile(file.string()); });
    }

    // Every file of the sound bank loads, and every sound a scene or template names is in it;
    // a misspelt name would only warn once the prop plays it.
    void Sounds(const std::vector<fs::path>& documents) {
        const fs::path manifest = root_ / "sounds" / "sounds.json";
        const std::string manifestName = Name(manifest);
        std::vector<std::string> known;
        Check(manifestName, [&] {
            platform::SoundBank bank;  // plays nothing, but opens every file as a device would
            bank.LoadManifest(manifest.string());
            known = bank.Names();
        });
        for (const auto& file : documents) {
            const auto doc = ReadOrSkip(file);
            if (!doc) continue;  // reported with the document's other problems
            const std::string name = Name(file);
            NamedSounds(*doc, "", [&](const std::string& place, const std::string& sound) {
                if (!std::binary_search(known.begin(), known.end(), sound))
                    Add(name, fmt::format("{}: {}: no sound named \"{}\" in {}", name, place, sound,
                                          manifestName));
            });
        }
    }

    // A document that does not parse is passed over here: its own check names the fault.
    static std::optional<nlohmann::json> ReadOrSkip(const fs::path& file) {
        try {
            return platform::ReadJsonFile(file.string());
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }

    // Scenes, templates and worlds show drawn art where a picture is meant.
    void Images(const std::vector<fs::path>& documents) {
        const fs::path art = root_ / "ui" / "art";
        for (const auto& file : documents) {
            const auto doc = ReadOrSkip(file);
            if (!doc) continue;  // reported with the document's other problems
            const std::string name = Name(file);
            auto found = [&](const std::string& place, const std::string& what) {
                Add(name, fmt::format("{}: {}: {}", name, place, what));
            };
            if (doc->is_object() && doc->contains("objects") && (*doc)["objects"].is_array()) {
                for (size_t i = 0; i < (*doc)["objects"].size(); ++i)
                    StandInImages((*doc)["objects"][i], fmt::format("objects[{}].", i), art, found);
            } else {
                StandInImages(*doc, "", art, found);
            }
        }
        for (const auto& file : JsonFilesUnder(root_ / "worlds")) {
            const std::string name = Name(file);
            Check(name, [&] {
                nlohmann::json doc = platform::ReadJsonFile(file.string());
                const nlohmann::json icon =
                    doc.is_object() ? doc.value("icon", nlohmann::json()) : nlohmann::json();
                const std::string sprite = icon.is_object() ? icon.value("sprite", "") : "";
                if (sprite.empty() || IsShapeSprite(sprite) || icon.contains("glyph"))
                    Add(name, fmt::format("{}: icon: a \"{}\" shape stands in for the world's "
                                          "picture",
                                          name, sprite));
                else if (sprite.rfind("art:", 0) == 0 &&
                         !fs::is_regular_file(art / (sprite.substr(4) + ".svg")))
                    Add(name, fmt::format("{}: icon.sprite: no drawing ui/art/{}.svg", name,
                                          sprite.substr(4)));
            });
        }
    }

    // The JSON files under a folder of the content. An entry the game could not read as one is
    // a problem of its own: a link that leads out of the content folder, a FIFO or a device
    // named like a file (reading either would wait or never end).
    std::vector<fs::path> JsonFilesUnder(const fs::path& folder) {
        std::vector<fs::path> files;
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) return files;
        for (auto& entry : fs::recursive_directory_iterator(folder, ec)) {
            if (entry.path().extension() != ".json") continue;
            const std::string name = Name(entry.path());
            std::string why;
            if (entry.is_symlink(ec) &&
                !platform::PathInsideFolder(root_, entry.path().lexically_relative(root_).string(),
                                            why)) {
                Add(name, why);
                continue;
            }
            if (!platform::IsBoundedRegularFile(entry.path().string(),
                                                platform::content_limits::kJsonFileBytes, why)) {
                if (!entry.is_directory(ec)) Add(name, why);
                continue;
            }
            files.push_back(entry.path());
        }
        std::sort(files.begin(), files.end());
        return files;
    }

    // A family's archive as the game opens it: its order record, every record it lists, their
    // images and character templates (whose objects are checked as any template's).
    void Archive(const fs::path& folder, const std::string& file, const std::string& order) {
        const std::string name = (fs::path("assets") / file).generic_string();
        Check(name, [&] {
            std::string error;
            auto archive = platform::AssetArchive::Open((folder / file).string(), error);
            if (!archive) {
                Add(name, error);
                return;
            }
            auto bytes = archive->Read(order, &error);
            if (!bytes) {
                Add(name, error);
                return;
            }
            auto model = corvane::skins::AbstractAssetOrderModel::Parse(*bytes, error);
            if (!model) {
                Add(name, order + ": " + error);
                return;
            }
            platform::World world;
            world.scenes().SetContentRoot(root_.string());
            platform::di::InstallSceneWiring(world);
            for (const auto& entry : model->names) {
                auto recordBytes = archive->Read(entry.path, &error);
                if (!recordBytes) {
                    Add(name, error);
                    continue;
                }
                corvane::skins::BaseSkinModel record;
                error.clear();
                const bool read = record.Read(*archive, entry.path, *recordBytes, error);
                if (!error.empty()) Add(name, entry.path + ": " + error);
                if (!read) continue;
                const std::string where = name + ":" + entry.path;
                for (auto& p : world.scenes().CheckDocument(record.skinTemplate, where, true))
                    Add(name, p);
            }
        });
    }

    // Each level scene brings its own SceneContext (with the level's installers): without it
    // the level loads, but its character never hears the level start.
    void LevelScene(const std::string& listName, size_t index, const std::string& path) {
        std::string why;
        auto file = platform::PathInsideFolder(root_, path, why);
        if (!file) {
            Add(listName, fmt::format("{}: orderedLevels[{}]: {}", listName, index, why));
            return;
        }
        std::error_code ec;
        if (!fs::exists(*file, ec)) {
            Add(listName, fmt::format("{}: orderedLevels[{}]: the scene file \"{}\" is missing",
                                      listName, index, path));
            return;
        }
        if (!platform::IsBoundedRegularFile(file->string(),
                                            platform::content_limits::kJsonFileBytes, why)) {
            Add(listName, fmt::format("{}: orderedLevels[{}]: {}", listName, index, why));
            return;
        }
        const std::string name = Name(*file);
        Check(name, [&] {
            const nlohmann::json doc = platform::ReadJsonFile(file->string());
            const nlohmann::json* objects =
                doc.is_object() && doc.contains("objects") ? &doc["objects"] : nullptr;
            bool context = false;
            if (objects && objects->is_array())
                for (const auto& object : *objects)
                    if (object.is_object() && object.contains("components") &&
                        object["components"].is_array())
                        for (const auto& component : object["components"])
                            context = context || (component.is_object() &&
                                                  component.value("type", "") == "SceneContext");
            if (!context)
                Add(name, name +
                              ": objects: the level scene has no SceneContext object, so none "
                              "of its installers would run and its character never moves");
        });
    }

    std::vector<std::string> Take() { return std::move(problems_); }

private:
    fs::path root_;
    std::vector<std::string> problems_;
};

}  // namespace

std::vector<std::string> CheckContent(const std::string& contentRoot) {
    RegisterGameComponents();
    const fs::path root(contentRoot);
    Checker checker(root);
    if (!fs::is_directory(root)) {
        checker.Add(contentRoot, "there is no content folder here");
        return checker.Take();
    }
    auto placed = checker.JsonFilesUnder(root / "scenes");
    for (auto& file : placed) checker.Objects(file, false);
    auto templates = checker.JsonFilesUnder(root / "templates");
    for (auto& file : templates) checker.Objects(file, true);
    placed.insert(placed.end(), templates.begin(), templates.end());
    checker.Sounds(placed);
    checker.Images(placed);
    for (auto& file : checker.JsonFilesUnder(root / "settings")) {
        const std::string stem = file.filename().string();
        if (stem == "settings.json")
            checker.Settings(file);
        else if (stem == "level_management.json")
            checker.LevelOrder(file);
        else
            checker.Document(file);
    }
    for (const char* folder : {"localization", "sounds"})
        for (auto& file : checker.JsonFilesUnder(root / folder)) checker.Document(file);
    // The skin archives ship beside the content folder; a content folder without them (a
    // source checkout) has none to check, and the game then wears its built-in look.
    const fs::path assets = root.parent_path() / "assets";
    std::error_code ec;
    if (fs::is_directory(assets, ec)) {
        const ClassicSkinAssetProvider classic;
        const UltimateSkinAssetProvider ultimate;
        checker.Archive(assets, classic.AssetBundlePath(), classic.OrderAssetName());
        checker.Archive(assets, ultimate.AssetBundlePath(), ultimate.OrderAssetName());
    }
    return checker.Take();
}

}  // namespace stumbrix
