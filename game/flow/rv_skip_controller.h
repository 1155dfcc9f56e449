#pragma once
// The rewarded level skip: counts the tries of the current level, decides in which form the
// offer shows, opens and closes the confirmation screen, plays the video and, once it has been
// watched, wins the level where the character stands.

#include "library/events/event.h"
#include "platform/async/promise.h"
#include "platform/core/object.h"

namespace stumbrix {

struct Settings;
class PellowMixelMediator;
class RvSkipScreenController;
class GameplayScreenController;
class AbTestController;
class LevelController;

enum class RvSkipStates { Hidden = 0, Minimized = 1, Extended = 2 };

class RvSkipController : public platform::Component {
public:
    void Inject(platform::di::Container& container) override;
    void Start() override;

    RvSkipStates GetState() const;
    // The try count sits exactly on a threshold: the offer has just changed form.
    bool PlaySoundOnShow() const;
    bool CanPlayRv() const;
    // Records the analytics event and shows the video; resolves only when it was watched.
    platform::Promise<> PlayRV();
    // After every failed level: count it, falling back to the small button after ignored offers.
    void IncrementTries();
    // After every won level.
    void ClearTries();
    int Tries() const;
    // True once for the level that the last watched video skipped (the finish report says so).
    bool TakeSkippedFinish();

    // Raised whenever the SDK reports a change in rewarded-video availability.
    corvane::Event<> Change;

private:
    void Open();
    void Cancel();
    void Skip();
    void SetTries(int tries);
    LevelController* CurrentLevel() const;
    platform::di::Container* container_ = nullptr;
    const Settings* settings_ = nullptr;
    int fallbackTries_ = 0;
    bool skippedFinish_ = false;
};

}  // namespace stumbrix
