/*
 * Runs the offer to skip a level in exchange for a rewarded video. The try count, kept in the data
 * model, decides with the settings whether and how the offer appears. Signals drive the rest:
 * opening pauses the level and shows the screen, cancelling undoes that, and skipping closes the
 * screen and reports a finished level. Playing the video is a separate call that does not skip by
 * itself; the skip follows from SkipLevelSignal. Inject must come before Start and before the
 * methods that compare tries with the settings.
 */
#include "game/flow/rv_skip_controller.h"

#include "game/flow/ab_test_controller.h"
#include "game/flow/game_controller.h"
#include "game/flow/settings.h"
#include "game/flow/signals.h"
#include "game/levels/level_controller.h"
#include "game/monetisation/pellow_mixel_mediator.h"
#include "game/ui/rv_skip_views.h"
#include "game/ui/screens.h"
#include "library/persistence/data_model.h"
#include "library/utilities/counters.h"
#include "platform/di/container.h"

namespace stumbrix {

using platform::Promise;

void RvSkipController::Inject(platform::di::Container& container) {
    container_ = &container;
    // Kept as a pointer and used without a check in PlaySoundOnShow and IncrementTries, so neither
    // may be called before Inject.
    settings_ = &container.Resolve<Settings>();
}

void RvSkipController::Start() {
    if (!container_) return;
    auto& hub = container_->Signals();
    hub.Subscribe<StartRvSkipSignal>(*this, [this] { Open(); });
    hub.Subscribe<CancelRvSkipSignal>(*this, [this] { Cancel(); });
    hub.Subscribe<SkipLevelSignal>(*this, [this] { Skip(); });
    // Passed on as Change, because availability is one of the inputs of GetState and a shown state
    // may be outdated.
    hub.Subscribe<RvLoadedSignal>(*this, [this] { Change.Raise(); });
}

LevelController* RvSkipController::CurrentLevel() const {
    auto* game = container_ ? container_->TryResolve<GameController>() : nullptr;
    auto* level = game ? game->CurrentLevel() : nullptr;
    // A destroyed level can still be referenced by the game controller for a while; it is treated
    // like no level at all.
    return level && !level->IsDestroyed() ? level : nullptr;
}

bool RvSkipController::CanPlayRv() const {
    auto* mediator = container_ ? container_->TryResolve<PellowMixelMediator>() : nullptr;
    return mediator && mediator->IsRvAvailable();
}

RvSkipStates RvSkipController::GetState() const {
    auto* ab = container_ ? container_->TryResolve<AbTestController>() : nullptr;
    auto* level = CurrentLevel();
    // These vetoes come before the count: no video ready, a tutorial level, an A/B group without
    // the offer, or record mode. A missing level or A/B controller does not hide the offer.
    if (!CanPlayRv() || (level && level->IsTutorial()) || (ab && !ab->ShowSkipLevelRv()) ||
        settings_->recordMode)
        return RvSkipStates::Hidden;
    int t = Tries();
    // The higher threshold is tested first, since a count that reaches it normally passes the
    // lower one too. With thresholds 3 and 6, 2 tries give Hidden, 3 to 5 Minimized and 6 or more
    // Extended.
    if (t >= settings_->showExtendedSkipAfterRetries) return RvSkipStates::Extended;
    if (t >= settings_->showMinimizedSkipAfterRetries) return RvSkipStates::Minimized;
    return RvSkipStates::Hidden;
}

bool RvSkipController::PlaySoundOnShow() const {
    int t = Tries();
    // Equality and not at least, so with thresholds 3 and 6 the sound belongs to tries 3 and 6
    // while 4 and 5 stay silent.
    return t == settings_->showMinimizedSkipAfterRetries ||
           t == settings_->showExtendedSkipAfterRetries;
}

int RvSkipController::Tries() const {
    auto* data = container_ ? container_->TryResolve<corvane::DataModel>() : nullptr;
    // Without a data model the count lives in this object and is lost with it. SetTries makes the
    // same choice, so reads and writes meet in one place.
    return data ? data->CurrentLevelTries() : fallbackTries_;
}

void RvSkipController::SetTries(int tries) {
    auto* data = container_ ? container_->TryResolve<corvane::DataModel>() : nullptr;
    if (data)
        data->SetCurrentLevelTries(tries);
    else
        fallbackTries_ = tries;
}

void RvSkipController::IncrementTries() {
    int t = corvane::SaturatingAdd(Tries(), 1);
    // With thresholds 3 and 6 and a reset after 2, the count runs 6, 7 and then drops to 3 instead
    // of 8. The saturating addition keeps a huge stored count from overflowing.
    if (t >= settings_->showExtendedSkipAfterRetries + settings_->resetTriesAfterIgnores)
        t = settings_->showMinimizedSkipAfterRetries;
    SetTries(t);
}

void RvSkipController::ClearTries() {
    SetTries(0);
}

bool RvSkipController::TakeSkippedFinish() {
    // Reads and clears in one step, so a second call for the same finish returns false.
    return std::exchange(skippedFinish_, false);
}

Promise<> RvSkipController::PlayRV() {
    auto* mediator = container_ ? container_->TryResolve<PellowMixelMediator>() : nullptr;
    if (!mediator)
        return Promise<>::Rejected(
            std::make_exception_ptr(std::runtime_error("no mediator to show a rewarded video")));
    auto* level = CurrentLevel();
    // Recorded before the video starts, so the event also counts videos that are not watched to
    // the end.
    mediator->TrackCustomEvent("Skip Level Info",
                               {{"level", level ? level->LevelNameAndProgressionFormatted() : ""}});
    return mediator->ShowRv("Skip Level");
}

void RvSkipController::Open() {
    auto* level = CurrentLevel();
    // Open switches the level off, so a second start signal fails the IsActivated test and is
    // ignored while the offer is up.
    if (!level || !level->IsActivated() || !CanPlayRv()) return;
    level->SetActivated(false);
    if (auto* gameplay = container_->TryResolve<GameplayScreenController>())
        gameplay->Toggle(false, true).Done();
    if (auto* screen = container_->TryResolve<RvSkipScreenController>())
        screen->Toggle(true).Done();
}

void RvSkipController::Skip() {
    // Without a screen the chain starts from a resolved promise, so the skip still goes through.
    auto* screen = container_->TryResolve<RvSkipScreenController>();
    (screen ? screen->Toggle(false) : Promise<>::Resolved())
        .Then([this] {
            if (auto* level = CurrentLevel()) level->SetActivated(true);
            // Set before the signal goes out, so that a handler of the finish can already collect
            // it through TakeSkippedFinish.
            skippedFinish_ = true;
            container_->Signals().TryFire(PlayerFinishSignal{true});
        })
        .Done();
}

void RvSkipController::Cancel() {
    // Declining drops the count to the lower threshold: from 7 with thresholds 3 and 6 it becomes
    // 3, so the extended form has to be earned again.
    SetTries(settings_->showMinimizedSkipAfterRetries);
    auto* screen = container_->TryResolve<RvSkipScreenController>();
    (screen ? screen->Toggle(false) : Promise<>::Resolved())
        .Then([this] {
            // The gameplay screen hidden by Open returns after the offer has closed; Skip has no
            // such step because the level ends there.
            auto* gameplay = container_->TryResolve<GameplayScreenController>();
            return gameplay ? gameplay->Toggle(true, true) : Promise<>::Resolved();
        })
        .Then([this] {
            // Comes last, so the level stays paused until the gameplay screen is back.
            if (auto* level = CurrentLevel()) level->SetActivated(true);
        })
        .Done();
}

}  // namespace stumbrix
