#pragma once
// The game's level component on a level scene's root: spawns the character, starts the level
// with its camera intro and tutorial, and turns the finish or a fatal stagger into the end.

#include <memory>
#include <string>

#include "library/levelmanagement/abstract_level.h"

namespace corvane::screens {
class ScreenController;
}

namespace stumbrix {

class PlayerController;
class LevelIntroController;
class LevelSkinController;
class FinishView;
class AbTestController;
struct Settings;
struct PlayerFinishSignal;

class LevelController : public corvane::AbstractLevel {
public:
    static void Describe(platform::Fields<LevelController> f);
    LevelController();
    ~LevelController() override;
    void StartLevel() override;
    platform::Promise<> OnFinishLevel(bool success) override;
    std::string GetLevelObjectiveText(bool localized) const;

    bool IsTutorial() const { return showTutorialHold || showTutorialTap; }
    bool InterstitialsEnabled() const { return interstitialsEnabled; }
    PlayerController* GetPlayerController() const { return playerController_; }
    LevelIntroController* GetLevelIntroController() const { return levelIntroController_; }
    LevelSkinController* GetLevelSkinController() const { return levelSkinController_; }
    // Footsteps landed since the level started.
    int StepCount() const { return stepCount_; }

    void Inject(platform::di::Container& container) override;
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // Authored.
    std::string objectiveText;
    bool finishLineEnabled = true;
    // Lets the trigger work even when finishLineEnabled is false and the line is not shown.
    bool finishLineTriggerEnabled = false;
    bool showTutorialTap = false;
    bool showTutorialHold = false;
    bool interstitialsEnabled = true;
    // May be null; the character then starts at the level root's position.
    platform::Transform* startPosition = nullptr;
    FinishView* finishView = nullptr;

private:
    void OnPlayerFinish(const PlayerFinishSignal& signal);

    // Set in Awake, which throws when there is no character, so it is set once Awake has returned
    // normally.
    PlayerController* playerController_ = nullptr;
    LevelIntroController* levelIntroController_ = nullptr;
    LevelSkinController* levelSkinController_ = nullptr;
    const Settings* settings_ = nullptr;
    AbTestController* abTestController_ = nullptr;
    platform::di::Container* diContainer_ = nullptr;
    corvane::screens::ScreenController* tapTutorial_ = nullptr;
    corvane::screens::ScreenController* tapHoldTutorial_ = nullptr;
    // Raised by StaggerFinishSignal and read in Update, which ends the level as lost.
    bool hasStaggerFinished_ = false;
    // Put back to 0 when the intro is over, just before the base class starts the level.
    int stepCount_ = 0;
    // Owned here, and null when the settings name no character template.
    std::unique_ptr<platform::di::Container> playerContainer_;
};

}  // namespace stumbrix
