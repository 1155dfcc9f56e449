#pragma once
// Installs one of two level lists into the game container. The cohort check that could pick
// oldLevels always picks newLevels. The game scene installs either this or a
// LevelManagementInstaller, never both.
//
// In a scene file: {"type": "AbTestLevelManagementInstaller",
//                   "oldLevels": "settings/level_management.json",
//                   "newLevels": "settings/level_management.json"}  (content paths)

#include "library/levelmanagement/level_management_installer.h"

namespace platform::di {
class Container;
}

namespace stumbrix {

class AbTestController;

class AbTestLevelManagementInstaller {
public:
    void InstallBindings(platform::di::Container& container);
    // Lets scene files name "AbTestLevelManagementInstaller".
    static void Register();

    corvane::LevelManagementInstaller oldLevels;
    corvane::LevelManagementInstaller newLevels;
    AbTestController* abTestController = nullptr;
};

}  // namespace stumbrix
