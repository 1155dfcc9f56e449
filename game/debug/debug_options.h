#pragma once
// The game's options for the in-game debug panel. It keeps no state of its own: each getter and
// setter finds the live owner (level management, the data models, the game container's
// settings, mediator and rating controller) in the running world when it is called, so the panel
// always shows and edits what the game uses.

#include <string>

#include "library/events/event.h"

namespace platform {
class World;
class DebugOptionsRegistry;
}  // namespace platform

namespace stumbrix {

class DebugOptions {
public:
    static DebugOptions& Current();

    // Lists every option with the registry (the panel's) and looks owners up in `world`.
    void Register(platform::World& world, platform::DebugOptionsRegistry& registry);
    void Unregister();
    bool IsRegistered() const { return world_ != nullptr; }

    // Raised with the option's name after a write, so a shown value refreshes.
    corvane::Event<const std::string&> PropertyChanged;
    void OnPropertyChanged(const std::string& name) { PropertyChanged.Raise(name); }

    // Wipes the store, lets every data model and level management reload their defaults.
    void ClearAllData();
    void FinishLevelSuccess() { FinishLevel(true); }
    void FinishLevelFail() { FinishLevel(false); }
    void ClearLevelData();

    int LevelIndex() const;
    void SetLevelIndex(int index);
    int LevelProgression() const;
    void SetLevelProgression(int progression);
    // Unloads the running level and plays the one at LevelIndex: the jump the tester asked for.
    void PlayLevelAtIndex();

private:
    void FinishLevel(bool success);
    void RegisterDataModels(platform::DebugOptionsRegistry& registry);
    platform::World& World() const;

    platform::World* world_ = nullptr;
    platform::DebugOptionsRegistry* registry_ = nullptr;
};

}  // namespace stumbrix
