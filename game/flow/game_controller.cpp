/*
 * Drives the flow from start-up through play, win, retry and home as chains of promises, and
 * records what each finished level changes. OnStart resolves the collaborators, subscribes the
 * signal handlers and then runs the start-up chain, which ends in the main menu or, on a first
 * launch, straight in a level. The handlers share currentLevel_ and a few flags that carry
 * decisions from one level to the next, such as whether to play the intro or show world progress.
 * A finished level is first held in unstoredFinish_, then stored together with its progress, and
 * reported from Update once the store has committed it. Level swaps happen behind the fade screen,
 * so the fade has to be up before an unload and comes down only after the next load.
 */
#include "game/flow/game_controller.h"

#include <algorithm>

#include "game/flow/ab_test_controller.h"
#include "game/flow/loading_screen_controller.h"
#include "game/flow/rv_skip_controller.h"
#include "game/flow/screen_ids.h"
#include "game/flow/settings.h"
#include "game/flow/signals.h"
#include "game/levels/level_controller.h"
#include "game/levels/level_intro_controller.h"
#include "game/levels/level_skin_controller.h"
#include "game/monetisation/pellow_mixel_mediator.h"
#include "game/skins/classic_skin_progression_sub_screen.h"
#include "game/skins/skin_managers.h"
#include "game/ui/rv_skip_views.h"
#include "game/ui/screens.h"
#include "game/world/world_controller.h"
#include "library/feedback/feedback_controller.h"
#include "library/levelmanagement/abstract_level_management_controller.h"
#include "library/levelmanagement/level_signals.h"
#include "library/persistence/data_model.h"
#include "library/screens/screen_controller.h"
#include "library/screens/screen_waits.h"
#include "platform/core/fatal_error.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/di/container.h"
#include "platform/store/preference_store.h"

