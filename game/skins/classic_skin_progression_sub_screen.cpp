/*
 * Shows how far the next skin is unlocked and, once progress is full, offers it to the player.
 * SetToCurrent stores the progress to count from, OnPreToggle loads the skin and hides the
 * buttons, and OnPostToggle counts up to the present progress and shows the buttons that fit. The
 * promise it returns stays pending until a button calls Resolve. The buttons record the choice in
 * three flags, which ApplyResults turns into a signal and a skin manager call when the screen is
 * hidden.
 */
#include "game/skins/classic_skin_progression_sub_screen.h"

#include <cfenv>
#include <cmath>
#include <vector>

#include "game/currency/currency_controller.h"
#include "game/monetisation/notification_manager.h"
#include "game/monetisation/pellow_mixel_mediator.h"
#include "game/sound/sound_controller.h"
#include "library/curves/timer.h"
#include "library/levelmanagement/abstract_level_management_controller.h"
#include "library/screens/screen_element_controller.h"
#include "library/screens/screen_waits.h"
#include "platform/core/log.h"
#include "platform/di/container.h"
#include "platform/localization/localization.h"
#include "platform/render/particle_system.h"
#include "platform/tween/tween_engine.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace stumbrix {

using corvane::screens::HideElement;
using corvane::screens::ScreenElementController;
using corvane::screens::ShowElement;
using platform::Promise;

namespace {}  // namespace

void ClassicSkinProgressionSubScreenController::Inject(platform::di::Container& container) {
    ScreenController::Inject(container);
    container_ = &container;
    // The timer is optional, so its uses test for null; without it the lose button appears with no
    // delay.
    loseItTimer_ = container.TryResolve<corvane::curves::Timer>();
}

// Looked up in the container at each call, so Inject must have run first. Unlike the timer, the
// manager is required.
IClassicSkinManager& ClassicSkinProgressionSubScreenController::SkinManager() const {
    return container_->Resolve<IClassicSkinManager>();
}

// A missing key is logged and gives an empty string, so the screen still opens without that text.
std::string ClassicSkinProgressionSubScreenController::Text(const std::string& key) const {
    auto text = world().GetSystem<platform::Localization>().Get(key);
    if (!text) platform::Log::Error(*this, "Missing text for key \"" + key + "\".");
    return text.value_or("");
}

std::string ClassicSkinProgressionSubScreenController::PercentText(const std::string& pattern,
                                                                   float progress) {
    // The default rounding mode sends halves to the even neighbour: 12.5 -> 12, 37.5 -> 38.
    std::fesetround(FE_TONEAREST);
    // lrint rounds by the current floating-point mode, which is why the mode is set just before.
    // That mode stays set for the thread after the call.
    long percent = std::lrint(static_cast<double>(progress) * 100.0);
    return platform::Localization::Format(pattern, {std::to_string(percent)});
}

void ClassicSkinProgressionSubScreenController::Start() {
    ScreenController::Start();
    auto wire = [this](platform::Button* b,
                       void (ClassicSkinProgressionSubScreenController::*fn)()) {
        // Buttons that are not assigned are passed over, so a layout may leave some out.
        if (b) b->onClick.AddListener([this, fn] { (this->*fn)(); });
    };
    wire(nextButton, &ClassicSkinProgressionSubScreenController::OnNext);
    wire(buyButton, &ClassicSkinProgressionSubScreenController::OnBuy);
    wire(notNowButton, &ClassicSkinProgressionSubScreenController::OnNotNow);
    wire(buyRvButton, &ClassicSkinProgressionSubScreenController::OnBuyRv);
    wire(loseRvButton, &ClassicSkinProgressionSubScreenController::OnLoseIt);
    // This second is the delay before the lose button joins the video offer in OnPostToggle.
    if (loseItTimer_) loseItTimer_->SetDuration(1.0f);
}

void ClassicSkinProgressionSubScreenController::SetProgress(float progress) {
    if (progressText) progressText->SetText(PercentText(Text("WinScreen/Unlocked"), progress));
    if (fillImage) fillImage->SetFillAmount(progress);
}

