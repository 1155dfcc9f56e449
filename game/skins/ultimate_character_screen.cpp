/*
 * Presents one ultimate skin as a dark silhouette and offers it for a rewarded video, then lets
 * the player wear it or keep the current one. Opening runs through OnPreToggle, which resets the
 * state and loads the skin, and OnPostToggle, whose promise stays pending until a button leads to
 * Close. The button handlers only set flags. The manager is told the outcome in ApplyResults, when
 * the screen is toggled off. A separate sound controller holds the background loop and fades it
 * out.
 */
#include "game/skins/ultimate_character_screen.h"

#include "game/sound/sound_controller.h"
#include "game/ui/confetti_view.h"
#include "library/curves/timer.h"
#include "library/screens/screen_element_controller.h"
#include "library/screens/screen_waits.h"
#include "platform/audio/sound_bank.h"
#include "platform/core/fields.h"
#include "platform/core/log.h"
#include "platform/di/container.h"
#include "platform/localization/localization.h"
#include "platform/sdk/publisher_sdk.h"
#include "platform/tween/tween_engine.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace stumbrix {

using corvane::screens::HideElement;
using corvane::screens::ScreenElementController;
using corvane::screens::ShowElement;
using platform::Promise;

namespace {

// A missing element counts as not animating, so the wait in Close cannot hang on a button the
// layout leaves out.
bool Animating(const ScreenElementController* e) {
    return e && e->IsAnimating();
}

}  // namespace

// ---- Sound ----

void UltimateScreenSoundController::PlayUnlockedSound() {
    SoundController::TryPlay("UICharacterUnlocked");
}

void UltimateScreenSoundController::StartBackgroundSound() {
    // At most one instance is held, so a second call while one is held changes nothing.
    if (backgroundSound) return;
    EndFade(true);
    auto& bank = world().GetSystem<platform::SoundBank>();
    backgroundSound = bank.Grab(kBackgroundSound);
    if (backgroundSound) backgroundSound->Play();
}

void UltimateScreenSoundController::EndFade(bool complete) {
    if (!volumeFadeTween) return;
    // The member is emptied before the kill because the completion callback set in Stop resets the
    // same member. The local pointer keeps the tween alive until Kill returns.
    platform::TweenPtr fade = std::move(volumeFadeTween);
    volumeFadeTween.reset();
    fade->Kill(complete);
}

// Ends any running fade without completing it, then gives the sound back to the bank, either at
// once or after the volume has gone down to 0 over half a second. Until that fade completes,
// backgroundSound stays set.
void UltimateScreenSoundController::Stop(bool instantly) {
    EndFade(false);
    if (!backgroundSound) return;
    platform::SoundInstance* sound = backgroundSound;
    platform::Ref<UltimateScreenSoundController> self(this);
    auto release = [self, sound] {
        // If the controller is gone, OnDestroy has already released the sound, and a second
        // release must not follow.
        if (!self) return;
        self->world().GetSystem<platform::SoundBank>().Release(sound);
        // Clears the member only if it still refers to the sound being released, so a different
        // one held by then is not lost.
        if (self->backgroundSound == sound) self->backgroundSound = nullptr;
    };
    if (instantly) {
        release();
        return;
    }
    volumeFadeTween = world()
                          .GetSystem<platform::TweenEngine>()
                          .To<float>([sound] { return sound->Volume(); },
                                     [sound](float v) { sound->SetVolume(v); }, 0.0f, 0.5f)
                          ->SetTarget(this)
                          ->OnComplete([self, release] {
                              if (self) self->volumeFadeTween.reset();
                              release();
                          });
}

// The fade has to end before the release, since its getter and setter use the raw sound pointer.
void UltimateScreenSoundController::OnDestroy() {
    // The bank outlives the screen; a held loop would play on.
    EndFade(false);
    if (backgroundSound) world().GetSystem<platform::SoundBank>().Release(backgroundSound);
    backgroundSound = nullptr;
}

// ---- Screen ----

