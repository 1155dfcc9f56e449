/*
 * Fills and sequences the main, gameplay, coin, settings and win screens. OnPreToggle sets a
 * screen's contents before handing on to the base class, OnPostToggle does what follows a show or
 * hide, and the play, retry, home and next actions leave as signals for the game flow. Services
 * come from the container kept by Inject, which therefore has to run before Start and the toggles.
 * The win screen also needs its world progress cached beforehand, and then picks one celebration
 * to play. Delayed steps hold a Ref and check it, since a screen may be destroyed while they wait.
 */
#include "game/ui/screens.h"

#include <fmt/format.h>

#include "game/currency/currency_controller.h"
#include "game/flow/settings.h"
#include "game/flow/signals.h"
#include "game/levels/level_controller.h"
#include "game/monetisation/pellow_mixel_mediator.h"
#include "game/skins/skin_managers.h"
#include "game/skins/ultimate_character_screen.h"
#include "game/sound/sound_controller.h"
#include "game/ui/views.h"
#include "game/world/world_controller.h"
#include "game/world/world_progress_view.h"
#include "library/levelmanagement/abstract_level_management_controller.h"
#include "library/levelmanagement/level_signals.h"
#include "library/persistence/data_model.h"
#include "library/screens/screen_waits.h"
#include "platform/core/fields.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/di/container.h"
#include "platform/localization/localization.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/localized_text.h"
#include "platform/ui/text.h"

