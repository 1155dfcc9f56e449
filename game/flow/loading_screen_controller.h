#pragma once
// The bootstrap scene's loading screen: waits for the publisher SDK, loads the game scene
// additively and stays up until the game controller removes it (at least 1.5 s after start).

#include <string>
#include "platform/async/promise.h"

#include "platform/core/object.h"

namespace corvane::views {
class ProgressView;
}

namespace stumbrix {

class LoadingScreenController : public platform::Component {
public:
    static void Describe(platform::Fields<LoadingScreenController> f);
    void Start() override;
    void Update() override;
    bool CanBeDestructed() const;
    void UpdateProgress(float progress);
    platform::Promise<> Destruct();
    float ShownProgress() const { return shown_; }
    bool SceneLoaded() const { return sceneLoaded_; }

    // Tests skip the minimum display time.
    static void SetMinimumSeconds(float seconds);

    platform::GameObject* progressBar = nullptr;  // authored: an Image filled to the progress
    // Authored: the bar that animates to the progress (it then fills the image itself).
    corvane::views::ProgressView* progressView = nullptr;
    // Authored: how long to wait for the publisher SDK before the game starts without ads.
    float sdkTimeout = 10;

    void OnDestroy() override;

private:
    void OnSdkInitialized();
    int sdkSubscription_ = 0;
    float currentInternalSceneLoadProgress_ = 0;
    float currentExternalProgress_ = 0;
    float addProgress_ = 0;
    double startTime_ = 0;
    bool started_ = false;
    bool sceneLoaded_ = false;
    bool isVsInitialized_ = false;
    float shown_ = 0;
    bool barMoving_ = false;
    float barTarget_ = 0;
};

// The bootstrap of a scene that starts without the loading screen: loads the game scene
// additively, makes it the active scene a frame later, and goes a frame after that.
class LoadNextSceneController : public platform::Component {
public:
    void Start() override;
};

// Runs at every start-up: brings stored data up to the current version.
class UpgradeController {
public:
    void Inject(platform::di::Container& container) { container_ = &container; }
    void PerformUpdate();

private:
    void UpgradeTo(const std::string& version);
    platform::di::Container* container_ = nullptr;
};

}  // namespace stumbrix
