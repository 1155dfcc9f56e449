/*
 * Runs a screen's show and hide as one promise chain: pre-toggle handlers, the elements one after
 * another, then post-toggle handlers. Toggle owns the state flags and the input blocker, while
 * Show and Hide build the element sequence from the registered list. That list comes from the
 * hierarchy at injection unless it was filled before, and elements add or remove themselves
 * through Register. Steps that run later hold a Ref to the screen and test it, because the screen
 * can be destroyed while the chain is waiting.
 */
#include "library/screens/screen_controller.h"

#include <algorithm>
#include <functional>

#include "library/screens/screen_element_controller.h"
#include "library/screens/screen_waits.h"
#include "platform/core/fields.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"

namespace corvane::screens {

using platform::Promise;

Promise<> ScreenController::Toggle(bool toggle, bool instantly, float playbackSpeed) {
    // This test comes before the animating one, so repeating the direction already under way
    // resolves at once, while the opposite direction is rejected.
    if (!isActive_ || toggle == showing_) return Promise<>::Resolved();
    if (IsAnimating())
        return Promise<>::Rejected("Screen " + gameObject().Name() + " is still animating.");

    // Both flags are set before the handlers run, so a handler that calls Toggle again meets the
    // checks above instead of starting a second chain.
    showing_ = toggle;
    animating_ = true;
    ToggleInteractable(false);

    platform::Ref<ScreenController> self(this);
    auto alive = [self] { return static_cast<bool>(self); };
    Promise<> done;
    OnPreToggle(toggle, instantly)
        .Then([this, self, toggle, instantly, playbackSpeed] {
            if (!self) return Promise<>();  // died: leave the chain pending
            // The object must be active for its elements to animate; Hide switches it off again as
            // its last step.
            gameObject().SetActive(true);
            return toggle ? Show(instantly, playbackSpeed) : Hide(instantly, playbackSpeed);
        })
        .Then([this, self] {
            if (!self) return;
            // Cleared before the post-toggle step, so a handler there can already start the
            // opposite toggle.
            animating_ = false;
            ToggleInteractable(true);
        })
        .Then([this, self, toggle, instantly] {
            if (!self) return Promise<>();
            return OnPostToggle(toggle, instantly);
        })
        .Then([done]() mutable { done.Resolve(); })
        .Catch([this, self, done, alive](const std::exception_ptr& error) mutable {
            // The screen stays marked as animating with its blocker up, so later toggles are
            // refused.
            std::string name = alive() ? gameObject().Name() : std::string("?");
            platform::Log::Error(*this,
                                 fmt::format("{0} {1}", name, platform::ErrorMessage(error)));
            // Callers waiting on the promise continue after a failure too; the error itself goes
            // to the log.
            if (done.IsPending()) done.Resolve();
        })
        .Done();
    return done;
}

Promise<> ScreenController::Show(bool instantly, float playbackSpeed) {
    // Works on a copy, since toggling elements can lead to registrations that change the member
    // list.
    std::vector<ScreenElementController*> elements = screenElementControllers;
    // Puts the elements in their hidden state first, so that each can appear in its turn. Those
    // already inactive resolve without doing anything.
    for (ScreenElementController* element : elements)
        if (element) element->Toggle(false, true, playbackSpeed).Done();

    platform::Ref<ScreenController> self(this);
    Promise<> chain = Promise<>::Resolved();
    for (ScreenElementController* element : elements) {
        if (!element) continue;
        platform::Ref<ScreenElementController> ref(element);
        chain = chain.Then([this, self, ref, instantly, playbackSpeed] {
            // An element destroyed before its turn is skipped and the sequence goes on.
            if (!self || !ref) return Promise<>::Resolved();
            // Lifts the blocker as this element starts to appear, so the player can act before the
            // remaining elements are in place.
            if (ref->EnableInteractions()) ToggleInteractable(true);
            return ref->Toggle(true, instantly, playbackSpeed);
        });
    }
    return chain;
}

Promise<> ScreenController::Hide(bool instantly, float playbackSpeed) {
    std::vector<ScreenElementController*> elements = screenElementControllers;
    // Elements shown as A, B, C leave as C, B, A. The copy is reversed, so the registered order is
    // kept for the next Show.
    if (hideInReverseOrder) std::reverse(elements.begin(), elements.end());
    std::vector<platform::Ref<ScreenElementController>> refs(elements.begin(), elements.end());

    platform::Ref<ScreenController> self(this);
    Promise<> chain = Promise<>::Resolved();
    for (auto& ref : refs) {
        chain = chain.Then([ref, instantly, playbackSpeed] {
            if (!ref) return Promise<>::Resolved();
            return ref->Toggle(false, instantly, playbackSpeed);
        });
    }
    return chain
        .Then([this, self, refs] {
            if (!self) return Promise<>();
            // An element that does not block hands over before its animation ends. Waiting for the
            // stragglers keeps the screen object active until they are done; destroyed elements
            // count as finished.
            return WaitUntil(
                [refs] {
                    return std::none_of(refs.begin(), refs.end(),
                                        [](auto& r) { return r && r->IsAnimating(); });
                },
                this);
        })
        .Then([this, self] {
            if (self) gameObject().SetActive(false);
        });
}

bool ScreenController::IsInteractable() const {
    return blocker_ == nullptr || !blocker_->ActiveSelf();
}

void ScreenController::ToggleInteractable(bool toggle) {
    if (!blockInputWhileAnimating) return;
    // Drops a pointer to a destroyed blocker so that a new one is built below.
    if (blocker_ && blocker_->IsDestroyed()) blocker_ = nullptr;
    if (!blocker_) {
        blocker_ = world().CreateObject("Blocker", &transform());
        blocker_->SetLayer(gameObject().Layer());
        platform::RectTransform& rect = platform::RectOf(*blocker_);
        rect.SetAnchors({0, 0}, {1, 1});
        rect.SetPivot({0.5f, 0.5f});
        rect.Stretch();
        auto* image = blocker_->AddComponent<platform::Image>();
        // Fully transparent, yet still a raycast target, so it catches input without being seen.
        image->color = platform::Color{0, 0, 0, 0};
        image->raycastTarget = true;
    }
    // Moved to the end each time, so it also covers siblings added since the last call.
    blocker_->transform().SetAsLastSibling();
    blocker_->SetActive(!toggle);
}

// Adding twice keeps one entry, and removing an element that is not listed does nothing. The back
// reference lets the element's destructor leave the list without searching the hierarchy.
void ScreenController::Register(ScreenElementController* element, bool doRegister) {
    auto it = std::find(screenElementControllers.begin(), screenElementControllers.end(), element);
    if (doRegister) {
        if (it == screenElementControllers.end()) screenElementControllers.push_back(element);
        if (element) element->registeredWith_ = platform::Ref<ScreenController>(this);
    } else if (it != screenElementControllers.end()) {
        screenElementControllers.erase(it);
    }
}

void ScreenController::CollectElements() {
    screenElementControllers.clear();
    // Depth first, parent before children. Skipping an inactive object or a nested screen skips
    // everything below it as well.
    std::function<void(platform::Transform&)> visit = [&](platform::Transform& t) {
        for (platform::Transform* child : t.Children()) {
            platform::GameObject& go = child->gameObject();
            if (!go.ActiveSelf()) continue;
            if (go.GetComponent<ScreenController>()) continue;  // a nested screen owns its own
            if (auto* element = go.GetComponent<ScreenElementController>()) Register(element, true);
            visit(*child);
        }
    };
    visit(transform());
}

void ScreenController::Initialize() {
    // Active in the scene at wiring time: a screen authored as shown.
    showing_ = gameObject().ActiveSelf();
    initialized_ = true;
}

void ScreenController::Inject(platform::di::Container&) {
    // Scene documents carry no element list: the elements below the screen, in hierarchy order,
    // are its authored list.
    if (screenElementControllers.empty()) CollectElements();
    Initialize();
}

std::function<bool()> ScreenController::WaitForCompletion() const {
    platform::Ref<const ScreenController> self(this);
    // Turns false when the screen is destroyed, so a waiting routine is not held forever.
    return [self] { return self && self->IsAnimating(); };
}

int ScreenController::AddPreToggle(ToggleDelegate handler) {
    // One counter serves both handler lists, so an id is unique across them: the first handler
    // added gets 1, the next 2, whichever list it joins.
    preToggle_.emplace_back(nextHandler_, std::move(handler));
    return nextHandler_++;
}
void ScreenController::RemovePreToggle(int id) {
    std::erase_if(preToggle_, [id](auto& p) { return p.first == id; });
}
int ScreenController::AddPostToggle(ToggleDelegate handler) {
    postToggle_.emplace_back(nextHandler_, std::move(handler));
    return nextHandler_++;
}
void ScreenController::RemovePostToggle(int id) {
    std::erase_if(postToggle_, [id](auto& p) { return p.first == id; });
}

Promise<> ScreenController::OnPreToggle(bool toggle, bool instantly) {
    // Iterates over a copy, so a handler may add or remove handlers while running; such changes
    // count from the next toggle.
    auto handlers = preToggle_;
    for (auto& [id, handler] : handlers) handler(toggle, instantly);
    return Promise<>::Resolved();
}

Promise<> ScreenController::OnPostToggle(bool toggle, bool instantly) {
    auto handlers = postToggle_;
    for (auto& [id, handler] : handlers) handler(toggle, instantly);
    return Promise<>::Resolved();
}

Promise<> HidableScreenController::TryHide() {
    if (!IsShowing()) return Promise<>::Resolved();
    ++hideSemaphore_;
    if (isHidden_) return Promise<>::Resolved();
    isHidden_ = true;
    return Toggle(false, true, 1);
}

Promise<> HidableScreenController::TryUnhide() {
    // An unhide with no counted hide does nothing, which keeps the count from going below zero.
    if (hideSemaphore_ <= 0) return Promise<>::Resolved();
    if (--hideSemaphore_ > 0) return Promise<>::Resolved();
    platform::Ref<HidableScreenController> self(this);
    // The hidden mark is cleared after the show has completed, not when it starts.
    return Toggle(true, true, 1).Then([self] {
        if (self) self->isHidden_ = false;
    });
}

void ScreenController::Describe(platform::Fields<ScreenController> f) {
    f.Field("hideInReverseOrder", &ScreenController::hideInReverseOrder);
    f.Field("blockInputWhileAnimating", &ScreenController::blockInputWhileAnimating);
    f.Property("isActive", &ScreenController::IsActive, &ScreenController::SetIsActive);
}

}  // namespace corvane::screens
