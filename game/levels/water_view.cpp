#include "game/levels/water_view.h"

#include "game/player/player_controller.h"
#include "game/sound/sound_controller.h"
#include "library/camera/abstract_follow_camera_controller.h"
#include "platform/core/fields.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/di/container.h"
#include "platform/physics/rigidbody.h"
#include "platform/ragdoll/active_ragdoll.h"
#include "platform/render/particle_system.h"

namespace stumbrix {

void WaterView::Inject(platform::di::Container& container) {
    container_ = &container;
    // The cast gives null when no camera is registered or it is of another kind; the floor calls
    // are then skipped and the splash still works.
    camera_ = dynamic_cast<corvane::camera::AbstractFollowCameraController*>(
        container.TryResolve<corvane::camera::AbstractCameraController>());
}

float WaterView::SurfaceHeight() const {
    return transform().Position().y + surfaceOffset;
}

void WaterView::Update() {
    float surface = SurfaceHeight();
    // Set before the early return below, so the floor goes on following the surface after the
    // splash. With this object at y = -3 and surfaceOffset 0.5 the surface is -2.5 and the default
    // floor -1.9.
    if (camera_) camera_->SetFloor(surface + cameraFloorAboveSurface);
    if (splashed_ || !container_) return;
    // Asked every frame: the level's character is looked up again only once a component came
    // or went.
    if (!player_ || playerEpoch_ != world().ComponentEpoch()) {
        player_ = container_->TryResolve<PlayerController>();
        playerEpoch_ = world().ComponentEpoch();
    }
    auto* player = player_;
    platform::ActiveRagdoll* ragdoll = player ? player->GetRagdoll() : nullptr;
    if (!ragdoll) return;
    for (const platform::Muscle& m : ragdoll->Muscles()) {
        if (!m.rigidbody) continue;
        platform::Vec3 p = m.rigidbody->transform().Position();
        // A bone exactly at the surface counts as in the water.
        if (p.y > surface) continue;
        Splash({p.x, surface, p.z});
        // Water holds the body back: it sinks slowly where the camera can still see it.
        for (const platform::Muscle& bone : ragdoll->Muscles())
            if (bone.rigidbody) {
                bone.rigidbody->SetDrag(waterDrag);
                bone.rigidbody->SetAngularDrag(waterDrag * 0.5f);
            }
        // One bone is enough: the inner loop has already slowed them all.
        return;
    }
}

void WaterView::Splash(platform::Vec3 at) {
    splashed_ = true;
    platform::GameObject* spray = world().CreateObject("Splash", transform().Parent());
    spray->transform().SetPosition(at + platform::Vec3{0, 0.02f, 0});
    auto* particles = spray->AddComponent<platform::ParticleSystem>();
    particles->duration = 0.2f;
    particles->bursts = {{0, 70}};
    particles->shape = platform::ParticleSystem::Shape::Hemisphere;
    particles->radius = 0.35f;
    particles->startSpeed = {2.5f, 6.0f};
    particles->startLifetime = {0.6f, 1.1f};
    particles->startSize = {0.08f, 0.2f};
    particles->startColors = {
        platform::Color::White(), {0.78f, 0.92f, 1.0f, 1}, {0.55f, 0.82f, 0.98f, 1}};
    particles->gravityModifier = 1.2f;
    particles->endSize = 0.5f;
    particles->particleShape = platform::ParticleSystem::ParticleShape::Circle;
    particles->Play();
    SoundController::TryPlay("Splash");
    platform::Log::Info(*this, fmt::format("Splash at ({:.1f}, {:.1f}) on frame {}", at.x, at.z,
                                           world().time().frameCount));
}

void WaterView::OnDestroy() {
    // The next level decides its own floor.
    if (camera_) camera_->SetFloor(corvane::camera::AbstractFollowCameraController::Lowest());
}

void WaterView::Describe(platform::Fields<WaterView> f) {
    f.Field("surfaceOffset", &WaterView::surfaceOffset);
    f.Field("waterDrag", &WaterView::waterDrag);
    f.Field("cameraFloorAboveSurface", &WaterView::cameraFloorAboveSurface);
}

}  // namespace stumbrix
