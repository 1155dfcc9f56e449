#include "game/flow/rv_skip_controller.h"

#include "game/flow/settings.h"
#include "library/persistence/data_model.h"
#include "library/utilities/counters.h"
#include "platform/di/container.h"

namespace stumbrix {

void RvSkipController::Inject(platform::di::Container& container) {
    container_ = &container;
    settings_ = &container.Resolve<Settings>();
}

// No rewarded video is ever available yet, so the offer stays hidden.
RvSkipStates RvSkipController::GetState() const {
    return RvSkipStates::Hidden;
}

int RvSkipController::Tries() const {
    auto* data = container_ ? container_->TryResolve<corvane::DataModel>() : nullptr;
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
    if (t >= settings_->showExtendedSkipAfterRetries + settings_->resetTriesAfterIgnores)
        t = settings_->showMinimizedSkipAfterRetries;
    SetTries(t);
}

void RvSkipController::ClearTries() {
    SetTries(0);
}

}  // namespace stumbrix
