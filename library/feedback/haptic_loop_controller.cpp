/*
 * Adds up frame time and asks the feedback controller for a haptic whenever the interval is
 * reached.
 */
#include "library/feedback/haptic_loop_controller.h"

#include "platform/core/world.h"
#include "platform/di/container.h"

namespace corvane::feedback {

void HapticLoopController::Inject(platform::di::Container& container) {
    feedbackController_ = container.TryResolve<FeedbackController>();
}

void HapticLoopController::Update() {
    if (!enabled_) return;
    const platform::Time& t = world().time();
    time_ += model_.ScaledTime ? t.deltaTime : t.unscaledDeltaTime;
    // With an interval of 0.3 and frames of 0.25, it fires on every second frame, at 0.5. An
    // interval of 0 fires every frame. Disabling keeps time_, so enabling again resumes the
    // partial interval.
    if (time_ >= model_.Interval) {
        time_ = 0;
        if (feedbackController_) feedbackController_->Feedback(*this, model_.HapticType, id_);
    }
}

}  // namespace corvane::feedback
