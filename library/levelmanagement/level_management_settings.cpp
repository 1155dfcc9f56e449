/*
 * Builds the level list and its options from a JSON document, strict about types but lenient about
 * absent fields. The small readers return a default for a missing key and throw through Fail for a
 * wrong type, with a message that names the document and the entry. FromJson reads the generated
 * levels before the ordered ones, because ordered entries refer to them by name. LoadFile is the
 * boundary where such exceptions become a log line and an empty result.
 */
#include "library/levelmanagement/level_management_settings.h"

#include <filesystem>
#include <stdexcept>

#include "platform/core/content_file.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"

namespace corvane {
namespace {

[[noreturn]] void Fail(const std::string& where, const std::string& message) {
    throw std::runtime_error(where + ": " + message);
}

// Only a missing key gives the fallback. A key that is present with null, 1 or "true" throws, so a
// typing mistake in the file is reported rather than replaced by the default.
bool ReadBool(const nlohmann::json& node, const char* key, bool fallback,
              const std::string& where) {
    if (!node.contains(key)) return fallback;
    if (!node[key].is_boolean())
        Fail(where, fmt::format("field \"{}\" must be true or false", key));
    return node[key].get<bool>();
}

// A missing key and an authored "" both give an empty string, and callers treat the two alike.
std::string ReadString(const nlohmann::json& node, const char* key, const std::string& where) {
    if (!node.contains(key)) return {};
    if (!node[key].is_string()) Fail(where, fmt::format("field \"{}\" must be a text", key));
    return node[key].get<std::string>();
}

// An authored list replaces the fallback as a whole, so [] gives an empty list and not the
// default. One item that is not a text rejects the entire field.
std::vector<std::string> ReadStrings(const nlohmann::json& node, const char* key,
                                     std::vector<std::string> fallback, const std::string& where) {
    if (!node.contains(key)) return fallback;
    const auto& list = node[key];
    if (!list.is_array()) Fail(where, fmt::format("field \"{}\" must be a list of texts", key));
    std::vector<std::string> out;
    for (const auto& item : list) {
        if (!item.is_string())
            Fail(where, fmt::format("field \"{}\" must be a list of texts", key));
        out.push_back(item.get<std::string>());
    }
    return out;
}

}  // namespace

std::string LevelManagementSettings::GeneratedLevelSceneName() const {
    // "content/scenes/generated.json" gives "generated"; an empty path gives an empty name.
    return std::filesystem::path(generatedLevelScenePath).stem().string();
}

LevelManagementSettings LevelManagementSettings::FromJson(const nlohmann::json& doc,
                                                          const std::string& where) {
    if (!doc.is_object()) Fail(where, "the settings must be an object");
    // Starts with the defaults from the class definition. They are passed to the readers as
    // fallbacks, so a default is changed there and not here.
    LevelManagementSettings s;
    s.levelSceneFolderPath =
        ReadStrings(doc, "levelSceneFolderPath", s.levelSceneFolderPath, where);
    s.generatedLevelScenePath = ReadString(doc, "generatedLevelScenePath", where);
    s.sceneLevels = ReadStrings(doc, "sceneLevels", {}, where);
    s.automaticallyRegenerateOrderedLevels = ReadBool(
        doc, "automaticallyRegenerateOrderedLevels", s.automaticallyRegenerateOrderedLevels, where);
    s.useAlphanumericOrdering =
        ReadBool(doc, "useAlphanumericOrdering", s.useAlphanumericOrdering, where);
    s.repeatRandomized = ReadBool(doc, "repeatRandomized", s.repeatRandomized, where);
    s.automaticallyAddToBuildScenes =
        ReadBool(doc, "automaticallyAddToBuildScenes", s.automaticallyAddToBuildScenes, where);
    s.randomizeAddedLevels = ReadBool(doc, "randomizeAddedLevels", s.randomizeAddedLevels, where);

    if (doc.contains("generatedLevels")) {
        const auto& list = doc["generatedLevels"];
        if (!list.is_array()) Fail(where, "field \"generatedLevels\" must be a list");
        for (size_t i = 0; i < list.size(); ++i) {
            // Errors inside an entry carry its 0-based position, such as "levels.json:
            // generatedLevels[2]".
            std::string at = fmt::format("{}: generatedLevels[{}]", where, i);
            if (!list[i].is_object()) Fail(at, "an entry must be an object");
            // Shared, because an ordered entry that names this level points to the same object
            // instead of a copy.
            auto level = std::make_shared<AbstractGeneratedLevel>();
            level->name = ReadString(list[i], "name", at);
            level->enable = ReadBool(list[i], "enable", true, at);
            s.generatedLevels.push_back(std::move(level));
        }
    }

    if (doc.contains("orderedLevels")) {
        const auto& list = doc["orderedLevels"];
        if (!list.is_array()) Fail(where, "field \"orderedLevels\" must be a list");
        for (size_t i = 0; i < list.size(); ++i) {
            std::string at = fmt::format("{}: orderedLevels[{}]", where, i);
            const auto& entry = list[i];
            if (!entry.is_object()) Fail(at, "an entry must be an object");
            LevelWrapper wrapper;
            std::string generated = ReadString(entry, "generatedLevel", at);
            // A generated level takes precedence: when an entry has both fields, its "scenePath"
            // is not read at all. An empty name counts as no reference, so a generated level
            // without a name cannot be referred to.
            if (!generated.empty()) {
                std::shared_ptr<AbstractGeneratedLevel> found;
                // The loop runs to the end, so the last of several generated levels with the same
                // name is the one used.
                for (auto& g : s.generatedLevels)
                    if (g->name == generated) found = g;
                if (!found) Fail(at, fmt::format("no generated level named \"{}\"", generated));
                wrapper = LevelWrapper(found, s.GeneratedLevelSceneName());
            } else {
                std::string path = ReadString(entry, "scenePath", at);
                if (path.empty())
                    Fail(at, "an entry needs a \"scenePath\" or a \"generatedLevel\"");
                // Where the file lies (a symlink out, a FIFO) is judged when it is read; what is
                // written here must already stay inside the content folder.
                std::string outside;
                if (!platform::PathInsideFolder({}, path, outside)) Fail(at, outside);
                wrapper = LevelWrapper(path);
            }
            // Has to follow both branches, since each assigns a whole new wrapper and would
            // discard a name set earlier. Without an authored name the wrapper keeps the one it
            // was constructed with.
            if (std::string name = ReadString(entry, "sceneName", at); !name.empty())
                wrapper.sceneName = name;
            wrapper.enabledOnSecondPlaythrough =
                ReadBool(entry, "enabledOnSecondPlaythrough", true, at);
            wrapper.repeatInfinitely = ReadBool(entry, "repeatInfinitely", false, at);
            wrapper.levelIndex = static_cast<int>(i);
            s.orderedLevels.push_back(std::move(wrapper));
        }
    }
    return s;
}

// Covers reading, parsing and the checks in FromJson alike, and one bad entry discards the whole
// list. sourceFile is not filled in here.
std::optional<LevelManagementSettings> LevelManagementSettings::LoadFile(const std::string& path) {
    try {
        return FromJson(platform::ReadJsonFile(path), path);
    } catch (const std::exception& e) {
        platform::Log::Error("LevelManagementSettings",
                             fmt::format("Cannot read the level list: {}", e.what()));
        return std::nullopt;
    }
}

}  // namespace corvane
