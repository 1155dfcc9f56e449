/*
 * Toggles a single element of a screen by activating its object, running its animator and
 * deactivating the object after a hide. The promise it returns governs when the screen moves on,
 * which can be at the end of the animation or after a fixed block time, plus an optional delay.
 * Registration ties the element to its nearest ancestor screen, and both OnDestroy and the
 * destructor undo it. The free functions at the end wrap Toggle for elements that may be null.
 */
#include "library/screens/screen_element_controller.h"

#include "library/screens/animators/abstract_screen_element_animator.h"
#include "library/screens/screen_controller.h"
#include "library/screens/screen_waits.h"
#include "platform/core/fields.h"
#include "platform/core/log.h"

namespace corvane::screens {

using platform::Promise;

// The assigned animator wins while it is alive; otherwise the one found on the object is used.
AbstractScreenElementAnimator* ScreenElementController::Animator() const {
    if (screenElementAnimator && !screenElementAnimator->IsDestroyed())
        return screenElementAnimator;
    return gameObject().GetComponent<AbstractScreenElementAnimator>();
}

Promise<> ScreenElementController::Toggle(bool toggle, bool instantly, float playbackSpeed) {
    platform::GameObject& go = gameObject();
    // The object's active flag is the state compared here, and it stays set until a hide animation
    // has ended.
    if (go.ActiveSelf() == toggle) return Promise<>::Resolved();
    // An inactive or disabled element is switched off even when asked to show, and takes no time
    // in the sequence.
    if (!isActive_ || !Enabled()) {
        go.SetActive(false);
        return Promise<>::Resolved();
    }

    go.SetActive(true);
    isAnimating_ = true;

    platform::Ref<ScreenElementController> self(this);
    // Kept in its own variable because both the animation and the block time below start from it.
    Promise<> pre = OnPreToggle(toggle, instantly);
    Promise<> animation =
        pre.Then([self, toggle, instantly, playbackSpeed] {
               if (!self) return Promise<>();
               AbstractScreenElementAnimator* animator = self->Animator();
               if (!animator)
                   return Promise<>::Rejected("Animator is null on " + self->gameObject().Name());
               return animator->Toggle(toggle, instantly, playbackSpeed);
           })
            .Then([self, toggle] {
                if (!self) return;
                self->isAnimating_ = false;
                // Deactivated after the animator has finished, since the element would vanish at
                // once otherwise.
                if (!toggle) self->gameObject().SetActive(false);
            });

    Promise<> handed = animation;
    // Nobody waits on the animation in this case, so its rejection is swallowed here and does not
    // reach the caller.
    if (!blocksCompletely && !instantly) {
        // The caller moves on after the block time; the animation finishes by itself.
        animation.Catch([](const std::exception_ptr&) {}).Done();
        // A block of 0.3 s at speed 2 lasts 0.15 s; a speed of zero or less counts as 1, which
        // avoids dividing by it.
        float block = blockDuration / (playbackSpeed > 0 ? playbackSpeed : 1.0f);
        bool scaled = scaledTime;
        // Chained to the pre-toggle step, so the block time runs alongside the animation rather
        // than after it.
        handed = pre.Then([block, scaled] { return WaitSeconds(block, scaled); });
    }
    if (hasDelay && !instantly) {
        // The delay follows the animation or block time, so it holds back the next element, not
        // this one. Playback speed does not shorten it: a 0.3 s block at speed 2 with a 0.5 s
        // delay hands over after 0.65 s.
        float delay = toggle ? delayShow : delayHide;
        if (delay > 0) {
            bool scaled = scaledTime;
            handed = handed.Then([delay, scaled] { return WaitSeconds(delay, scaled); });
        }
    }
    return handed
        .Then([self, toggle, instantly] {
            if (!self) return Promise<>();
            return self->OnPostToggle(toggle, instantly);
        })
        .Catch([self](const std::exception_ptr& error) -> void {
            std::string name = self ? self->gameObject().Name() : std::string("?");
            platform::Log::Error("ScreenElementController", "Error in " + name + ":");
            platform::Log::Error("ScreenElementController", platform::ErrorMessage(error));
            // Rethrown so the returned promise stays rejected and the screen's chain stops with
            // the same error.
            std::rethrow_exception(error);
        });
}

void ScreenElementController::ToggleRegistration(bool doRegister) {
    // Starts at the parent and stops at the first screen found; without one, nothing is
    // registered.
    for (platform::Transform* t = transform().Parent(); t; t = t->Parent()) {
        if (auto* screen = t->gameObject().GetComponent<ScreenController>()) {
            screen->Register(this, doRegister);
            return;
        }
    }
}

void ScreenElementController::Reset() {
    animationDuration = 0.3f;
    blockDuration = 0.3f;
    animatorType = AnimatorType::Find("Scale");
    // An animator already present is kept, even if its type differs from the one just set.
    if (!Animator()) screenElementAnimator = animatorType.AddTo(gameObject());
    ToggleRegistration(true);
}

void ScreenElementController::OnDestroy() {
    ToggleRegistration(false);
}

ScreenElementController::~ScreenElementController() {
    // An element that never woke (its screen was never shown) gets no OnDestroy; its screen must
    // not keep pointing at it.
    if (ScreenController* screen = registeredWith_.Get()) screen->Register(this, false);
}

Promise<> ScreenElementController::OnPreToggle(bool, bool) {
    return Promise<>::Resolved();
}
Promise<> ScreenElementController::OnPostToggle(bool, bool) {
    return Promise<>::Resolved();
}

Promise<> ShowElement(ScreenElementController* element, bool instantly) {
    if (!element) return Promise<>::Resolved();
    // Without this, Toggle would switch an inactive element off instead of showing it.
    element->SetIsActive(true);
    return element->Toggle(true, instantly, 1);
}

Promise<> HideElement(ScreenElementController* element, bool instantly) {
    return element ? element->Toggle(false, instantly, 1) : Promise<>::Resolved();
}

void ScreenElementController::Describe(platform::Fields<ScreenElementController> f) {
    // Made in code an element takes no time; authored ones animate for 0.3 s unless told.
    f.Field("animationDuration", &ScreenElementController::animationDuration, 0.3f);
    f.Field("blocksCompletely", &ScreenElementController::blocksCompletely);
    f.Field("blockDuration", &ScreenElementController::blockDuration);
    f.Field("scaledTime", &ScreenElementController::scaledTime);
    f.Field("hasDelay", &ScreenElementController::hasDelay);
    f.Field("delayShow", &ScreenElementController::delayShow);
    f.Field("delayHide", &ScreenElementController::delayHide);
    f.Field("enableInteractions", &ScreenElementController::enableInteractions);
    f.Property("isActive", &ScreenElementController::IsActive,
               &ScreenElementController::SetIsActive);
    f.Custom("animator", "an animator's type name",
             [](ScreenElementController& e, const platform::FieldReader& r) {
                 std::string animator = r.String("animator", "");
                 // With no name given, the animator type keeps its present value.
                 if (animator.empty()) return;
                 e.animatorType = AnimatorType::Find(animator);
                 // An empty assembly name is taken to mean that the lookup found no such type.
                 if (e.animatorType.assemblyName.empty())
                     r.Fail("unknown animator \"" + animator + "\"");
             })
        .Shown("none")
        .Note("the animator added when the element has none");
}

}  // namespace corvane::screens