namespace stumbrix {

using corvane::screens::ScreenController;
using platform::Promise;

// Everything the controller talks to, resolved once at start.
struct GameController::Services {
    // Plain pointers to objects owned elsewhere; dropping this struct frees none of them.
    corvane::AbstractLevelManagementController* levelManagement = nullptr;
    PellowMixelMediator* mediator = nullptr;
    platform::di::SignalHub* signalBus = nullptr;
    IClassicSkinManager* classicSkinManager = nullptr;
    IUltimateSkinManager* ultimateSkinManager = nullptr;
    corvane::DataModel* dataModel = nullptr;
    const Settings* settings = nullptr;
    RvSkipController* rvSkipController = nullptr;
    corvane::feedback::FeedbackController* feedbackController = nullptr;
    AbTestController* abTestController = nullptr;
    WorldController* worldController = nullptr;
    GameplayScreenController* gameplay = nullptr;
    ScreenController* fade = nullptr;
    MainScreenController* mainScreen = nullptr;
    WinScreenController* win = nullptr;
    ScreenController* tutorialTap = nullptr;
    ScreenController* tutorialHold = nullptr;
    ClassicSkinProgressionSubScreenController* classicSkinProgression = nullptr;
    RvSkipView* rvSkipView = nullptr;
    ScreenController* worldProgress = nullptr;
    UpgradeController* upgradeController = nullptr;
    CurrencyScreenController* currency = nullptr;
    // Set to null by the start-up chain just before the screen is destructed, so code that runs
    // later must check it.
    LoadingScreenController* loadingScreen = nullptr;
};

namespace {

// Resolved when the screen is absent, so a trimmed scene still flows.
Promise<> ToggleScreen(ScreenController* screen, bool toggle, bool instantly = false) {
    // The null check lives here so that callers can pass an optional screen straight into a chain.
    if (!screen) return Promise<>::Resolved();
    return screen->Toggle(toggle, instantly, 1);
}

// A missing screen counts as not animating; otherwise a wait on it would never end.
bool Animating(ScreenController* screen) {
    return screen && screen->IsAnimating();
}

}  // namespace

// Only remembers the container; the lookups wait for OnStart.
void GameController::Inject(platform::di::Container& container) {
    container_ = &container;
}

void GameController::OnStart() {
    auto& c = *container_;
    services_ = std::make_unique<Services>();
    Services& s = *services_;
    s.levelManagement = &c.Resolve<corvane::AbstractLevelManagementController>();
    s.mediator = &c.Resolve<PellowMixelMediator>();
    s.signalBus = &c.Signals();
    s.classicSkinManager = &c.Resolve<IClassicSkinManager>();
    s.ultimateSkinManager = &c.Resolve<IUltimateSkinManager>();
    s.dataModel = &c.Resolve<corvane::DataModel>();
    s.settings = &c.Resolve<Settings>();
    s.rvSkipController = &c.Resolve<RvSkipController>();
    s.feedbackController = &c.Resolve<corvane::feedback::FeedbackController>();
    s.abTestController = &c.Resolve<AbTestController>();
    s.worldController = &c.Resolve<WorldController>();
    // From here on, what comes from TryResolve may be null and is used through ToggleScreen or
    // behind a check. What comes from Resolve is used without one, so moving a service from one
    // form to the other means revisiting its uses.
    s.gameplay = c.TryResolve<GameplayScreenController>();
    s.fade = c.TryResolve<ScreenController>(screen_ids::kFade);
    s.mainScreen = c.TryResolve<MainScreenController>();
    s.win = c.TryResolve<WinScreenController>();
    s.tutorialTap = c.TryResolve<ScreenController>(screen_ids::kTutorialTap);
    s.tutorialHold = c.TryResolve<ScreenController>(screen_ids::kTutorialHold);
    s.classicSkinProgression = c.TryResolve<ClassicSkinProgressionSubScreenController>();
    s.rvSkipView = c.TryResolve<RvSkipView>();
    s.worldProgress = c.TryResolve<ScreenController>(screen_ids::kWorldProgress);
    s.upgradeController = &c.Resolve<UpgradeController>();
    s.currency = c.TryResolve<CurrencyScreenController>();

    // 1. The six handlers.
    auto& hub = *s.signalBus;
    hub.Subscribe<PlaySignal>(*this, [this] { OnPlayClicked(); });
    hub.Subscribe<corvane::NextLevelSignal>(*this, [this] { OnNextLevelClicked(); });
    hub.Subscribe<corvane::RetryLevelSignal>(*this, [this] { OnRetryLevelClicked(); });
    hub.Subscribe<HomeSignal>(*this, [this] { OnHomeClicked(); });
    // The cast yields null for a level of another type; OnLevelFinished then leaves the level's
    // fields at their defaults and goes on.
    hub.Subscribe<corvane::LevelFinishedSignal>(
        *this, [this](const corvane::LevelFinishedSignal& sig) {
            OnLevelFinished(dynamic_cast<LevelController*>(sig.Level), sig.Success);
        });
    hub.Subscribe<CurrencyAwardSignal>(*this, [this] { OnCurrencyCollected(); });

    // 2. The loading screen and the stored haptics switch.
    s.loadingScreen = world().FindObjectOfType<LoadingScreenController>(true);
    s.feedbackController->SetIsHapticEnabled(s.dataModel->IsHapticEnabled());

    // 3. The start-up chain.
    platform::Ref<GameController> self(this);
    // A family whose archive fails stays empty; the game goes on in the built-in look.
    auto keepGoing = [this](const std::exception_ptr& e) {
        platform::Log::Error(*this, platform::ErrorMessage(e));
    };
    // The steps run strictly in order: classic skins, ultimate skins, level, upgrades, loading
    // screen, fade, banner, menu. Each skin load has its own Catch, so a failure there is logged
    // and the chain continues. A failed level load has none here: it skips the remaining steps and
    // lands in the last Catch, which ends the game with a message. That Catch goes through the Ref
    // because the controller may be gone by then.
    s.classicSkinManager->Load()
        .Catch(keepGoing)
        .Then([this, keepGoing] { return services_->ultimateSkinManager->Load().Catch(keepGoing); })
        .Then([this] {
            return LoadCurrentLevel(true, [this](float p) {
                if (services_->loadingScreen && !services_->loadingScreen->IsDestroyed())
                    services_->loadingScreen->UpdateProgress(p);
            });
        })
        .Then([this] { services_->upgradeController->PerformUpdate(); })
        .Then([this] {
            // Holds the chain until the loading screen agrees to go; an absent or already
            // destroyed one counts as ready.
            return corvane::screens::WaitUntil(
                [this] {
                    auto* loading = services_->loadingScreen;
                    return !loading || loading->IsDestroyed() || loading->CanBeDestructed();
                },
                this);
        })
        .Then([this] {
            auto* loading = services_->loadingScreen;
            // Cleared before Destruct, so the progress callback finds null instead of a screen
            // that is on its way out.
            services_->loadingScreen = nullptr;
            if (loading && !loading->IsDestroyed()) return loading->Destruct();
            return Promise<>::Resolved();
        })
        .Then([this] {
            // From here on LoadCurrentLevel reports a failed load itself; before this point the
            // Catch at the end of this chain does it, so one failure is not reported twice.
            started_ = true;
            services_->mediator->ShowGdprBanner();
            return ToggleScreen(services_->fade, false);
        })
        .Then([this] { services_->mediator->ToggleShowBanner(true); })
        .Then([this] { return TryShowMainMenu(); })
        .Catch([self](const std::exception_ptr& error) {
            // Nothing is left to show the player but why.
            platform::FatalError::Report(self ? self->world() : platform::World::Current(),
                                         "GameController",
                                         "The game cannot start: " + platform::ErrorMessage(error));
        })
        .Done();
}

// StoreFinishedLevel checks for the missing services and does nothing after this.
void GameController::OnDestroy() {
    services_.reset();
}

// Defined here rather than in the header because the unique_ptr to Services needs the complete
// type to destroy it.
GameController::GameController() = default;
GameController::~GameController() = default;

// On the first launch the menu is skipped and the level starts at once. The flag is cleared before
// PlayLevel, which fires the save signal, so the change is already in the model when that save is
// asked for. The returned promise then covers only the fade, not the start of the level.
Promise<> GameController::TryShowMainMenu() {
    Services& s = *services_;
    Promise<> fade = ToggleScreen(s.fade, false);
    if (s.dataModel->IsFirstLaunch()) {
        s.dataModel->SetIsFirstLaunch(false);
        PlayLevel();
        return fade;
    }
    return fade.Then([this] { return ToggleScreen(services_->mainScreen, true); });
}

void GameController::OnPlayClicked() {
    platform::Log::Info(*this, "Play");
    ToggleScreen(services_->mainScreen, false).Then([this] { PlayLevel(); }).Done();
}

// The level starts only after the screens have finished appearing, and its clock is read at that
// same moment, so the reported seconds leave out the screen animations. Without a current level
// the screens still come up but nothing starts.
void GameController::PlayLevel() {
    Services& s = *services_;
    s.signalBus->Fire(corvane::SaveDataSignal{});
    Promise<>::All(TryShowGameplayAndCurrencyScreen())
        .Then([this] {
            if (currentLevel_) {
                levelStartTime_ = world().time().time;
                currentLevel_.Get()->StartLevel();
            }
        })
        .Done();
}

// The currency screen is held back in a tutorial and when world progress is about to be shown; in
// the second case TryShowWorldProgress brings it in later.
std::vector<Promise<>> GameController::TryShowGameplayAndCurrencyScreen() {
    Services& s = *services_;
    bool tutorial = currentLevel_ && currentLevel_.Get()->IsTutorial();
    if (tutorial || showWorldProgressInNextLevel_) return {ToggleScreen(s.gameplay, true)};
    return {ToggleScreen(s.gameplay, true), ToggleScreen(s.currency, true)};
}

Promise<> GameController::TryShowCurrencyScreen() {
    if (currentLevel_ && currentLevel_.Get()->IsTutorial()) return Promise<>::Resolved();
    return ToggleScreen(services_->currency, true);
}

// Loads the level, prepares its intro and objective text, and resolves only when the player's skin
// is in place, so callers can lift the fade right after it. The Ref to this controller is checked
// in the later steps because the load can outlast it.
Promise<> GameController::LoadCurrentLevel(bool isFromMainMenu,
                                           std::function<void(float)> progress) {
    platform::Ref<GameController> self(this);
    return services_->levelManagement->LoadCurrentLevel<LevelController>(std::move(progress))
        .Catch([this, self](const std::exception_ptr& error) -> LevelController* {
            // Mid-run no level left to play would leave the player behind the fade cover; at
            // start-up the start chain reports it.
            if (self && started_)
                platform::FatalError::Report(
                    world(), "GameController",
                    "No level can be played: " + platform::ErrorMessage(error));
            // Rethrown so that the caller's chain stops too; swallowing it would let the next
            // steps play a level that is not there.
            std::rethrow_exception(error);
        })
        .Then([this, self, isFromMainMenu](LevelController* level) {
            if (!self) return Promise<>();
            // Assigned before the null check, so a load that yields no level also clears the old
            // reference.
            currentLevel_ = level;
            if (!level) return Promise<>::Rejected("The current level could not be loaded.");
            if (auto* intro = level->GetLevelIntroController())
                intro->SetShowLevelIntro(showLevelIntro_, isFromMainMenu
                                                              ? LevelIntroTypes::Short
                                                              : LevelIntroTypes::Default);
            // Used up by one load: a retry therefore gets no intro, while a win or a return home
            // sets the flag again.
            showLevelIntro_ = false;
            if (services_->gameplay)
                services_->gameplay->SetObjectiveText(level->GetLevelObjectiveText(true));
            platform::Ref<LevelController> levelRef(level);
            // The wait holds a Ref, not the raw pointer, because the level can be destroyed
            // meanwhile. A lost level or one without a skin controller ends the wait instead of
            // blocking the flow.
            return corvane::screens::WaitUntil(
                [levelRef] {
                    if (!levelRef) return true;
                    auto* skin = levelRef->GetLevelSkinController();
                    return !skin || skin->IsPlayerLoaded();
                },
                this);
        })
        .Then([this, self] {
            if (!self) return Promise<>();
            return CleanMemory();
        });
}

Promise<> GameController::CleanMemory() {
    // Assets are reference counted here: dropping the last reference frees them, so there is
    // nothing left to collect between level loads.
    return Promise<>::Resolved();
}

// The skip view is refreshed while the fade still covers the scene, and play begins only once the
// fade is gone.
Promise<> GameController::LoadCurrentLevelAndPlay() {
    return LoadCurrentLevel(false)
        .Then([this] {
            if (services_->rvSkipView) services_->rvSkipView->UpdateView();
            return ToggleScreen(services_->fade, false);
        })
        .Then([this] { PlayLevel(); });
}

// Takes a snapshot of the result at once, because the later steps change the world progress and
// unload the level. With a start at 120.5 and a finish at 163.0, seconds is 42.5. The skip mark is
// taken before success is tested, so a loss uses it up as well. The snapshot waits in
// unstoredFinish_ while the overlays settle, where a quit can still find it.
void GameController::OnLevelFinished(LevelController* level, bool success) {
    LevelFinishedInfo info;
    if (level) {
        info.levelName = level->LevelName;
        info.levelProgression = level->LevelProgression;
        info.steps = level->StepCount();
        if (auto* skin = level->GetLevelSkinController(); skin && skin->CurrentSkinModel())
            info.skin = skin->CurrentSkinModel()->name;
    }
    info.success = success;
    info.seconds = world().time().time - levelStartTime_;
    info.world = services_->worldController->WorldIndex();
    // Only a win can be a skip; a stale mark never outlives the level it was made for.
    info.skipped = services_->rvSkipController->TakeSkippedFinish() && success;
    unstoredFinish_ = info;

    // The tutorial and world progress screens may still be moving when the level ends; they are
    // toggled off only once they have settled.
    corvane::screens::WaitUntil(
        [this] {
            return !Animating(services_->tutorialTap) && !Animating(services_->tutorialHold) &&
                   !Animating(services_->worldProgress);
        },
        this)
        .Then([this] {
            return Promise<>::All({ToggleScreen(services_->tutorialTap, false),
                                   ToggleScreen(services_->tutorialHold, false),
                                   ToggleScreen(services_->worldProgress, false, true)});
        })
        .Then([this, success] {
            Services& s = *services_;
            // Stored before the branch, so a loss counts its try before the retry reloads the
            // level, and a win has its new progress before the win screen appears. If a quit has
            // already stored the finish, this call does nothing.
            StoreFinishedLevel();
            if (!success) return RetryLevel();
            return ToggleScreen(s.gameplay, false)
                .Then([this] { return corvane::screens::WaitSeconds(1.0f, true, this); })
                .Then([this] {
                    // Update counts this delay down and each coin sets it back to its full length,
                    // so a coin that arrives late keeps the currency screen up longer.
                    return corvane::screens::WaitUntil(
                        [this] { return addedCurrencyTimeDelay_ <= 0; }, this);
                })
                .Then([this] { return ToggleScreen(services_->currency, false); })
                .Then([this] {
                    if (!services_->abTestController->ShowInterstitialBeforeWinScreen())
                        return Promise<>::Resolved();
                    return TryShowInterstitialAd();
                })
                .Then([this] { return ToggleScreen(services_->win, true); });
        })
        .Done();
}

// Applies one finish to the saved progress. The order matters: several steps below need values
// from before the level index moves, others from after.
void GameController::StoreFinishedLevel() {
    if (!unstoredFinish_ || !services_) return;
    LevelFinishedInfo info = std::move(*unstoredFinish_);
    // Moving the value out leaves the optional engaged; this reset is what makes a second call
    // return early and keeps the level from being counted twice.
    unstoredFinish_.reset();
    // Every coin counts once, in the first report after it was picked up (and stored).
    info.coins = coinsSinceLastStore_;
    // Leaving for the menu does not reset this count: 2 coins from an abandoned attempt and 5 from
    // the next finished one are reported as 7.
    coinsSinceLastStore_ = 0;
    Services& s = *services_;
    if (!info.success) {
        s.rvSkipController->IncrementTries();
    } else {
        // Read before the world progress and the level index change, since both uses below ask
        // about the level just finished.
        bool last = s.worldController->IsLastLevelOfWorld();
        // Has to come before TryIncreaseProgress, so the win screen keeps the progress as it was
        // before this win.
        if (s.win) s.win->CacheCurrentWorldProgress();
        // The progression compared here is still that of the finished level, because IncreaseLevel
        // runs further down.
        if (s.abTestController->ShowWorldProgression() &&
            s.levelManagement->LevelProgression() >= s.settings->showWorldProgressFromLevel) {
            s.worldController->TryIncreaseProgress();
            // After the last level of a world the flag is left as it was.
            if (!last) showWorldProgressInNextLevel_ = s.worldController->ShowWorldProgression();
        }
        s.rvSkipController->ClearTries();
        s.levelManagement->IncreaseLevel();
        if (s.classicSkinProgression) s.classicSkinProgression->SetToCurrent();
        // IncreaseLevel has already run, so one is subtracted to ask about the finished level:
        // with the progression now at 8, the question is about 7.
        if (!last && s.classicSkinManager->IsSkinUnlockingEnabledForLevel(
                         s.levelManagement->LevelProgression() - 1)) {
            // The ultimate skins go first; the classic unlock progress advances only when no new
            // character was unlocked.
            s.ultimateSkinManager->IncrementUnlockProgress();
            if (!s.ultimateSkinManager->UnlockNewCharacter())
                s.classicSkinManager->IncrementUnlockProgress();
        }
        showLevelIntro_ = true;
    }
    // The models hold their values in memory until a save; this one makes them join the level
    // index and progression in the frame's single commit.
    s.signalBus->Fire(corvane::SaveDataSignal{});
    // The ticket is taken after the save signal, so it covers the writes made up to here and the
    // report waits for them.
    reports_.push_back({std::move(info), platform::PreferenceStore::LastWrite()});
}

void GameController::ReportStoredFinishes() {
    // In order: a later level is never reported before an earlier one.
    size_t done = 0;
    // Stops at the first report that is not committed: if the first two of three are, those two go
    // out and the third stays for a later call.
    while (done < reports_.size() && platform::PreferenceStore::Committed(reports_[done].ticket))
        ++done;
    if (done == 0) return;
    // Moved out and erased before the callback runs, so a callback that reaches reports_ again
    // cannot disturb the loop. Without a callback the committed reports are dropped, not kept.
    std::vector<Report> ready(std::make_move_iterator(reports_.begin()),
                              std::make_move_iterator(reports_.begin() + long(done)));
    reports_.erase(reports_.begin(), reports_.begin() + long(done));
    if (finishedCallback_)
        for (const Report& report : ready) finishedCallback_(report.info);
}

// Covers a finish that is still waiting for the overlays to settle; with an attempt in progress
// there is nothing to store.
void GameController::OnApplicationQuit() {
    StoreFinishedLevel();
}

// The win screen stops taking input first, because it stays visible until the fade is fully up. It
// is then hidden instantly behind the cover, and the old level is unloaded before the next one
// loads.
void GameController::OnNextLevelClicked() {
    Services& s = *services_;
    if (s.win) s.win->ToggleInteractable(false);
    Promise<>::Resolved()
        .Then([this] { return ToggleScreen(services_->fade, true); })
        .Then([this] { return ToggleScreen(services_->win, false, true); })
        .Then([this] { return services_->levelManagement->UnloadLevel(currentLevel_.Get()); })
        .Then([this] {
            // The objective text would compete with the world progress display;
            // TryShowWorldProgress shows it when that is over.
            if (showWorldProgressInNextLevel_ && services_->gameplay)
                services_->gameplay->ShowObjectiveTextFromStart = false;
            return LoadCurrentLevelAndPlay();
        })
        .Then([this] { TryShowWorldProgress(); })
        .Done();
}

// Runs after PlayLevel, which still needs the flag to hold back the currency screen; only then is
// it cleared here.
void GameController::TryShowWorldProgress() {
    if (!showWorldProgressInNextLevel_) return;
    showWorldProgressInNextLevel_ = false;
    const Settings& settings = *services_->settings;
    // The three settings add up to one wait: 0.5, 2.0 and 0.3 seconds would bring the objective
    // and the currency screen in after 2.8.
    float wait = settings.showWorldProgressAnimationDelay + settings.showWorldProgressDuration +
                 settings.showObjectiveAfterWorldProgressDelay;
    // Hidden instantly first so that it appears from a known state. This chain and the timed one
    // below run side by side; the timer does not wait for the animation.
    ToggleScreen(services_->worldProgress, false, true)
        .Then([this] { return ToggleScreen(services_->worldProgress, true); })
        .Done();
    corvane::screens::WaitSeconds(wait, true, this)
        .Then([this] {
            if (services_->gameplay) services_->gameplay->ShowObjective();
            return TryShowCurrencyScreen();
        })
        .Done();
}

// Does not reload anything itself: it ends the attempt as a loss, and a finish signal without
// success leads to RetryLevel. The activation check ignores the button when the level is no longer
// running.
void GameController::OnRetryLevelClicked() {
    if (currentLevel_ && currentLevel_.Get()->IsActivated())
        currentLevel_.Get()->FinishLevel(false);
}

// Deactivated first, so the retry button has no effect during the fade. The ad comes before the
// unload because TryShowInterstitialAd asks the current level whether ads are enabled.
Promise<> GameController::RetryLevel() {
    if (currentLevel_) currentLevel_.Get()->SetActivated(false);
    return ToggleScreen(services_->fade, true)
        .Then([this] { return TryShowInterstitialAd(); })
        .Then([this] { return services_->levelManagement->UnloadLevel(currentLevel_.Get()); })
        .Then([this] { return LoadCurrentLevelAndPlay(); });
}

// Without a current level there is nobody to ask, so no ad is shown and the chain simply
// continues.
Promise<> GameController::TryShowInterstitialAd() {
    if (currentLevel_ && currentLevel_.Get()->InterstitialsEnabled())
        return services_->mediator->TryShowInterstitialAd();
    return Promise<>::Resolved();
}

// Leaving this way is not a finish: no result is recorded and no try is counted. The overlays and
// play screens are hidden instantly behind the fade, and the level is loaded again so that the
// menu has a fresh one ready to play.
void GameController::OnHomeClicked() {
    platform::Log::Info(*this, "Home");
    if (currentLevel_) currentLevel_.Get()->SetActivated(false);
    ToggleScreen(services_->fade, true)
        .Then([this] { return ToggleScreen(services_->worldProgress, false, true); })
        .Then([this] {
            return Promise<>::All({ToggleScreen(services_->tutorialTap, false, true),
                                   ToggleScreen(services_->tutorialHold, false, true)});
        })
        .Then([this] {
            return Promise<>::All({ToggleScreen(services_->gameplay, false, true),
                                   ToggleScreen(services_->currency, false, true)});
        })
        .Then([this] { return services_->levelManagement->UnloadLevel(currentLevel_.Get()); })
        .Then([this] {
            // Set before the load, which reads it and clears it.
            showLevelIntro_ = true;
            return LoadCurrentLevel(true);
        })
        .Then([this] { return ToggleScreen(services_->mainScreen, true, true); })
        .Then([this] { return ToggleScreen(services_->fade, false); })
        .Done();
}

void GameController::OnCurrencyCollected() {
    ++coinsSinceLastStore_;
    // A coin is the player's once picked up: stored at the end of its frame, so a quit and a
    // kill alike keep it, whether or not the attempt is finished.
    services_->dataModel->Save();
    // Restarted in full for each coin, not added up, so a run of coins waits only from the last
    // one.
    addedCurrencyTimeDelay_ = services_->settings->delayAfterCollectCurrency;
}

void GameController::Update() {
    ReportStoredFinishes();
    // Clamped at zero: with 0.01 left and a frame of 0.016 it ends at 0, which releases the wait
    // in the win flow.
    if (addedCurrencyTimeDelay_ > 0)
        addedCurrencyTimeDelay_ =
            std::max(0.0f, addedCurrencyTimeDelay_ - world().time().deltaTime);
}

}  // namespace stumbrix
