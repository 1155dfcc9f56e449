#include "game/levels/level_intro_controller.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "game/flow/camera_controller.h"
#include "game/flow/settings.h"
#include "game/levels/level_controller.h"
#include "game/player/player_controller.h"
#include "platform/core/world.h"
#include "platform/di/container.h"
#include "platform/tween/tween.h"

namespace stumbrix {

using platform::Promise;

namespace {

// The camera is bound under its abstract type; one that is not a CameraController gives null and
// is treated like no camera.
CameraController* FindCamera(platform::di::Container* container) {
    if (!container) return nullptr;
    if (auto* camera = container->TryResolve<corvane::camera::AbstractCameraController>())
        return dynamic_cast<CameraController*>(camera);
    return nullptr;
}

}  // namespace

platform::Vec3 IntroCameraPosition(platform::Vec3 centre, platform::Vec3 start, platform::Vec3 end,
                                   float t, float clearance) {
    platform::Vec3 from = start - centre, to = end - centre;
    float r0 = std::hypot(from.x, from.z), r1 = std::hypot(to.x, to.z);
    float a1 = std::atan2(to.x, to.z);
    // Straight above or below the character the start has no bearing of its own: the end's.
    float a0 = r0 > 1e-4f ? std::atan2(from.x, from.z) : a1;
    float turn = std::remainder(a1 - a0, 2 * std::numbers::pi_v<float>);
    float r = std::max(r0 + (r1 - r0) * t, clearance);
    float a = a0 + turn * t;
    return centre + platform::Vec3{r * std::sin(a), from.y + (to.y - from.y) * t, r * std::cos(a)};
}

void LevelIntroController::Inject(platform::di::Container& container) {
    container_ = &container;
    settings_ = &container.Resolve<Settings>();
    // The level scene authors the full intro's camera pose as an object named "Camera Start".
    for (auto* level : container.GetWorld().FindObjectsOfType<LevelController>(true))
        if (level->gameObject().GetScene() == container.GetScene())
            if (auto* start = level->transform().FindDeep("Camera Start"))
                cameraStartPosition = start;
}

PlayerController* LevelIntroController::Player() {
    // Looked up on demand, as the character may not exist yet at Inject. A failed lookup is not
    // remembered, so the next call tries again.
    if (!playerController_ && container_) {
        if (auto* level = container_->TryResolve<PlayerController>()) playerController_ = level;
    }
    return playerController_;
}

void LevelIntroController::SetShowLevelIntro(bool show, LevelIntroTypes type) {
    // Stored before the camera test, so the choice holds even when no camera is found.
    showLevelIntro_ = show;
    levelIntroType_ = type;
    CameraController* camera = FindCamera(container_);
    PlayerController* player = Player();
    if (!camera) return;
    if (show || settings_->recordMode) {
        // The camera must stop following, and any zoom still running on it must end, or either
        // could pull it off the pose set next.
        camera->SetTarget(nullptr);
        world().GetSystem<platform::TweenEngine>().KillTarget(&camera->transform());
        if (type == LevelIntroTypes::Default) {
            // Without a "Camera Start" object the camera stays where it is and zooms in from
            // there.
            if (cameraStartPosition)
                camera->transform().SetPositionAndRotation(cameraStartPosition->Position(),
                                                           cameraStartPosition->Rotation());
        } else if (player && player->Target()) {
            // The short pose is relative to the character: a target at (0, 1, 0) with an offset of
            // (0, 3, -6) puts the camera at (0, 4, -6).
            camera->transform().SetPositionAndRotation(
                player->Target()->Position() + settings_->startCameraModel.offset,
                platform::Quat::Euler(settings_->startCameraModel.angle));
        }
    } else {
        // The model and target go in first, because SetToTarget follows on from them.
        SetCameraForPlaying();
        camera->SetToTarget();
    }
}

void LevelIntroController::SetCameraForPlaying() {
    CameraController* camera = FindCamera(container_);
    PlayerController* player = Player();
    if (!camera) return;
    camera->SetCameraModel(settings_->cameraModel);
    camera->SetTarget(player ? player->Target() : nullptr);
}

Promise<> LevelIntroController::TryPlayLevelIntro() {
    if (!showLevelIntro_ && !settings_->recordMode) return Promise<>::Resolved();
    CameraController* camera = FindCamera(container_);
    PlayerController* player = Player();
    if (!camera || !player || !player->Target()) {
        SetCameraForPlaying();
        return Promise<>::Resolved();
    }
    bool isDefault = levelIntroType_ == LevelIntroTypes::Default;
    float duration = isDefault ? settings_->levelStartZoomInDurationDefault
                               : settings_->levelStartZoomInDurationShort;
    platform::Vec3 position = player->Target()->Position() + settings_->cameraModel.offset;
    platform::Vec3 angle = settings_->cameraModel.angle;

    auto& engine = world().GetSystem<platform::TweenEngine>();
    platform::Transform& t = camera->transform();
    // The camera comes round the character rather than through it: bearing, distance and height
    // about the character go from the start pose's to the playing pose's, the distance never
    // below the clearance. The camera's turn follows the bearing, so it keeps facing the body.
    platform::Vec3 centre = player->Target()->Position();
    platform::Vec3 start = t.Position();
    float clearance = settings_->introCameraClearance;
    platform::Transform* rig = &t;
    auto progress = std::make_shared<float>(0.0f);
    auto move = engine.To<float>(
        [progress] { return *progress; },
        [progress, rig, centre, start, position, clearance](float v) {
            *progress = v;
            rig->SetPosition(IntroCameraPosition(centre, start, position, v, clearance));
        },
        1.0f, duration);
    auto turn = engine.Rotate(t, angle, duration);
    for (const platform::TweenPtr& tween : {platform::TweenPtr(move), turn}) {
        if (isDefault)
            tween->SetEase(settings_->levelStartZoomCurveDefault);
        else
            tween->SetEase(settings_->levelStartZoomCurveShort);
        tween->SetTarget(&t);
    }
    Promise<> moved, turned;
    move->OnComplete([moved]() mutable { moved.Resolve(); });
    turn->OnComplete([turned]() mutable { turned.Resolve(); });
    platform::Ref<LevelIntroController> self(this);
    return Promise<>::All({moved, turned}).Then([self] {
        if (self) self->SetCameraForPlaying();
    });
}

}  // namespace stumbrix
