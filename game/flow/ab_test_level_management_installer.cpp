/*
 * Loads both level lists while the scene's installer is being read, then binds only newLevels when
 * the container is set up.
 */
#include "game/flow/ab_test_level_management_installer.h"

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/di/container.h"
#include "platform/di/scene_context.h"

namespace stumbrix {

void AbTestLevelManagementInstaller::InstallBindings(platform::di::Container& container) {
    // The container is given a copy, so changing newLevels afterwards does not alter what was
    // installed.
    container.InstallCopy(newLevels);
    platform::Log::Info(*this, "Using level management settings of: " + newLevels.name);
}

void AbTestLevelManagementInstaller::Register() {
    using corvane::LevelManagementInstaller;
    platform::di::InstallerRegistry::Instance().Register<AbTestLevelManagementInstaller>(
        "AbTestLevelManagementInstaller",
        [](AbTestLevelManagementInstaller& installer, const platform::FieldReader& f) {
            // Needs a current World. A list whose field is absent uses the library's default path,
            // so with neither field given both lists come from the same file.
            const std::string& root = platform::World::Current().scenes().ContentRoot();
            installer.oldLevels = LevelManagementInstaller::FromContentFile(
                f.String("oldLevels", LevelManagementInstaller::kDefaultSettingsPath), root);
            installer.newLevels = LevelManagementInstaller::FromContentFile(
                f.String("newLevels", LevelManagementInstaller::kDefaultSettingsPath), root);
        });
}

}  // namespace stumbrix