// Call this before the progress is raised: OnPostToggle counts from the value stored here to the
// one it reads later. With 0.25 stored and 0.5 read, the text runs from 25 to 50; called too late,
// it has nothing to count.
void ClassicSkinProgressionSubScreenController::SetToCurrent() {
    cachedProgress_ = SkinManager().UnlockProgress();
    SetProgress(cachedProgress_);
}

Promise<> ClassicSkinProgressionSubScreenController::OnPreToggle(bool toggle, bool instantly) {
    platform::Ref<ClassicSkinProgressionSubScreenController> self(this);
    if (!toggle) {
        if (titleText)
            world().GetSystem<platform::TweenEngine>().KillTarget(&titleText->transform(), true);
        // The player has just seen a reward: the moment to ask for reminders.
        auto* notifications = container_->TryResolve<INotificationManager>();
        auto* levels = container_->TryResolve<corvane::AbstractLevelManagementController>();
        if (notifications && levels) notifications->TryRequestAuthorization(levels->LevelIndex());
        return ScreenController::OnPreToggle(toggle, instantly);
    }
    // An earlier showing may have left a skin's own name in the title, so the general heading is
    // put back.
    if (titleText) titleText->SetText(Text("WinScreen/NewCharacter"));
    for (auto* e : {nextScreenElement, buyScreenElement, loseScreenElement, buyRvScreenElement,
                    loseRvScreenElement})
        if (e) {
            e->Toggle(false, true, 1).Done();
            e->SetIsActive(false);
        }
    // ApplyResults does not clear these flags, so without this a choice from the last showing
    // would be applied again on the next hide.
    UnlockAndActivateSkin = UnlockWithoutActivateSkin = RejectSkin = false;
    return SkinManager()
        .GetNextUnlockableSkin()
        .Then([self](const SkinRecord& skin) {
            // The record can arrive after the screen has been destroyed, so the steps in these
            // chains go through a weak reference and test it first.
            if (!self) return;
            // The record may be empty; the sprites are then cleared rather than left over from the
            // previous skin.
            self->CurrentSkinModel = skin;
            if (self->fillImage) self->fillImage->SetSprite(skin ? skin->fillSprite : nullptr);
            if (self->outlineImage)
                self->outlineImage->SetSprite(skin ? skin->outlineSprite : nullptr);
        })
        // Without the archive the sub-screen still shows the progress and lets the player on.
        .Catch([self](const std::exception_ptr& e) {
            if (self)
                platform::Log::Error(*self.Get(),
                                     "no next skin to show: " + platform::ErrorMessage(e));
        })
        .Then([self, toggle, instantly] {
            // Runs after success and after a caught failure alike, so the base class opens the
            // screen once the sprites are settled.
            if (!self) return Promise<>::Resolved();
            return self->ScreenController::OnPreToggle(toggle, instantly);
        });
}

void ClassicSkinProgressionSubScreenController::BounceTitle() {
    if (!titleText) return;
    auto& tweens = world().GetSystem<platform::TweenEngine>();
    platform::Transform& t = titleText->transform();
    // Completing the old tween puts the title back at its resting scale before that scale is read
    // below. Otherwise a second call midway could read 3 instead of 1, start from 30 and leave the
    // title at 3 for good.
    tweens.KillTarget(&t, true);
    platform::Vec3 normal = t.LocalScale();
    t.SetLocalScale(normal * 10.0f);
    tweens.Scale(t, normal, 1.0f)->SetEase(platform::Ease::OutBounce);
}

void ClassicSkinProgressionSubScreenController::Celebrate() {
    if (confetti) confetti->Play();
    SoundController::TryPlay("UICharacterUnlocked");
    BounceTitle();
}

