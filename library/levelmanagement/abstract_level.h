#pragma once
// The component on a level scene's root object. Level management loads the scene with the
// level's identity bound in the scene container ("Id", "Name", "LevelIndex",
// "LevelProgression"), and the level reads it at injection. A level is inactive when loaded,
// active from StartLevel until FinishLevel (or until the game deactivates it).
//
// A derived level that overrides Inject must call AbstractLevel::Inject first.

#include <string>

#include "platform/async/promise.h"
#include "platform/core/object.h"

namespace platform::di {
class Container;
class SignalHub;
}  // namespace platform::di

namespace corvane {

class AbstractLevelManagementController;

class AbstractLevel : public platform::Component {
public:
    // Position of cameraPosition (the origin when there is none).
    virtual platform::Vec3 CameraPosition() const;
    // "i_" + progression with at least three digits + "_" + name: i_007_Park.
    virtual std::string LevelNameAndProgressionFormatted() const;
    // Stores the flag, then try-fires LevelActivatedSignal with it.
    virtual void SetActivated(bool activated);
    // SetActivated(true), then try-fires LevelStartSignal.
    virtual void StartLevel();
    // Deactivates, runs OnFinishLevel, and once that resolves try-fires LevelFinishedSignal.
    virtual void FinishLevel(bool success);
    // The level's own finish; resolved at once here.
    virtual platform::Promise<> OnFinishLevel(bool success);
    // Try-fires LevelResetSignal.
    virtual void ResetToDefault();

    bool IsActivated() const { return isActivated; }
    // Whether the level has been played at all: started, whether or not it has finished since.
    bool HasStarted() const { return hasStarted_; }
    void SetIsActivated(bool activated) { SetActivated(activated); }
    // An object "Runtime Generated" under the level's root, made on first use.
    platform::Transform* RuntimeGeneratedRootTransform();

    void Inject(platform::di::Container& container) override;

    // Injected with ids "LevelIndex", "LevelProgression", "Id" and "Name" (absent ids leave the
    // defaults, so a level scene also opens on its own).
    int LevelIndex = 0;
    int LevelProgression = 0;
    platform::Transform* cameraPosition = nullptr;  // authored, optional
    std::string LevelInstanceId;
    std::string LevelName;

protected:
    platform::Transform* runtimeGeneratedRootTransform = nullptr;
    platform::di::SignalHub* signalBus = nullptr;
    AbstractLevelManagementController* levelManagementController = nullptr;
    bool isActivated = false;

private:
    bool hasStarted_ = false;
};

}  // namespace corvane
