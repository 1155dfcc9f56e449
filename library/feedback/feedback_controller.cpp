/*
 * Decides whether a feedback request goes through, then plays its haptic and its camera shake
 * independently of each other.
 */
#include "library/feedback/feedback_controller.h"

#include "library/camera/abstract_camera_controller.h"
#include "platform/di/container.h"

namespace corvane::feedback {

void FeedbackController::Inject(platform::di::Container& container) {
    diContainer_ = &container;
    // Replaces whatever SetFilter stored earlier, even with null when the container has no filter,
    // so a filter set by hand must come after injection.
    feedbackFilter_ = container.TryResolve<IFeedbackFilter>();
}

bool FeedbackController::IsAllowed(IFeedbackObject* invoker, int id) {
    if (!invoker) return false;
    // Without a filter, each non-null invoker is allowed.
    return !feedbackFilter_ || feedbackFilter_->ShouldApply(invoker, id);
}

void FeedbackController::FeedbackImpl(IFeedbackObject* invoker, HapticTypes type,
                                      const camera::CameraShakes* preset,
                                      const camera::ShakeModel* shake, bool scaledTime, int id) {
    if (!IsAllowed(invoker, id)) return;
    // Switching haptics off silences only the vibration; a shake in the same request still runs.
    if (type != HapticTypes::None && isHapticEnabled_)
        platform::haptics::Haptics::Haptic(type, false);
    if (!preset && !shake) return;
    // The rig is looked up per request rather than kept from injection, and without one the shake
    // is dropped after the haptic has played.
    auto* rig =
        diContainer_ ? diContainer_->TryResolve<camera::AbstractCameraController>() : nullptr;
    if (!rig) return;
    if (preset)
        rig->Shake(*preset, scaledTime);
    else
        rig->Shake(*shake, scaledTime);
}

}  // namespace corvane::feedback