namespace stumbrix {

using platform::Promise;

namespace {

// The text for a key; a missing key is logged once and shows the key's last segment, never raw.
std::string Localized(platform::World& world, const std::string& key,
                      std::initializer_list<std::string> args = {}) {
    auto& localization = world.GetSystem<platform::Localization>();
    if (auto text = localization.GetFormatted(key, args)) return *text;
    platform::Log::Error("Localization", "Missing text for key \"" + key + "\".");
    return {};
}

// An unassigned label is skipped, so a screen can be authored without it.
void SetText(platform::Text* text, const std::string& value) {
    if (text) text->SetText(value);
}

}  // namespace

// ---- Main screen ----

void MainScreenController::Inject(platform::di::Container& container) {
    ScreenController::Inject(container);
    container_ = &container;
    // The subscription is made here and not on show, so the label follows balance changes whether
    // or not the screen is up. Without a data model the label is set only by OnPreToggle.
    if (auto* data = container.TryResolve<corvane::DataModel>())
        balanceChange_ = corvane::EventSubscription<int>(*data, data->CurrencyChange,
                                                         [this](int coins) { ShowCoins(coins); });
}

void MainScreenController::ShowCoins(int coins) {
    SetText(currencyText, std::to_string(coins));
    // What the label reads, for a check from outside.
    platform::Log::Info(*this, fmt::format("The counter shows {} coins", coins));
}

void MainScreenController::OnStart() {
    if (settingsButton) settingsButton->onClick.AddListener([this] { OnSettingsClicked(); });
}

void MainScreenController::OnPlayClicked() {
    if (container_) container_->Signals().TryFire<PlaySignal>();
}

// Counts hide requests so that several callers can hide the title independently. Two hides and one
// show leave the count at 1 and the title invisible until the second show. Calls have to pair up:
// a show without a hide takes the count to -1, and the next hide then only reaches 0, which leaves
// the title visible.
void MainScreenController::ShowTitle(bool show) {
    hideTitleSemaphore_ += show ? -1 : 1;
    if (title) {
        if (auto* group = title->GetComponent<platform::CanvasGroup>())
            group->alpha = hideTitleSemaphore_ > 0 ? 0.0f : 1.0f;
    }
}

// The screen is locked on the tap and unlocked in the promise step, just before the settings open.
// Without a settings screen the step still unlocks.
void MainScreenController::OnSettingsClicked() {
    ToggleInteractable(false);
    platform::Ref<MainScreenController> self(this);
    Promise<>::Resolved()
        .Then([self] {
            if (!self) return Promise<>();
            self->ToggleInteractable(true);
            if (!self->settingsScreenController) return Promise<>::Resolved();
            return self->settingsScreenController->Toggle(true, false, 1);
        })
        .Done();
}

Promise<> MainScreenController::OnPreToggle(bool toggle, bool instantly) {
    if (toggle) {
        // The fade overlay is removed instantly, without an animation of its own over the incoming
        // screen.
        if (overlayFadeScreenController) overlayFadeScreenController->Toggle(false, true, 1).Done();
        auto* worlds = container_ ? container_->TryResolve<WorldController>() : nullptr;
        if (worldProgressView) {
            if (auto* view = worldProgressView->GetComponent<WorldProgressView>()) {
                // Icons and labels are refreshed before the bar is set, so the view shows the
                // present world when it appears.
                view->UpdateIconsAndLabels();
                view->SetToCurrent(false);
            }
            // Without a world controller the progress element is switched off, the same as when
            // the controller says not to show it.
            if (auto* element =
                    worldProgressView->GetComponent<corvane::screens::ScreenElementController>())
                element->SetIsActive(worlds && worlds->ShowWorldProgression());
        }
        // The coin count takes part in the show: a main screen without its coins would hide
        // what the player has to spend.
        if (currencyScreenElement) currencyScreenElement->SetIsActive(true);
        // The balance is read afresh on each show, with 0 standing in when there is no currency
        // controller.
        auto* currency = container_ ? container_->TryResolve<ICurrencyController>() : nullptr;
        ShowCoins(currency ? currency->Currency() : 0);
        return ScreenController::OnPreToggle(toggle, instantly);
    }
    if (auto* mediator = container_ ? container_->TryResolve<PellowMixelMediator>() : nullptr)
        mediator->ToggleShowCrossPromo(false);
    platform::Ref<MainScreenController> self(this);
    // The settings close first and this screen's own hide step waits for them, so they are not
    // left open over a screen that has gone.
    Promise<> hideSettings = settingsScreenController
                                 ? settingsScreenController->Toggle(false, false, 1)
                                 : Promise<>::Resolved();
    return hideSettings.Then([self, toggle, instantly] {
        if (!self) return Promise<>();
        return self->ScreenController::OnPreToggle(toggle, instantly);
    });
}

Promise<> MainScreenController::OnPostToggle(bool toggle, bool instantly) {
    // The tile is asked for in the post step of a show, not in OnPreToggle, where the screen's
    // contents are still being set.
    if (toggle)
        if (auto* mediator = container_ ? container_->TryResolve<PellowMixelMediator>() : nullptr)
            mediator->ToggleShowCrossPromo(true);
    return ScreenController::OnPostToggle(toggle, instantly);
}

// ---- Gameplay screen ----

void GameplayScreenController::Inject(platform::di::Container& container) {
    ScreenController::Inject(container);
    container_ = &container;
}

void GameplayScreenController::Start() {
    if (retryButton)
        retryButton->onClick.AddListener(
            [this] { container_->Signals().TryFire<corvane::RetryLevelSignal>(); });
    if (homeButton)
        homeButton->onClick.AddListener([this] { container_->Signals().TryFire<HomeSignal>(); });
    // Tapping the failure card does the same as the retry button: both fire the retry signal, and
    // the card itself is put away by the level start that follows.
    if (failureCardButton)
        failureCardButton->onClick.AddListener(
            [this] { container_->Signals().TryFire<corvane::RetryLevelSignal>(); });
    auto& hub = container_->Signals();
    // The check lets the screen start in a container that does not declare the signal; level
    // starts then go unnoticed here.
    if (hub.IsDeclared<corvane::LevelStartSignal>())
        hub.Subscribe<corvane::LevelStartSignal>(*this, [this] { OnLevelStart(); });
}

void GameplayScreenController::OnLevelStart() {
    HideFailureCard();
    FadeObjectiveWhenRead();
}

// Hides without animation and then deactivates the card. Clearing the active flag also calls off a
// card still in its delay, because ShowFailureCard checks the flag again when its wait ends.
void GameplayScreenController::HideFailureCard() {
    if (!failureCardElement || !failureCardElement->IsActive()) return;
    failureCardElement->Toggle(false, true, 1).Done();
    failureCardElement->SetIsActive(false);
}

void GameplayScreenController::FadeObjectiveWhenRead() {
    // Each call takes a new number, and a wait acts only if its number is still the latest. If
    // call 3 is waiting when call 4 arrives, the end of wait 3 finds 4 and does nothing, so the
    // new text gets its full reading time. The count rises even when the fade is turned off below.
    int shown = ++objectiveShows_;
    if (!objectiveScreenElement || objectiveReadSeconds <= 0) return;
    platform::Ref<GameplayScreenController> self(this);
    corvane::screens::WaitSeconds(objectiveReadSeconds, true, this)
        .Then([self, shown] {
            // A later showing has its own wait.
            if (!self || self->objectiveShows_ != shown || self->Hiding()) return;
            // The objective may have been left out or switched off during the wait, in which case
            // there is nothing to fade.
            if (self->objectiveScreenElement->IsActive())
                self->objectiveScreenElement->Toggle(false, false, 1).Done();
        })
        .Done();
}

void GameplayScreenController::ShowFailureCard() {
    if (!failureCardElement || failureCardElement->IsActive()) return;
    // The card is marked active before its delay and animated in after it. A second call during
    // the delay therefore returns early and cannot start another wait.
    failureCardElement->SetIsActive(true);
    // The fall reads first, then the card.
    platform::Ref<GameplayScreenController> self(this);
    corvane::screens::WaitSeconds(failureCardDelay, true, this)
        .Then([self] {
            if (self && self->failureCardElement->IsActive())
                self->failureCardElement->Toggle(true, false, 1).Done();
        })
        .Done();
}

// True from the moment the card is asked for, including the delay before it is visible.
bool GameplayScreenController::IsFailureCardShown() const {
    return failureCardElement && failureCardElement->IsActive();
}

// Brings the objective up in the middle of a level and restarts its reading time. It is refused
// during a hide, so the text does not come up on a screen that is leaving.
void GameplayScreenController::ShowObjective() {
    if (!objectiveScreenElement || Hiding()) return;
    objectiveScreenElement->SetIsActive(true);
    objectiveScreenElement->Toggle(true, false, 1).Done();
    FadeObjectiveWhenRead();
}

void GameplayScreenController::SetObjectiveText(const std::string& text) {
    SetText(objectiveText, text);
}

// Decides which parts take part before the base class runs, on hides as well as shows. Record mode
// drops both the level label and the buttons. Otherwise the buttons are dropped only for a
// tutorial level, and stay when there is no level controller to ask.
Promise<> GameplayScreenController::OnPreToggle(bool toggle, bool instantly) {
    const Settings* settings = container_->TryResolve<Settings>();
    if (settings && settings->recordMode) {
        if (levelScreenElementController) levelScreenElementController->SetIsActive(false);
        if (buttonsScreenElementController) buttonsScreenElementController->SetIsActive(false);
    } else if (buttonsScreenElementController) {
        LevelController* level = container_->TryResolve<LevelController>();
        buttonsScreenElementController->SetIsActive(!(level && level->IsTutorial()));
    }
    if (toggle) {
        // The card waits for a fall.
        if (failureCardElement) failureCardElement->SetIsActive(false);
        auto* lm = container_->TryResolve<corvane::AbstractLevelManagementController>();
        // Falls back to level 1 when no level management is registered.
        SetText(levelText, Localized(world(), "GameplayScreen/Level",
                                     {std::to_string(lm ? lm->LevelProgression() : 1)}));
        // When the flag is false the objective stays out of this show and can be brought in later
        // through ShowObjective.
        if (objectiveScreenElement) objectiveScreenElement->SetIsActive(ShowObjectiveTextFromStart);
    }
    return ScreenController::OnPreToggle(toggle, instantly);
}

Promise<> GameplayScreenController::OnPostToggle(bool toggle, bool instantly) {
    // The flag lasts for one showing: once the screen has hidden, the next show includes the
    // objective again unless the flag is cleared anew.
    if (!toggle) ShowObjectiveTextFromStart = true;
    return ScreenController::OnPostToggle(toggle, instantly);
}

// ---- Coin overlay ----

Promise<> CurrencyScreenController::OnPreToggle(bool toggle, bool instantly) {
    // Shown with the overlay: the coins of a level fly into it and count up there.
    if (currencyScreenElement) currencyScreenElement->SetIsActive(true);
    return ScreenController::OnPreToggle(toggle, instantly);
}

// ---- Settings screen ----

void SettingsScreenController::Inject(platform::di::Container& container) {
    ScreenController::Inject(container);
    container_ = &container;
}

void SettingsScreenController::Start() {
    if (closeButton) closeButton->onClick.AddListener([this] { Close(); });
    // The handler is assigned, not added, so it replaces any other PointerDown handler on the
    // background. A touch outside the panel and the close button both end in Close.
    if (backgroundTouchEventProvider)
        backgroundTouchEventProvider->PointerDown = [this] { Close(); };
}

void SettingsScreenController::Close() {
    Toggle(false, false, 1).Done();
}

Promise<> SettingsScreenController::OnPreToggle(bool toggle, bool instantly) {
    // The tile goes off before the settings appear and is asked for again only in the post step of
    // their hide, so it does not cover the panel meanwhile.
    if (toggle)
        if (auto* mediator = container_->TryResolve<PellowMixelMediator>())
            mediator->ToggleShowCrossPromo(false);
    return ScreenController::OnPreToggle(toggle, instantly);
}

Promise<> SettingsScreenController::OnPostToggle(bool toggle, bool instantly) {
    if (!toggle)
        if (auto* mediator = container_->TryResolve<PellowMixelMediator>())
            mediator->ToggleShowCrossPromo(true);
    return ScreenController::OnPostToggle(toggle, instantly);
}

// ---- Win screen ----

void WinScreenController::Inject(platform::di::Container& container) {
    ScreenController::Inject(container);
    container_ = &container;
}

void WinScreenController::Start() {
    if (nextButton) nextButton->onClick.AddListener([this] { GoToNext(); });
}

void WinScreenController::GoToNext() {
    container_->Signals().TryFire<corvane::NextLevelSignal>();
}

// Takes down the finished world's state for the win screen. It has to be called before the won
// level is counted, because afterwards the world controller may already answer for the next world,
// and both the last-level choice and the completed title would be wrong. Without a world
// controller the level counts as not the last and the title is empty.
void WinScreenController::CacheCurrentWorldProgress() {
    auto* worlds = container_->TryResolve<IWorldController>();
    cachedIsLastLevel_ = worlds && worlds->IsLastLevelOfWorld();
    cachedWorldTitle_ = worlds ? worlds->CurrentWorldStyle().Title() : std::string();
    // The panel shows the world as it was before this level counted.
    if (auto* view = WorldProgress()) {
        view->SetToCurrent(false);
        view->UpdateIconsAndLabels();
    }
}

// Skin progress is due while classic skins remain locked and the won level allows unlocking. Level
// progression has already moved on when this is asked, hence the minus one: a progression of 8
// means level 7 was just won. The services are resolved as required ones, unlike the optional
// lookups elsewhere.
bool WinScreenController::ShouldShowSkinProgression() const {
    const Settings& settings = container_->Resolve<Settings>();
    if (settings.recordMode) return false;
    auto& classic = container_->Resolve<IClassicSkinManager>();
    auto& lm = container_->Resolve<corvane::AbstractLevelManagementController>();
    return classic.UnlockedSkinsCount() < classic.SkinCount() &&
           classic.IsSkinUnlockingEnabledForLevel(lm.LevelProgression() - 1);
}

// The ultimate offer takes the place of a classic skin step, so it needs that step to be due. The
// manager is not asked at all when it is not.
bool WinScreenController::ShouldShowUltimateCharacterScreen() const {
    return ShouldShowSkinProgression() &&
           container_->Resolve<IUltimateSkinManager>().UnlockNewCharacter();
}

Promise<> WinScreenController::OnPreToggle(bool toggle, bool instantly) {
    if (toggle) {
        if (nextScreenElement) {
            // The next button is put away at once. It is also kept out of the show when skin
            // progress is due, since that path either moves on by itself or brings the button in
            // at its end.
            nextScreenElement->Toggle(false, true, 1).Done();
            nextScreenElement->SetIsActive(!ShouldShowSkinProgression());
        }
        auto& lm = container_->Resolve<corvane::AbstractLevelManagementController>();
        // Shows the level just won, one less than the progression: 8 reads as 7.
        SetText(titleText,
                Localized(world(), "WinScreen/Title", {std::to_string(lm.LevelProgression() - 1)}));
        if (worldCompletedScreenElement) worldCompletedScreenElement->SetIsActive(false);
        if (nextButton)
            if (auto* label =
                    nextButton->gameObject().GetComponentInChildren<platform::Text>(true)) {
                // Uses the cached answer, as the world controller may have moved to the next world
                // by now. The label is searched for among inactive children too, because the
                // button can be switched off at this point.
                const char* key =
                    cachedIsLastLevel_ ? "WinScreen/NextWorld" : "WinScreen/NextLevel";
                // A static label would put its own key back when the button shows.
                if (auto* localized = label->gameObject().GetComponent<platform::LocalizedText>())
                    localized->key = key;
                label->SetText(Localized(world(), key));
            }
        // Starts closed, so that the world sequence can open it with its own animation.
        if (worldProgressionSubScreenController)
            worldProgressionSubScreenController->Toggle(false, true, 1).Done();
    } else {
        // The skin and world sub-screens start to leave together with this screen and are not
        // waited for here; OnPostToggle waits for the skin one.
        if (classicSkinProgressionSubScreenController)
            classicSkinProgressionSubScreenController->Toggle(false, instantly, 1).Done();
        if (worldProgressionSubScreenController)
            worldProgressionSubScreenController->Toggle(false, instantly, 1).Done();
    }
    return ScreenController::OnPreToggle(toggle, instantly);
}

Promise<> WinScreenController::OnPostToggle(bool toggle, bool instantly) {
    platform::Ref<WinScreenController> self(this);
    if (!toggle) {
        // A sub-screen that is not assigned counts as already hidden.
        auto hide = [instantly](corvane::screens::ScreenController* s) {
            return s ? s->Toggle(false, instantly, 1) : Promise<>::Resolved();
        };
        // The base class's post step waits for both, so the hide is not complete while the
        // ultimate offer is still up. Hiding the offer is also what applies the player's choice.
        return Promise<>::All({hide(classicSkinProgressionSubScreenController),
                               hide(ultimateCharacterScreenController)})
            .Then([self, toggle, instantly] {
                if (!self) return Promise<>();
                return self->ScreenController::OnPostToggle(toggle, instantly);
            });
    }
    // Active again so that the paths below can toggle it in; OnPreToggle may have left it out.
    if (nextScreenElement) nextScreenElement->SetIsActive(true);
    // One celebration per win, in this order: a finished world, the ultimate offer, the classic
    // skin step, or none. Finishing a world skips a skin step that is also due. The world sequence
    // is not waited for: the show completes while it plays, and celebrating_ tells that it is
    // still running.
    if (cachedIsLastLevel_) {
        WorldUnlockedSequence().Done();
        return ScreenController::OnPostToggle(toggle, instantly);
    }
    if (ShouldShowUltimateCharacterScreen()) return UltimateProgression(instantly);
    if (ShouldShowSkinProgression()) return ClassicProgression(instantly);
    return ScreenController::OnPostToggle(toggle, instantly);
}

WorldProgressView* WinScreenController::WorldProgress() const {
    return worldProgressView ? worldProgressView->GetComponent<WorldProgressView>() : nullptr;
}

// Plays the finished world's celebration as one promise chain in which each step starts when the
// one before has resolved. Steps whose view or element is missing resolve at once, so the chain
// still reaches the next button.
Promise<> WinScreenController::WorldUnlockedSequence() {
    platform::Ref<WinScreenController> self(this);
    celebrating_ = true;
    // The cached title names the world just finished, even if the controller now reports the next
    // one.
    SetText(worldCompletedText,
            Localized(world(), "WinScreen/WorldCompleted", {cachedWorldTitle_}));
    Promise<> panel = worldProgressionSubScreenController
                          ? worldProgressionSubScreenController->Toggle(true, false, 1)
                          : Promise<>::Resolved();
    // One step after another: the bar fills, its fanfare, the next world's icon bursts, and
    // only then the completed title with its own sound.
    return panel.Then([] { SoundController::TryPlay("UIWorldReveal"); })
        .Then([self] { return corvane::screens::WaitSeconds(0.5f, true, self.Get()); })
        .Then([self] {
            auto* view = self ? self->WorldProgress() : nullptr;
            // Fills the bar to its end from the position cached before the level counted, so the
            // player sees the last step being added.
            return view ? view->UpdateTo(1) : Promise<>::Resolved();
        })
        .Then([] { SoundController::TryPlay("UIWorldUnlocked"); })
        .Then([self] {
            auto* view = self ? self->WorldProgress() : nullptr;
            return view ? view->PlayContinueAnimation() : Promise<>::Resolved();
        })
        .Then([self] {
            SoundController::TryPlay("UICharacterUnlocked");
            if (!self || !self->worldCompletedScreenElement) return Promise<>::Resolved();
            self->worldCompletedScreenElement->SetIsActive(true);
            return self->worldCompletedScreenElement->Toggle(true, false, 1);
        })
        .Then([self] {
            // Also ends when the screen or the element is gone, as the wait would otherwise have
            // nothing left to finish it.
            return corvane::screens::WaitUntil(
                [self] {
                    return !self || !self->worldCompletedScreenElement ||
                           !self->worldCompletedScreenElement->IsAnimating();
                },
                self.Get());
        })
        .Then([self] {
            // The button comes last, once the completed title has stopped animating.
            if (!self || !self->nextScreenElement) return Promise<>::Resolved();
            return self->nextScreenElement->Toggle(true, false, 1);
        })
        .Finally([self] {
            // Runs whether the chain succeeded or failed, so a failed step cannot leave the flag
            // set.
            if (self) self.Get()->celebrating_ = false;
        });
}

// Shows the classic skin step, lets the base class finish the show, and then moves to the next
// level without a tap. GoToNext has to come after the base class's post step, since the signal may
// start hiding this screen.
Promise<> WinScreenController::ClassicProgression(bool instantly) {
    platform::Ref<WinScreenController> self(this);
    Promise<> sub = classicSkinProgressionSubScreenController
                        ? classicSkinProgressionSubScreenController->Toggle(true, instantly, 1)
                        : Promise<>::Resolved();
    return sub
        .Then([self, instantly] {
            if (!self) return Promise<>();
            return self->ScreenController::OnPostToggle(true, instantly);
        })
        .Then([self] {
            if (self) self->GoToNext();
        });
}

// Shows the ultimate offer and continues when its toggle resolves. With a watched video the game
// moves on directly; otherwise the offer is closed and the next button is brought in. Both ways
// end in the base class's post step.
Promise<> WinScreenController::UltimateProgression(bool instantly) {
    platform::Ref<WinScreenController> self(this);
    Promise<> screen = ultimateCharacterScreenController
                           ? ultimateCharacterScreenController->Toggle(true, instantly, 1)
                           : Promise<>::Resolved();
    return screen
        .Then([self] {
            if (!self) return Promise<>::Resolved();
            auto* ultimate = self->ultimateCharacterScreenController;
            // Taken with a video: the game moves on, and hiding this screen hides the offer
            // and applies the choice.
            if (ultimate && ultimate->WasRvUsed()) {
                self->GoToNext();
                return Promise<>::Resolved();
            }
            // The button waits for the offer to be gone, so that the two are not on screen
            // together. With no ultimate screen assigned the button is shown right away.
            Promise<> hidden = ultimate ? ultimate->Toggle(false, false, 1) : Promise<>::Resolved();
            return hidden.Then([self] {
                if (!self || !self->nextScreenElement) return Promise<>::Resolved();
                return self->nextScreenElement->Toggle(true, false, 1);
            });
        })
        .Then([self, instantly] {
            if (!self) return Promise<>();
            return self->ScreenController::OnPostToggle(true, instantly);
        });
}

// The strings are the fields' registered names and need not match the members:
// settingsScreenController goes by "settingsScreen".
void MainScreenController::Describe(platform::Fields<MainScreenController> f) {
    ScreenController::Describe(f);
    f.Field("playButton", &MainScreenController::playButton);
    f.Field("settingsButton", &MainScreenController::settingsButton);
    f.Field("settingsScreen", &MainScreenController::settingsScreenController);
    f.Field("overlayFadeScreen", &MainScreenController::overlayFadeScreenController);
    f.Field("currencyElement", &MainScreenController::currencyScreenElement);
    f.Field("currencyText", &MainScreenController::currencyText);
    f.Field("worldProgressView", &MainScreenController::worldProgressView);
    f.Field("title", &MainScreenController::title);
}

void GameplayScreenController::Describe(platform::Fields<GameplayScreenController> f) {
    ScreenController::Describe(f);
    f.Field("objectiveText", &GameplayScreenController::objectiveText);
    f.Field("objectiveElement", &GameplayScreenController::objectiveScreenElement);
    f.Field("levelText", &GameplayScreenController::levelText);
    f.Field("levelElement", &GameplayScreenController::levelScreenElementController);
    f.Field("retryButton", &GameplayScreenController::retryButton);
    f.Field("homeButton", &GameplayScreenController::homeButton);
    f.Field("buttonsElement", &GameplayScreenController::buttonsScreenElementController);
    f.Field("failureCardElement", &GameplayScreenController::failureCardElement);
    f.Field("failureCardButton", &GameplayScreenController::failureCardButton);
    // Zero or less turns the automatic fade off, and the objective then stays until something else
    // hides it.
    f.Field("objectiveReadSeconds", &GameplayScreenController::objectiveReadSeconds);
    f.Field("failureCardDelay", &GameplayScreenController::failureCardDelay);
}

void CurrencyScreenController::Describe(platform::Fields<CurrencyScreenController> f) {
    ScreenController::Describe(f);
    f.Field("currencyElement", &CurrencyScreenController::currencyScreenElement);
}

void SettingsScreenController::Describe(platform::Fields<SettingsScreenController> f) {
    ScreenController::Describe(f);
    f.Field("closeButton", &SettingsScreenController::closeButton);
    // Registered as "background": the touch area behind the panel that closes the settings.
    f.Field("background", &SettingsScreenController::backgroundTouchEventProvider);
}

void WinScreenController::Describe(platform::Fields<WinScreenController> f) {
    ScreenController::Describe(f);
    f.Field("nextButton", &WinScreenController::nextButton);
    f.Field("nextElement", &WinScreenController::nextScreenElement);
    f.Field("titleText", &WinScreenController::titleText);
    f.Field("worldCompletedText", &WinScreenController::worldCompletedText);
    f.Field("worldCompletedElement", &WinScreenController::worldCompletedScreenElement);
    // The three sub-screens may be left unassigned; the code above then treats their step as
    // already done.
    f.Field("classicSkinProgressionScreen",
            &WinScreenController::classicSkinProgressionSubScreenController);
    f.Field("worldProgressionScreen", &WinScreenController::worldProgressionSubScreenController);
    f.Field("ultimateCharacterScreen", &WinScreenController::ultimateCharacterScreenController);
    f.Field("worldProgressView", &WinScreenController::worldProgressView);
}

}  // namespace stumbrix
