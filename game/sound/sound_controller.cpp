/*
 * Switches the sound bank on or off as a whole and passes named sounds to it, with a static entry
 * for callers that hold no controller.
 */
#include "game/sound/sound_controller.h"

#include "game/flow/ab_test_controller.h"
#include "library/persistence/data_model.h"
#include "platform/audio/sound_bank.h"
#include "platform/core/world.h"
#include "platform/di/container.h"

namespace stumbrix {

void SoundController::Inject(platform::di::Container& container) {
    dataModel_ = container.TryResolve<corvane::DataModel>();
    abTestController_ = container.TryResolve<AbTestController>();
}

void SoundController::Start() {
    // A missing service counts as consent, so with neither one injected sound is on; either one
    // saying no turns it off.
    bool enabled = (!dataModel_ || dataModel_->IsSoundEnabled()) &&
                   (!abTestController_ || abTestController_->UseSoundEffects());
    SetSoundEnabled(enabled);
}

void SoundController::SetSoundEnabled(bool enabled) {
    auto& bank = world().GetSystem<platform::SoundBank>();
    if (enabled)
        bank.Initialize();
    else
        bank.Shutdown();
}

void SoundController::Play(const std::string& soundName) {
    played_.push_back(soundName);
    // Names are recorded whether or not the bank is running; the 65th pushes out the oldest.
    if (played_.size() > 64) played_.erase(played_.begin());
    world().GetSystem<platform::SoundBank>().Play(soundName);
}

SoundController* SoundController::Find() {
    if (!platform::World::HasCurrent()) return nullptr;
    return platform::World::Current().FindObjectOfType<SoundController>(true);
}

void SoundController::TryPlay(const std::string& soundName) {
    if (auto* controller = Find()) controller->Play(soundName);
}

}  // namespace stumbrix
