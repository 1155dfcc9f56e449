/*
 * Carries a level through its life: injection gives it its identity and services, StartLevel
 * activates it and FinishLevel closes it. Both report to level management first and fire signals
 * on the bus afterwards. The management controller and the bus are each optional, and a step that
 * lacks its service is skipped while the flags still change.
 */
#include "library/levelmanagement/abstract_level.h"

#include <fmt/format.h>

#include "library/levelmanagement/abstract_level_management_controller.h"
#include "library/levelmanagement/level_signals.h"
#include "platform/core/world.h"
#include "platform/di/container.h"

namespace corvane {

void AbstractLevel::Inject(platform::di::Container& container) {
    signalBus = &container.Signals();
    levelManagementController = container.TryResolve<AbstractLevelManagementController>();
    // The ids matter because LevelIndex and LevelProgression are both bound as plain int, and Id
    // and Name both as std::string; the type alone could not tell them apart.
    if (auto* index = container.TryResolve<int>("LevelIndex")) LevelIndex = *index;
    if (auto* progression = container.TryResolve<int>("LevelProgression"))
        LevelProgression = *progression;
    if (auto* id = container.TryResolve<std::string>("Id")) LevelInstanceId = *id;
    if (auto* name = container.TryResolve<std::string>("Name")) LevelName = *name;
}

platform::Vec3 AbstractLevel::CameraPosition() const {
    return cameraPosition ? cameraPosition->Position() : platform::Vec3{};
}

std::string AbstractLevel::LevelNameAndProgressionFormatted() const {
    // Three digits is a minimum width, not a limit: 7 gives 007 and 1234 stays 1234.
    return fmt::format("i_{:03}_{}", LevelProgression, LevelName);
}

void AbstractLevel::SetActivated(bool activated) {
    isActivated = activated;
    // Fired on every call, even when the flag already had this value.
    if (signalBus) signalBus->TryFire(LevelActivatedSignal{activated});
}

void AbstractLevel::StartLevel() {
    if (levelManagementController)
        levelManagementController->TriggerProgressionEvent(this, ProgressionStatus::Start);
    // Set before SetActivated, so a handler of the activation signal already sees HasStarted as
    // true.
    hasStarted_ = true;
    SetActivated(true);
    if (signalBus) signalBus->TryFire<LevelStartSignal>();
}

void AbstractLevel::FinishLevel(bool success) {
    if (levelManagementController)
        levelManagementController->TriggerProgressionEvent(
            this, success ? ProgressionStatus::Complete : ProgressionStatus::Fail);
    SetActivated(false);
    // OnFinishLevel may take a while in a derived level, and the level can be destroyed meanwhile.
    // The callback therefore holds a Ref, not this.
    platform::Ref<AbstractLevel> self(this);
    OnFinishLevel(success)
        .Then([self, success] {
            // A level unloaded while its finish ran has nobody left to report to.
            if (AbstractLevel* level = self.Get(); level && level->signalBus)
                level->signalBus->TryFire(LevelFinishedSignal{level, success});
        })
        .Done();
}

platform::Promise<> AbstractLevel::OnFinishLevel(bool) {
    return platform::Promise<>::Resolved();
}

void AbstractLevel::ResetToDefault() {
    if (signalBus) signalBus->TryFire<LevelResetSignal>();
}

platform::Transform* AbstractLevel::RuntimeGeneratedRootTransform() {
    // Made once and the pointer kept, so the object has to live as long as the level does.
    if (!runtimeGeneratedRootTransform) {
        platform::GameObject* root = world().CreateObject("Runtime Generated", &transform());
        root->transform().SetParent(&transform(), false);
        // Zero offset, no rotation and unit scale make the new object coincide with the level's
        // root, so local positions under it are positions in the level.
        root->transform().SetLocalPosition({});
        root->transform().SetLocalRotation({});
        root->transform().SetLocalScale({1, 1, 1});
        runtimeGeneratedRootTransform = &root->transform();
    }
    return runtimeGeneratedRootTransform;
}

}  // namespace corvane
