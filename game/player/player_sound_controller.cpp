/*
 * Subscribes to the character's signals and answers them with named sounds from the world's
 * SoundBank. Inject has to run before Start, which takes the signal hub from the container and
 * subscribes to nothing without one. The handlers share soundEnabled_, which the end of the level
 * turns off for good.
 */
#include "game/player/player_sound_controller.h"

#include <algorithm>

#include "game/flow/settings.h"
#include "game/player/player_signals.h"
#include "library/curves/timer.h"
#include "library/levelmanagement/level_signals.h"
#include "platform/audio/sound_bank.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/di/container.h"
#include "platform/physics/collision.h"

namespace stumbrix {

void PlayerSoundController::Inject(platform::di::Container& container) {
    container_ = &container;
    settings_ = container.TryResolve<Settings>();
}

// The one gate for all sounds here: once soundEnabled_ is false the handlers still run, but
// nothing is heard.
void PlayerSoundController::Play(const char* name) {
    if (soundEnabled_) world().GetSystem<platform::SoundBank>().Play(name);
}

void PlayerSoundController::Start() {
    if (!container_) return;
    auto& hub = container_->Signals();
    // A signal nobody declared (a test course without a game around it) only loses its sound.
    auto subscribe = [this](auto&& subscription) {
        // Each subscription gets its own try, so one that fails is logged and doesn't keep the
        // later ones from being made.
        try {
            subscription();
        } catch (const std::exception& e) {
            platform::Log::Error(*this, e.what());
        }
    };
    // Subscriptions end with this component.
    subscribe([&] {
        hub.Subscribe<FootCollisionSignal>(
            *this, [this](const FootCollisionSignal&) { Play("FootStep"); });
    });
    subscribe([&] {
        hub.Subscribe<BoneCollideSignal>(*this, [this](const BoneCollideSignal& s) {
            // Without settings there is no list of body parts that sound, so falls stay silent
            // while footsteps still play.
            if (!settings_ || !s.Collision || !s.Collision->gameObject) return;
            const auto& groups = settings_->bodyPartPlayFallSound;
            if (std::find(groups.begin(), groups.end(), s.MuscleGroup) == groups.end()) return;
            // The body hitting itself is silent.
            if (platform::layers::NameOf(s.Collision->gameObject->Layer()) == "Player") return;
            Play("CharacterFall");
        });
    });
    subscribe([&] {
        hub.Subscribe<StaggerStartSignal>(
            *this, [this](const StaggerStartSignal&) { Play("CharacterHurt"); });
    });
    subscribe([&] {
        hub.Subscribe<corvane::LevelFinishedSignal>(
            *this, [this](const corvane::LevelFinishedSignal&) {
                auto* timer = container_->TryResolve<corvane::curves::Timer>();
                // With no timer to wait on, the sound goes off at once rather than staying on for
                // good.
                if (!timer) {
                    soundEnabled_ = false;
                    return;
                }
                // A footstep 0.4 s after the finish is still heard, one at 1.5 s is not.
                timer->SetDuration(1.0f);
                // The component may be gone when the second is over, so the callback goes through
                // a Ref and checks it.
                platform::Ref<PlayerSoundController> self(this);
                timer->Play()
                    .Then([self] {
                        if (auto* s = self.Get()) s->soundEnabled_ = false;
                    })
                    .Done();
            });
    });
}

}  // namespace stumbrix
