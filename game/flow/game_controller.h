#pragma once
// The game's main loop: the start-up chain, the answers to play, next, retry and home, and the
// end of every level. Every flow is a promise chain; screens only fire signals.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/async/promise.h"
#include "platform/core/object.h"

namespace corvane {
class AbstractLevelManagementController;
}
namespace corvane::screens {
class ScreenController;
}

namespace stumbrix {

class LevelController;
class GameplayScreenController;
class MainScreenController;
class WinScreenController;
class CurrencyScreenController;

struct LevelFinishedInfo {
    std::string levelName;
    int levelProgression = 0;
    bool success = false;
    double seconds = 0;    // game time from the level's start to its finish
    int steps = 0;         // footsteps landed while it ran
    int coins = 0;         // coins collected since the last finished level was stored
    int world = 0;         // 0-based world the level belongs to
    std::string skin;      // the skin worn in the level; empty for the built-in look
    bool skipped = false;  // won by watching the skip video
};

// An empty base with an overridable start, kept for the library's game controllers.
class AbstractGameController : public platform::Component {
public:
    void Start() override { OnStart(); }

protected:
    virtual void OnStart() {}
};

class GameController : public AbstractGameController {
public:
    GameController();
    ~GameController() override;

    // The level scene that is loaded now; between an unload and the next load it is the old one.
    // Null once the level's scene is gone: between an unload and the next load nothing is current.
    LevelController* CurrentLevel() const { return currentLevel_.Get(); }

    // Flow steps.
    platform::Promise<> TryShowMainMenu();
    void PlayLevel();
    platform::Promise<> LoadCurrentLevel(bool isFromMainMenu,
                                         std::function<void(float)> progress = {});
    platform::Promise<> LoadCurrentLevelAndPlay();
    platform::Promise<> RetryLevel();
    platform::Promise<> CleanMemory();
    std::vector<platform::Promise<>> TryShowGameplayAndCurrencyScreen();
    platform::Promise<> TryShowCurrencyScreen();
    void TryShowWorldProgress();
    platform::Promise<> TryShowInterstitialAd();

    // Signal handlers.
    void OnPlayClicked();
    void OnNextLevelClicked();
    void OnRetryLevelClicked();
    void OnHomeClicked();
    void OnLevelFinished(LevelController* level, bool success);
    void OnCurrencyCollected();

    bool ShowLevelIntroFlag() const { return showLevelIntro_; }
    bool ShowWorldProgressInNextLevel() const { return showWorldProgressInNextLevel_; }
    float AddedCurrencyTimeDelay() const { return addedCurrencyTimeDelay_; }
    // True once the start-up chain has removed the loading screen.
    bool IsStarted() const { return started_; }
    // Told about every finished level once what it changed (index, progression, tries, world
    // and skin progress) is committed to the store (autoplayer, tests).
    void SetLevelFinishedCallback(std::function<void(const LevelFinishedInfo&)> callback) {
        finishedCallback_ = std::move(callback);
    }
    // Reports the finished levels whose changes are committed by now; the frame loop does it
    // every frame, the host once more after the commit at quit.
    void ReportStoredFinishes();
    // Finished levels held back because their changes are not on disk (yet).
    size_t UnreportedFinishes() const { return reports_.size() + (unstoredFinish_ ? 1 : 0); }

    void Inject(platform::di::Container& container) override;
    void Update() override;
    void OnDestroy() override;
    // A level finished but not yet stored when the player leaves is stored now.
    void OnApplicationQuit() override;

protected:
    void OnStart() override;

private:
    struct Services;
    // What a finished level changes in the stored progress, in one frame, so it is committed
    // in one transaction; then its report waits for that commit.
    void StoreFinishedLevel();
    struct Report {
        LevelFinishedInfo info;
        uint64_t ticket = 0;
    };
    std::unique_ptr<Services> services_;
    std::function<void(const LevelFinishedInfo&)> finishedCallback_;
    std::optional<LevelFinishedInfo> unstoredFinish_;
    std::vector<Report> reports_;
    double levelStartTime_ = 0;
    platform::di::Container* container_ = nullptr;
    platform::Ref<LevelController> currentLevel_;
    bool showLevelIntro_ = true;
    bool showWorldProgressInNextLevel_ = false;
    float addedCurrencyTimeDelay_ = 0;
    int coinsSinceLastStore_ = 0;
    bool started_ = false;
    std::vector<std::function<void()>> unsubscribe_;
};

}  // namespace stumbrix
