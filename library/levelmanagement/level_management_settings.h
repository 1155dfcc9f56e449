#pragma once
// The authored level list and its run-time options. The game's copy is the content file
// content/settings/level_management.json:
//
//   {
//     "repeatRandomized": false,
//     "orderedLevels": [
//       {"scenePath": "content/scenes/levels/tutorial_tap.json", "sceneName": "Tutorial Tap",
//        "enabledOnSecondPlaythrough": false},
//       ...
//     ]
//   }
//
// An entry's level name is its scene name: the file name without folder and extension unless
// "sceneName" is authored beside the path. "levelIndex" is the entry's position in the list.
// Only orderedLevels and repeatRandomized are read at run time; the other fields belong to the
// authoring of the list and are kept for it.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "library/levelmanagement/level_wrapper.h"

namespace corvane {

class LevelManagementSettings {
public:
    const std::vector<LevelWrapper>& GetOrderedLevels() const { return orderedLevels; }
    // The file name of generatedLevelScenePath without folder and extension.
    std::string GeneratedLevelSceneName() const;
    bool RandomizedAddedLevels() const { return randomizeAddedLevels; }

    // Reads the settings from a content document. A malformed document or entry throws
    // std::runtime_error naming `where` and the place.
    static LevelManagementSettings FromJson(const nlohmann::json& doc, const std::string& where);
    // Reads a content file; on any error logs it and returns nothing.
    static std::optional<LevelManagementSettings> LoadFile(const std::string& path);

    std::vector<std::string> levelSceneFolderPath{"Assets/_Game/Scenes/Levels"};
    std::string generatedLevelScenePath;
    std::vector<std::string> sceneLevels;
    std::vector<std::shared_ptr<AbstractGeneratedLevel>> generatedLevels;
    bool automaticallyRegenerateOrderedLevels = true;
    bool useAlphanumericOrdering = true;
    bool repeatRandomized = false;
    bool automaticallyAddToBuildScenes = true;
    bool randomizeAddedLevels = false;
    std::vector<LevelWrapper> orderedLevels;
    // The content file the list was read from (or could not be), for reports.
    std::string sourceFile;
};

}  // namespace corvane