void UltimateCharacterScreenController::Inject(platform::di::Container& container) {
    ScreenController::Inject(container);
    container_ = &container;
    // Remembered here because Reveal shrinks the subtitle to zero, and the next opening restores
    // this scale.
    if (subtitleText) subtitleTextDefaultScale = subtitleText->transform().LocalScale();
    // The timer is optional. Without it the decline button is shown together with the buy button.
    showLoseItTimer = container.TryResolve<corvane::curves::Timer>();
}

void UltimateCharacterScreenController::Start() {
    ScreenController::Start();
    auto wire = [this](platform::Button* b, void (UltimateCharacterScreenController::*fn)()) {
        if (b) b->onClick.AddListener([this, fn] { (this->*fn)(); });
    };
    wire(buyButton, &UltimateCharacterScreenController::OnBuy);
    wire(rejectRvButton, &UltimateCharacterScreenController::OnLoseIt);
    wire(activateButton, &UltimateCharacterScreenController::OnActivate);
    wire(rejectActivationButton, &UltimateCharacterScreenController::OnKeepCurrent);
    if (showLoseItTimer) showLoseItTimer->SetDuration(1.0f);
}

// Needs container_, so it may only be called after Inject.
IUltimateSkinManager& UltimateCharacterScreenController::Manager() const {
    return container_->Resolve<IUltimateSkinManager>();
}

UltimateScreenSoundController* UltimateCharacterScreenController::Sound() const {
    return container_ ? container_->TryResolve<UltimateScreenSoundController>() : nullptr;
}

// A skin set in SkinModel is shown as it is; otherwise the manager picks the next unlockable one.
// ApplyResults makes the same distinction when it reports the outcome.
Promise<SkinRecord> UltimateCharacterScreenController::SkinToPresent() {
    if (SkinModel) return Promise<SkinRecord>::Resolved(SkinModel);
    return Manager().GetNextUnlockableSkin();
}

Promise<> UltimateCharacterScreenController::OnPreToggle(bool toggle, bool instantly) {
    if (!toggle) return ScreenController::OnPreToggle(toggle, instantly);
    // The buttons come in one by one after the screen, the name only with the reveal.
    for (auto* e : {buyScreenElement, loseScreenElement, activateScreenElement,
                    rejectActivationScreenElement, titleScreenElementController})
        if (e) {
            e->Toggle(false, true, 1).Done();
            e->SetIsActive(false);
        }
    // The flags of the previous showing would otherwise carry over into this one's results.
    wasRvUsed_ = rejectSkin = unlockedSkin = activateSkin = closing_ = false;
    if (titleText) {
        auto text =
            world().GetSystem<platform::Localization>().Get("UltimateCharacterScreen/NewCharacter");
        titleText->SetText(text.value_or(""));
        titleText->gameObject().SetActive(false);
    }
    if (subtitleText) {
        // A shrink still running from an earlier reveal would overwrite the scale restored on the
        // next line.
        world().GetSystem<platform::TweenEngine>().KillTarget(&subtitleText->transform());
        subtitleText->transform().SetLocalScale(subtitleTextDefaultScale);
    }
    platform::Ref<UltimateCharacterScreenController> self(this);
    // The Catch stands before the last Then, so a failed lookup is logged and the screen still
    // opens. No skin is recorded in that case.
    return SkinToPresent()
        .Then([self](const SkinRecord& skin) {
            if (!self) return;
            self->currentSkinModel = skin;
            // Dark until the video reveals it.
            if (self->fillImage) {
                self->fillImage->SetSprite(skin ? skin->fillSprite : nullptr);
                self->fillImage->SetColor({0.05f, 0.04f, 0.12f, 1});
            }
            if (self->outlineImage)
                self->outlineImage->SetSprite(skin ? skin->outlineSprite : nullptr);
        })
        .Catch([self](const std::exception_ptr& e) {
            if (self)
                platform::Log::Error(*self.Get(),
                                     "no ultimate skin to show: " + platform::ErrorMessage(e));
        })
        .Then([self, toggle, instantly] {
            if (!self) return Promise<>::Resolved();
            SoundController::TryPlay("UICharacterUnlocked");
            if (auto* sound = self->Sound()) sound->StartBackgroundSound();
            return self->ScreenController::OnPreToggle(toggle, instantly);
        });
}