Promise<> ClassicSkinProgressionSubScreenController::OnPostToggle(bool toggle, bool instantly) {
    if (!toggle) {
        // Must come before the reset, because the signal fired inside carries the current skin.
        ApplyResults();
        CurrentSkinModel.reset();
        return ScreenController::OnPostToggle(toggle, instantly);
    }
    platform::Ref<ClassicSkinProgressionSubScreenController> self(this);
    // Keeps the player from choosing before the count has ended and the fitting buttons are known;
    // the last step of the chain below turns input on again.
    ToggleInteractable(false);
    // Each showing gets a fresh promise, since a resolved one cannot wait for another choice. The
    // base class's own post-toggle hangs on it, so that runs after the player has chosen, not when
    // the animation ends.
    promise_ = Promise<>();
    Promise<> choice = promise_->Then([self, instantly] {
        if (!self) return Promise<>::Resolved();
        return self->ScreenController::OnPostToggle(true, instantly);
    });
    const float target = SkinManager().UnlockProgress();
    // Half a second of pause, then half a second of counting, so the buttons come about one second
    // after the screen has opened.
    corvane::screens::WaitSeconds(0.5f, true, this)
        .Then([self, target] {
            if (!self) return Promise<>::Resolved();
            SoundController::TryPlay("UICharacterPreviewFill");
            auto& tweens = self->world().GetSystem<platform::TweenEngine>();
            // Shared because the tween's getter and setter outlive this callback and must see the
            // same value.
            auto shown = std::make_shared<float>(self->cachedProgress_);
            tweens
                .To<float>([shown] { return *shown; },
                           [self, shown](float v) {
                               *shown = v;
                               if (self && self->progressText)
                                   self->progressText->SetText(
                                       PercentText(self->Text("WinScreen/Unlocked"), v));
                           },
                           target, 0.5f)
                ->SetTarget(self.Get());
            // Waits as long as the count takes, then writes the exact target to both the text and
            // the fill.
            return corvane::screens::WaitSeconds(0.5f, true, self.Get()).Then([self, target] {
                if (self) self->SetProgress(target);
            });
        })
        .Then([self, target] {
            if (!self) return;
            if (target >= 1.0f) {
                if (self->confetti) self->confetti->Play();
                SoundController::TryPlay("UICharacterUnlocked");
                // If no skin could be loaded the title becomes empty, and the rest of the flow
                // goes on.
                if (self->titleText)
                    self->titleText->SetText(
                        self->CurrentSkinModel ? self->CurrentSkinModel->Title() : std::string());
                self->BounceTitle();
            }
            // Three outcomes: at 0.75 there is just a next button; at 1 or more the skin is
            // offered either for a video or, when the manager has that switched off, with buy and
            // not now straight away.
            if (target < 1.0f) {
                ShowElement(self->nextScreenElement, false).Done();
            } else if (self->SkinManager().BuyWithRv()) {
                if (self->loseRvScreenElement) self->loseRvScreenElement->SetIsActive(true);
                ShowElement(self->buyRvScreenElement, false).Done();
                if (self->loseItTimer_)
                    self->loseItTimer_->Play()
                        .Then([self] {
                            if (self) ShowElement(self->loseRvScreenElement, false).Done();
                        })
                        .Done();
                else
                    ShowElement(self->loseRvScreenElement, false).Done();
            } else {
                self->ShowBuyOffer(false);
            }
            self->ToggleInteractable(true);
        })
        .Done();
    return choice;
}

void ClassicSkinProgressionSubScreenController::ShowBuyOffer(bool instantly) {
    // Buy and not now both unlock the skin; neither asks for a price, so a player short of coins
    // can take it too (the cost taken never goes below an empty purse).
    for (auto* e : {buyScreenElement, loseScreenElement})
        if (e) e->SetIsActive(true);
    // This offer can also follow a video, when the video buttons are still up, so they are cleared
    // first.
    HideElement(buyRvScreenElement, true).Done();
    HideElement(loseRvScreenElement, true).Done();
    if (instantly) {
        ShowElement(buyScreenElement, true).Done();
        ShowElement(loseScreenElement, true).Done();
        return;
    }
    // The not now button starts to appear after the buy button has finished; the instant form
    // above shows both together.
    ShowElement(buyScreenElement, false)
        .Then([e = loseScreenElement] { return ShowElement(e, false); })
        .Done();
}

