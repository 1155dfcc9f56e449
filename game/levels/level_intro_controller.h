#pragma once
// The camera intro of a level: the camera starts away from the character and zooms in.

#include "platform/async/promise.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace stumbrix {

// Default zooms from the pose authored in the scene, Short from an offset to the character taken
// from the settings; each has its own duration and curve.
enum class LevelIntroTypes { Short = 0, Default = 1 };

class PlayerController;
struct Settings;

// Where the intro's camera is at progress t (0 to 1) of its way from `start` to `end` round the
// character standing at `centre`: bearing, distance and height about it go evenly from the one
// to the other (the shorter way round), the distance never below `clearance`.
platform::Vec3 IntroCameraPosition(platform::Vec3 centre, platform::Vec3 start, platform::Vec3 end,
                                   float t, float clearance);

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