Promise<> UltimateCharacterScreenController::OnPostToggle(bool toggle, bool instantly) {
    if (!toggle) {
        // Must run before the two resets below, as it reads both records.
        ApplyResults();
        currentSkinModel.reset();
        SkinModel.reset();
        return ScreenController::OnPostToggle(toggle, instantly);
    }
    platform::Ref<UltimateCharacterScreenController> self(this);
    // A fresh promise for each showing, resolved by Close. The base class's post-toggle step is
    // chained to it and so waits for the player's choice.
    promise = Promise<>();
    Promise<> choice = promise->Then([self, instantly] {
        if (!self) return Promise<>::Resolved();
        return self->ScreenController::OnPostToggle(true, instantly);
    });
    for (auto* e : {buyScreenElement, loseScreenElement, activateScreenElement,
                    rejectActivationScreenElement})
        if (e) e->SetIsActive(true);
    if (goldConfetti) goldConfetti->Play();
    corvane::screens::WaitSeconds(0.6f, true, this)
        .Then([self] {
            // The player may have acted during the wait, and the offer must not appear on a
            // closing screen or after the skin is won.
            if (!self || self->closing_ || self->unlockedSkin) return;
            ShowElement(self->buyScreenElement, false).Done();
            // Reported as the button comes up, not before a player could see it.
            platform::PublisherSdk::Of(self->world())
                .TrackRewardedVideoButtonShown("UltimateSkin_RV");
            platform::Log::Info(*self.Get(), "UltimateSkin_RV");
            if (!self->showLoseItTimer) {
                ShowElement(self->loseScreenElement, false).Done();
                return;
            }
            // Start set one second, so the decline button follows about 1.6 seconds after this
            // method began: 0.6 for the wait above, then 1.0 here.
            self->showLoseItTimer->Reset();
            self->showLoseItTimer->Play()
                .Then([self] {
                    if (self && !self->closing_) ShowElement(self->loseScreenElement, false).Done();
                })
                .Done();
        })
        .Done();
    return choice;
}

void UltimateCharacterScreenController::OnBuy() {
    if (!IsChoicePending() || closing_) return;
    // Keeps the decline button's countdown from running on behind the video.
    if (showLoseItTimer) showLoseItTimer->Stop();
    ToggleInteractable(false);
    if (auto* sound = Sound()) sound->Stop(true);
    platform::Ref<UltimateCharacterScreenController> self(this);
    // Having no video is turned into a rejection, so it takes the same path as a cancelled one.
    Promise<> video = Manager().CanPlayRv() ? Manager().PlayRv()
                                            : Promise<>::Rejected("No rewarded video available");
    video
        .Then([self] {
            if (!self) return Promise<>::Resolved();
            // Recorded before the reveal plays, so the skin counts as won whichever of the two
            // following buttons is pressed.
            self->wasRvUsed_ = self->unlockedSkin = true;
            HideElement(self->buyScreenElement, true).Done();
            HideElement(self->loseScreenElement, true).Done();
            ShowElement(self->activateScreenElement, true).Done();
            ShowElement(self->rejectActivationScreenElement, true).Done();
            return corvane::screens::WaitSeconds(0.5f, true, self.Get()).Then([self] {
                if (self) self->Reveal();
            });
        })
        .Catch([self](const std::exception_ptr& e) {
            if (!self) return;
            // Provisional: if a retry succeeds, unlockedSkin is set too, and ApplyResults checks
            // that first.
            self->rejectSkin = true;
            platform::Log::Warning(*self.Get(), "RV cancelled\n" + platform::ErrorMessage(e));
            // With no video left to retry, the screen closes and the offer counts as declined.
            if (!self->Manager().CanPlayRv()) {
                self->Close();
                return;
            }
            // Another try, or a way out even if the video was asked for in the first second.
            if (self->loseScreenElement &&
                !self->loseScreenElement->gameObject().ActiveInHierarchy())
                ShowElement(self->loseScreenElement, true).Done();
            self->ToggleInteractable(true);
        })
        .Done();
}

