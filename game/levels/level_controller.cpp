#include "game/levels/level_controller.h"

#include <stdexcept>

#include "game/ui/screens.h"

#include "game/flow/ab_test_controller.h"
#include "game/flow/screen_ids.h"
#include "game/flow/settings.h"
#include "game/flow/signals.h"
#include "game/levels/finish_view.h"
#include "game/levels/level_intro_controller.h"
#include "game/levels/level_skin_controller.h"
#include "game/player/player_controller.h"
#include "game/player/player_installer.h"
#include "game/player/player_signals.h"
#include "game/sound/sound_controller.h"
#include "library/levelmanagement/abstract_progression_handler.h"
#include "library/screens/screen_controller.h"
#include "platform/core/fields.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/world.h"
#include "platform/di/container.h"
#include "platform/localization/localization.h"

namespace stumbrix {

using platform::Promise;

// Constructor and destructor are defined here, where Container is a complete type, as deleting it
// through playerContainer_ requires.
LevelController::LevelController() = default;
LevelController::~LevelController() = default;

void LevelController::Inject(platform::di::Container& container) {
    corvane::AbstractLevel::Inject(container);
    diContainer_ = &container;
    // Settings must be bound, and are used without a check. The services below are optional, so
    // each use of them tests for null first.
    settings_ = &container.Resolve<Settings>();
    abTestController_ = container.TryResolve<AbTestController>();
    levelIntroController_ = container.TryResolve<LevelIntroController>();
    levelSkinController_ = container.TryResolve<LevelSkinController>();
    tapTutorial_ =
        container.TryResolve<corvane::screens::ScreenController>(screen_ids::kTutorialTap);
    tapHoldTutorial_ =
        container.TryResolve<corvane::screens::ScreenController>(screen_ids::kTutorialHold);

    auto& hub = container.Signals();
    hub.Subscribe<StaggerFinishSignal>(*this, [this] { hasStaggerFinished_ = true; });
    hub.Subscribe<PlayerFinishSignal>(*this,
                                      [this](const PlayerFinishSignal& s) { OnPlayerFinish(s); });
    // Not every container declares the footstep signal; without it the step count simply stays at
    // 0.
    if (hub.IsDeclared<FootCollisionSignal>())
        hub.Subscribe<FootCollisionSignal>(*this, [this] {
            if (isActivated) ++stepCount_;
        });
}

void LevelController::Awake() {
    platform::di::Container& container = *diContainer_;
    // Spawn the character where the level starts, unrotated, under the level's root.
    if (!settings_->playerControllerTemplate.empty()) {
        // The character gets a container of its own under the level's.
        playerContainer_ = container.CreateChild();
        // The bindings have to be in the child container, and the container started, before the
        // template is instantiated from it.
        PlayerInstaller installer;
        installer.Inject(*playerContainer_);
        installer.InstallBindings(*playerContainer_);
        playerContainer_->Start();
        // Without its character a level cannot be played: failing here makes level management
        // stand the next level in for it, and the game stop with the reason if none can start.
        platform::GameObject* player =
            playerContainer_->Instantiate(settings_->playerControllerTemplate, &transform());
        if (player) {
            // A level without an authored start position uses its own root's position.
            player->transform().SetPosition(startPosition ? startPosition->Position()
                                                          : transform().Position());
            player->transform().SetRotation(platform::Quat::Identity());
            playerController_ = player->GetComponentInChildren<PlayerController>(true);
        }
        // A fall while the level runs is named on screen until the level reloads.
        platform::di::Container* own =
            playerController_ ? playerController_->GetContainer() : nullptr;
        // The stagger signal is sought in the character's own container, not in the level's.
        if (own && own->Signals().IsDeclared<StaggerStartSignal>())
            own->Signals().Subscribe<StaggerStartSignal>(*this, [this] {
                if (!isActivated) return;
                if (auto* gameplay = diContainer_->TryResolve<GameplayScreenController>())
                    gameplay->ShowFailureCard();
            });
    }
    // Covers three cases at once: an empty template setting, a template that gave no object, and
    // an object without a PlayerController.
    if (!playerController_)
        throw std::runtime_error("No character could be spawned from the template \"" +
                                 settings_->playerControllerTemplate +
                                 "\" (settings field "
                                 "\"playerControllerTemplate\")");
    // Comes after the spawn because wearing a skin looks the character up to hide its built-in
    // body.
    if (levelSkinController_) levelSkinController_->LoadCurrentSkin();

    if (finishView) {
        finishView->SetEnabled(finishLineEnabled, finishLineTriggerEnabled);
        bool bonus = abTestController_ && abTestController_->ShowBonusEndGame();
        // Gems need all four: a visible line, no recording, no tutorial and the bonus end game.
        // Without an A/B test controller there is no bonus, so they stay hidden.
        finishView->SetGemsEnabled(finishLineEnabled && !settings_->recordMode && !IsTutorial() &&
                                   bonus);
    }
}

void LevelController::StartLevel() {
    // The intro can outlast this level; the Ref lets the continuation see that and do nothing.
    platform::Ref<LevelController> self(this);
    // Without an intro controller a resolved promise takes the same path, so the level start has
    // one route.
    Promise<> intro =
        levelIntroController_ ? levelIntroController_->TryPlayLevelIntro() : Promise<>::Resolved();
    intro
        .Then([this, self] {
            if (!self) return;
            stepCount_ = 0;
            corvane::AbstractLevel::StartLevel();
            // A missing A/B test controller counts as consent to the tutorial. If both tutorial
            // flags are set, the tap one goes first and the hold one is skipped when the tap
            // screen exists.
            if (abTestController_ && !abTestController_->ShowTutorial()) return;
            if (showTutorialTap && tapTutorial_)
                tapTutorial_->Toggle(true, false, 1).Done();
            else if (showTutorialHold && tapHoldTutorial_)
                tapHoldTutorial_->Toggle(true, false, 1).Done();
        })
        .Done();
}

void LevelController::Update() {
    if (isActivated && hasStaggerFinished_) FinishLevel(false);
}

void LevelController::OnPlayerFinish(const PlayerFinishSignal& signal) {
    if (!isActivated) return;
    // The confetti has to be moved before FinishLevel, since OnFinishLevel is what sets it off.
    if (signal.RepositionCelebrationToPlayer && finishView && playerController_ &&
        playerController_->Target())
        finishView->RepositionConfettiTo(playerController_->Target()->Position());
    FinishLevel(true);
}

Promise<> LevelController::OnFinishLevel(bool success) {
    if (success) {
        if (finishView) finishView->PlayFinish();
        if (playerController_) playerController_->TryPlayVictoryAnimation();
        SoundController::TryPlay("FinishCelebration");
        // A win that is a fall (into the grave) is no failure to name.
        if (auto* gameplay = diContainer_->TryResolve<GameplayScreenController>())
            gameplay->HideFailureCard();
    }
    return Promise<>::Resolved();
}

std::string LevelController::GetLevelObjectiveText(bool localized) const {
    // The key is built from the level's safe name; when no translation is found, the authored text
    // is returned instead.
    if (localized) {
        std::string key =
            "Objectives/" + corvane::AbstractProgressionHandler::GetSafeLevelName(LevelName);
        if (auto text = world().GetSystem<platform::Localization>().Get(key)) return *text;
    }
    return objectiveText;
}

void LevelController::OnDestroy() {}

void LevelController::Describe(platform::Fields<LevelController> f) {
    f.Field("objectiveText", &LevelController::objectiveText);
    f.Field("finishLineEnabled", &LevelController::finishLineEnabled);
    f.Field("finishLineTriggerEnabled", &LevelController::finishLineTriggerEnabled);
    f.Field("showTutorialTap", &LevelController::showTutorialTap);
    f.Field("showTutorialHold", &LevelController::showTutorialHold);
    f.Field("interstitialsEnabled", &LevelController::interstitialsEnabled);
    f.Field("startPosition", &LevelController::startPosition);
    f.Field("finishView", &LevelController::finishView);
}

}  // namespace stumbrix
