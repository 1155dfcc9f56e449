#include "game/levels/game_levels.h"

#include <filesystem>

#include "library/levelmanagement/level_management_installer.h"
#include "library/levelmanagement/level_management_settings.h"

namespace stumbrix {

std::vector<std::string> GameLevelScenePaths(const std::string& contentRoot) {
    auto file = std::filesystem::path(contentRoot) /
                corvane::LevelManagementInstaller::kDefaultSettingsPath;
    std::vector<std::string> paths;
    if (auto settings = corvane::LevelManagementSettings::LoadFile(file.string()))
        for (const auto& level : settings->GetOrderedLevels())
            if (level.IsSceneLevel()) paths.push_back(level.ScenePath());
    return paths;
}

}  // namespace stumbrix
