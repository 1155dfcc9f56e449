#pragma once
// The composition root: the game container (DefaultInstaller, SettingsInstaller) and the level
// container (LevelInstaller). The player container is PlayerInstaller in game/player/.

#include "game/flow/settings.h"

namespace platform::di {
class Container;
}

namespace stumbrix {

class SettingsInstaller {
public:
    SettingsInstaller();
    explicit SettingsInstaller(Settings settings) : settings(std::move(settings)) {}
    void InstallBindings(platform::di::Container& container);
    Settings settings;
};

// The two skin families install into sub-containers of their own: manager, archive provider,
// authored settings and stored progress.
class ClassicSkinInstaller {
public:
    void InstallBindings(platform::di::Container& container);
};
class UltimateSkinInstaller {
public:
    void InstallBindings(platform::di::Container& container);
};

class DefaultInstaller {
public:
    void InstallBindings(platform::di::Container& container);
    ClassicSkinInstaller classicSkinInstaller;
    UltimateSkinInstaller ultimateSkinInstaller;
};

class LevelInstaller {
public:
    void InstallBindings(platform::di::Container& container);
};

}  // namespace stumbrix
