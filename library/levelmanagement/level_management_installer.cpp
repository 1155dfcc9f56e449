/*
 * Loads the level settings from a content file and binds them, together with the progression
 * handler, into a container; Register lets a scene file trigger the same loading.
 */
#include "library/levelmanagement/level_management_installer.h"

#include <filesystem>

#include "library/levelmanagement/abstract_progression_handler.h"
#include "platform/di/container.h"
#include "platform/di/scene_context.h"

namespace corvane {

LevelManagementInstaller LevelManagementInstaller::FromContentFile(const std::string& path,
                                                                   const std::string& contentRoot) {
    std::filesystem::path file(path);
    // An absolute path, or an empty root, leaves the path as given.
    if (file.is_relative() && !contentRoot.empty())
        file = std::filesystem::path(contentRoot) / file;
    LevelManagementInstaller installer;
    installer.name = path;
    if (auto settings = LevelManagementSettings::LoadFile(file.string()))
        installer.levelManagementSettings = std::move(*settings);
    // Set after the move, which replaces the whole settings object, and also when loading failed,
    // so the file that was tried stays known.
    installer.levelManagementSettings.sourceFile = file.string();
    return installer;
}

void LevelManagementInstaller::InstallBindings(platform::di::Container& container) {
    container.Bind<AbstractProgressionHandler>()
        .To<PellowMixelProgressionHandler>()
        .FromNewComponentOnNewObject()
        .UnderGroup("Integration Controllers")
        .AsSingle();
    container.Bind<LevelManagementSettings>().FromValue(levelManagementSettings).AsSingle();
}

void LevelManagementInstaller::Register() {
    platform::di::InstallerRegistry::Instance().Register<LevelManagementInstaller>(
        "LevelManagementInstaller",
        [](LevelManagementInstaller& installer, const platform::FieldReader& f) {
            std::string path = f.String("settings", kDefaultSettingsPath);
            // The current world is asked for its content root when the entry is read, not at
            // registration, so it must exist by then.
            installer = FromContentFile(path, platform::World::Current().scenes().ContentRoot());
        });
}

}  // namespace corvane
