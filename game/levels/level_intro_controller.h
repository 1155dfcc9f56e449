/*
 * Declares the component that holds which intro a level uses and plays it; SetShowLevelIntro is
 * meant to be called before TryPlayLevelIntro.
 */
#pragma once
// The camera intro of a level: the camera starts away from the character and zooms in.

#include "platform/async/promise.h"
#include "platform/core/object.h"

namespace stumbrix {

// Default zooms from the pose authored in the scene, Short from an offset to the character taken
// from the settings; each has its own duration and curve.
enum class LevelIntroTypes { Short = 0, Default = 1 };

class PlayerController;
struct Settings;

class LevelIntroController : public platform::Component {
public:
    void SetShowLevelIntro(bool show, LevelIntroTypes type);
    platform::Promise<> TryPlayLevelIntro();
    bool ShowLevelIntro() const { return showLevelIntro_; }
    LevelIntroTypes IntroType() const { return levelIntroType_; }

    void Inject(platform::di::Container& container) override;

    // Overwritten by Inject when the level has a "Camera Start" object.
    platform::Transform* cameraStartPosition = nullptr;

private:
    void SetCameraForPlaying();
    PlayerController* Player();

    platform::di::Container* container_ = nullptr;
    const Settings* settings_ = nullptr;
    PlayerController* playerController_ = nullptr;
    bool showLevelIntro_ = false;
    LevelIntroTypes levelIntroType_ = LevelIntroTypes::Short;
};

}  // namespace stumbrix
