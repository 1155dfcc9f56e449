/*
 * Reads the level list for its scene paths, and writes a stored position in that list, working
 * from files without a running world.
 */
#include "game/levels/game_levels.h"

#include <filesystem>

#include "library/levelmanagement/level_management_installer.h"
#include "library/levelmanagement/level_management_settings.h"
#include "platform/store/preference_store.h"

namespace stumbrix {

std::vector<std::string> GameLevelScenePaths(const std::string& contentRoot) {
    auto file = std::filesystem::path(contentRoot) /
                corvane::LevelManagementInstaller::kDefaultSettingsPath;
    std::vector<std::string> paths;
    // Entries that are not scene levels are left out, so an index into the result can differ from
    // the index in the list.
    if (auto settings = corvane::LevelManagementSettings::LoadFile(file.string()))
        for (const auto& level : settings->GetOrderedLevels())
            if (level.IsSceneLevel()) paths.push_back(level.ScenePath());
    return paths;
}

bool StoreStartLevel(const std::filesystem::path& storeFile, int level) {
    platform::PreferenceStore store(storeFile);
    // The index counts from 0 and the progression from 1: level 3 is stored as 2 and 3.
    store.SetInt("Level Index", level - 1);
    store.SetInt("Level Progression", level);
    return store.Save();
}

}  // namespace stumbrix
