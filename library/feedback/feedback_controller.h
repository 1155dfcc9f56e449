/*
 * Offers haptics and camera shakes through one set of Feedback overloads, each a thin template
 * over a single private implementation. The templates turn the invoker into an IFeedbackObject
 * pointer, or null, and mark what is not wanted with HapticTypes::None or a null shake pointer.
 * The implementation then checks permission and acts on what remains.
 */
#pragma once
// The one way to make the phone vibrate and, with it or alone, shake the camera.

#include <type_traits>

#include "library/camera/camera_model.h"
#include "library/feedback/feedback_object.h"
#include "platform/core/object.h"
#include "platform/haptics/haptics.h"

namespace corvane::feedback {

using platform::haptics::HapticTypes;

class FeedbackController : public platform::Component {
public:
    bool IsHapticEnabled() const { return isHapticEnabled_; }
    void SetIsHapticEnabled(bool enabled) { isHapticEnabled_ = enabled; }

    // Invokers are whatever asks; those that are not IFeedbackObject get nothing.
    template <class T>
    void Feedback(T& invoker, HapticTypes type, int id = -1) {
        // The scaledTime value has no effect here, since it is read only when there is a shake.
        FeedbackImpl(AsFeedbackObject(invoker), type, nullptr, nullptr, true, id);
    }
    template <class T>
    void Feedback(T& invoker, camera::CameraShakes shake, bool scaledTime, int id = -1) {
        // The address of the by-value parameter is valid only until this call returns, so
        // FeedbackImpl must not keep the pointer.
        FeedbackImpl(AsFeedbackObject(invoker), HapticTypes::None, &shake, nullptr, scaledTime, id);
    }
    template <class T>
    void Feedback(T& invoker, HapticTypes type, camera::CameraShakes shake, bool scaledTime,
                  int id = -1) {
        FeedbackImpl(AsFeedbackObject(invoker), type, &shake, nullptr, scaledTime, id);
    }
    template <class T>
    void Feedback(T& invoker, HapticTypes type, const camera::ShakeModel& shake, bool scaledTime,
                  int id = -1) {
        FeedbackImpl(AsFeedbackObject(invoker), type, nullptr, &shake, scaledTime, id);
    }

    void SetFilter(IFeedbackFilter* filter) { feedbackFilter_ = filter; }
    void Inject(platform::di::Container& container) override;

private:
    template <class T>
    static IFeedbackObject* AsFeedbackObject(T& invoker) {
        // dynamic_cast to an unrelated class compiles only for a polymorphic source, so plain
        // types take the null branch. The cast looks at the object's runtime type, so an invoker
        // passed as a reference to a component base is still recognised when its real class also
        // derives from IFeedbackObject.
        if constexpr (std::is_polymorphic_v<T>)
            return dynamic_cast<IFeedbackObject*>(&invoker);
        else
            return nullptr;
    }
    bool IsAllowed(IFeedbackObject* invoker, int id);
    // At most one of preset and shake is expected; if both were given, preset would win.
    void FeedbackImpl(IFeedbackObject* invoker, HapticTypes type,
                      const camera::CameraShakes* preset, const camera::ShakeModel* shake,
                      bool scaledTime, int id);

    bool isHapticEnabled_ = true;
    platform::di::Container* diContainer_ = nullptr;
    IFeedbackFilter* feedbackFilter_ = nullptr;
};

}  // namespace corvane::feedback
