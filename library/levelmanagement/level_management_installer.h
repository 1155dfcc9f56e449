#pragma once
// Provides level management's settings and progression handler to the game container:
// AbstractProgressionHandler as a PellowMixelProgressionHandler (new component on a new object
// under "Integration Controllers", single) and the settings as the single
// LevelManagementSettings instance. The controller itself is bound by the composition root.

#include <memory>
#include <string>

#include "library/levelmanagement/level_management_settings.h"

namespace platform::di {
class Container;
}

namespace corvane {

class LevelManagementInstaller {
public:
    // The game's list, relative to the content root.
    static constexpr const char* kDefaultSettingsPath = "settings/level_management.json";

    LevelManagementInstaller() = default;
    explicit LevelManagementInstaller(LevelManagementSettings settings)
        : levelManagementSettings(std::move(settings)) {}
    // The settings of a content file (relative paths from the content root); an unreadable
    // file logs its error and yields empty settings.
    static LevelManagementInstaller FromContentFile(const std::string& path,
                                                    const std::string& contentRoot);

    void InstallBindings(platform::di::Container& container);
    // Lets scene files name "LevelManagementInstaller" with a "settings" path.
    static void Register();

    // A name for log lines ("Using level management settings of: ...").
    std::string name = "LevelManagementInstaller";
    LevelManagementSettings levelManagementSettings;
};

}  // namespace corvane