void UltimateCharacterScreenController::Reveal() {
    SoundController::TryPlay("UICharacterUnlocked");
    auto& tweens = world().GetSystem<platform::TweenEngine>();
    if (subtitleText) tweens.Scale(subtitleText->transform(), 0.0f, 0.2f);
    if (fillImage) {
        platform::Image* fill = fillImage;
        // Going from the dark tint to white lets the sprite's own colours show.
        tweens
            .ToColor([fill] { return fill->GetColor(); },
                     [fill](platform::Color c) { fill->SetColor(c); }, platform::Color::White(),
                     0.35f)
            ->SetTarget(fill);
    }
    if (titleText) {
        titleText->SetText(currentSkinModel ? currentSkinModel->Title() : std::string());
        titleText->gameObject().SetActive(true);
    }
    HideElement(titleScreenElementController, true).Done();
    ShowElement(titleScreenElementController, false).Done();
    if (confetti) confetti->Play();
    // Input has been off since OnBuy and returns only now that the skin is visible.
    ToggleInteractable(true);
}

void UltimateCharacterScreenController::OnLoseIt() {
    if (!IsChoicePending() || closing_) return;
    rejectSkin = true;
    Close();
}

void UltimateCharacterScreenController::OnActivate() {
    if (!IsChoicePending() || closing_) return;
    ToggleInteractable(false);
    // Only noted here; the skin is put on when ApplyResults passes the flag to the manager.
    activateSkin = true;
    Close();
}

// Sets no flag: after a video the skin is still unlocked, just not worn.
void UltimateCharacterScreenController::OnKeepCurrent() {
    if (!IsChoicePending() || closing_) return;
    Close();
}

void UltimateCharacterScreenController::Close() {
    if (closing_) return;
    // Set before the wait, so further taps and the delayed button shows are ignored meanwhile. The
    // next opening clears it.
    closing_ = true;
    platform::Ref<UltimateCharacterScreenController> self(this);
    // Lets the buy and decline buttons finish moving before the sound fades and the pending choice
    // is resolved.
    corvane::screens::WaitUntil(
        [self] {
            return !self ||
                   (!Animating(self->buyScreenElement) && !Animating(self->loseScreenElement));
        },
        this)
        .Then([self] {
            if (!self) return;
            if (auto* sound = self->Sound()) sound->Stop(false);
            if (self->promise && self->promise->IsPending()) self->promise->Resolve();
        })
        .Done();
}

void UltimateCharacterScreenController::ApplyResults() {
    if (!container_ || !currentSkinModel) return;
    // Fired for every outcome, a decline included, and before the manager changes anything.
    container_->Signals().TryFire(
        SkinPresentedSignal{activateSkin, unlockedSkin, currentSkinModel});
    IUltimateSkinManager& manager = Manager();
    // An unlock outranks a decline. For example, a cancelled video, a successful retry and then
    // keeping the current skin leave unlockedSkin and rejectSkin true and activateSkin false, so
    // the skin is unlocked without being worn. Declining a skin that was set through SkinModel
    // reports nothing to the manager.
    if (unlockedSkin) {
        if (!SkinModel)
            manager.UnlockNextSkin(false, activateSkin).Done();
        else
            manager.UnlockSkin(SkinModel, true, activateSkin);
    } else if (rejectSkin && !SkinModel) {
        manager.RejectNextSkin().Done();
    }
}

void UltimateTitleScreenElementAnimator::Describe(
    platform::Fields<UltimateTitleScreenElementAnimator> f) {
    // The base animator's fields are described first, then the one added here.
    ScaleScreenElementAnimator::Describe(f);
    f.Field("hideDuration", &UltimateTitleScreenElementAnimator::hideDuration);
}

}  // namespace stumbrix
