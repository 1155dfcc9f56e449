#pragma once
// The sea under a course. A body that falls in splashes once (spray and the sound "Splash"),
// then moves as in water, slowed; while the level lives the camera goes no lower than the water
// line, so it looks down on the body instead of following it under.

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace corvane::camera {
class AbstractFollowCameraController;
}

namespace stumbrix {

class PlayerController;

class WaterView : public platform::Component {
public:
    static void Describe(platform::Fields<WaterView> f);
    void Inject(platform::di::Container& container) override;
    void Update() override;
    void OnDestroy() override;

    float SurfaceHeight() const;
    bool HasSplashed() const { return splashed_; }

    // Authored.
    float surfaceOffset = 0;               // the surface's height above this object
    float waterDrag = 12;                  // of every bone once in the water
    float cameraFloorAboveSurface = 0.6f;  // where the camera's follow stops

private:
    void Splash(platform::Vec3 at);

    platform::di::Container* container_ = nullptr;
    PlayerController* player_ = nullptr;
    uint64_t playerEpoch_ = 0;
    corvane::camera::AbstractFollowCameraController* camera_ = nullptr;
    bool splashed_ = false;
};

}  // namespace stumbrix