void ClassicSkinProgressionSubScreenController::Resolve() {
    // There is no promise before the first showing, and a second press finds it already settled,
    // so both cases do nothing.
    if (promise_ && promise_->IsPending()) promise_->Resolve();
}

void ClassicSkinProgressionSubScreenController::OnNext() {
    Resolve();
}

void ClassicSkinProgressionSubScreenController::OnBuy() {
    // The flag goes first, because Resolve lets the flow move on towards hiding, where
    // ApplyResults reads it.
    UnlockAndActivateSkin = true;
    Resolve();
}

void ClassicSkinProgressionSubScreenController::OnNotNow() {
    UnlockWithoutActivateSkin = true;
    Resolve();
    ToggleInteractable(false);
}

void ClassicSkinProgressionSubScreenController::OnLoseIt() {
    // Nothing is rejected yet; the manager is told when the screen hides.
    RejectSkin = true;
    Resolve();
}

void ClassicSkinProgressionSubScreenController::OnBuyRv() {
    // Stops the lose button's delay while the video is being requested.
    if (loseItTimer_) loseItTimer_->Stop();
    // Starts true and is cleared by the Catch below. It is shared because the chain finishes after
    // this method has returned.
    auto watched = std::make_shared<bool>(true);
    ToggleInteractable(false);
    auto* mediator = container_->TryResolve<PellowMixelMediator>();
    // No mediator counts as a failed video, so both take the same path through the Catch below.
    Promise<> video = mediator ? mediator->ShowRv("Common Outfit RV")
                               : Promise<>::Rejected("No rewarded video available");
    platform::Ref<ClassicSkinProgressionSubScreenController> self(this);
    video
        .Then([self] {
            if (!self) return Promise<>::Resolved();
            return corvane::screens::WaitSeconds(0.5f, true, self.Get()).Then([self] {
                if (self) self->Celebrate();
            });
        })
        .Catch([watched](const std::exception_ptr&) { *watched = false; })
        .Then([self, watched] {
            if (!self) return;
            // A watched video opens the offer but settles nothing: no flag is set and the promise
            // is still pending, so the player goes on to pick buy or not now. After a failed video
            // the offer opens only if the manager no longer asks for one; otherwise the lose
            // button is brought up if its object is inactive, leaving a way out.
            if (*watched || !self->SkinManager().BuyWithRv())
                self->ShowBuyOffer(true);
            else if (self->loseRvScreenElement &&
                     !self->loseRvScreenElement->gameObject().ActiveInHierarchy())
                ShowElement(self->loseRvScreenElement, true).Done();
            // Undoes the lock set before the video, whether it was watched or failed.
            self->ToggleInteractable(true);
        })
        .Done();
}

void ClassicSkinProgressionSubScreenController::ApplyResults() {
    auto* hub = container_ ? &container_->Signals() : nullptr;
    // Leaving with the next button sets no flag, so no signal is sent and the manager changes
    // nothing. Otherwise the signal's first two values are true, true for buy, false, true for not
    // now and false, false for lose it.
    if (hub && (UnlockAndActivateSkin || UnlockWithoutActivateSkin || RejectSkin))
        hub->TryFire(SkinPresentedSignal{UnlockAndActivateSkin,
                                         UnlockAndActivateSkin || UnlockWithoutActivateSkin,
                                         CurrentSkinModel});
    IClassicSkinManager& manager = SkinManager();
    // If more than one flag is set, buying wins over not now, and not now over rejecting, so the
    // manager gets a single request.
    if (UnlockAndActivateSkin)
        manager.UnlockNextSkin(true, true).Done();
    else if (UnlockWithoutActivateSkin)
        manager.UnlockNextSkin(true, false).Done();
    else if (RejectSkin)
        manager.RejectNextSkin().Done();
}

}  // namespace stumbrix
