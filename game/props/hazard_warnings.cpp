/*
 * Warns of two props by marks on the ground that Start creates hidden through a shared helper. The
 * vehicle's mark is re-evaluated each Update: the gap between its nose and the character along z
 * decides whether it shows, where it falls and how quickly it flashes, and the same pass fades the
 * vehicle by distance from the camera. The hand's mark is placed once in Start by a ray to the
 * ground, and LateUpdate then changes only its opacity from the palm's distance to that spot.
 */
#include "game/props/hazard_warnings.h"

#include <algorithm>
#include <cmath>

#include "game/player/player_controller.h"
#include "game/props/prop_helpers.h"
#include "game/props/prop_views.h"
#include "library/camera/abstract_camera_controller.h"
#include "platform/core/world.h"
#include "platform/di/container.h"
#include "platform/physics/physics_world.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"

namespace stumbrix {

namespace {

// A flat, unlit, see-through mark that casts no shadow and stops nothing.
platform::MeshRenderer* MakeMark(platform::Component& owner, const char* name,
                                 platform::MeshKind shape, platform::Color color) {
    platform::GameObject* mark = owner.world().CreateObject(name, level_props::LevelRoot(owner));
    mark->SetLayer(platform::layers::kIgnoreRaycast);
    auto* renderer = mark->AddComponent<platform::MeshRenderer>();
    renderer->SetShape(shape);
    auto material = std::make_shared<platform::Material>(name, color);
    material->transparent = true;
    material->castShadows = false;
    material->SetFloat("_Unlit", 1);
    renderer->SetMaterial(material);
    renderer->castShadows = false;
    renderer->receiveShadows = false;
    // Starts hidden, so nothing shows at the creation pose before the caller has placed the mark.
    mark->SetActive(false);
    return renderer;
}

}  // namespace

// ---- ApproachWarningView ----

void ApproachWarningView::Inject(platform::di::Container& container) {
    container_ = &container;
}

void ApproachWarningView::Start() {
    markerRenderer_ = MakeMark(*this, "Approach Lights", platform::MeshKind::Box, colorA);
    marker_ = &markerRenderer_->gameObject();
    marker_->transform().SetLocalScale(size);
}

PlayerController* ApproachWarningView::Player() {
    // An empty lookup is not cached, so it is tried again on each call until a character resolves.
    if (!player_ && container_) player_ = container_->TryResolve<PlayerController>();
    return player_;
}

bool ApproachWarningView::Driving() const {
    auto* vehicle = GetComponent<AmbulanceView>();
    // A prop without an AmbulanceView counts as driving, so the warning also works on vehicles
    // that never park.
    return !vehicle || vehicle->Driving();
}

bool ApproachWarningView::WarningShown() const {
    return marker_ && marker_->ActiveSelf();
}

platform::Vec3 ApproachWarningView::WarningPosition() const {
    return marker_ ? marker_->transform().Position() : platform::Vec3{};
}

void ApproachWarningView::Update() {
    if (!marker_) return;
    PlayerController* player = Player();
    platform::Vec3 self = transform().Position();
    float nose = self.z + front;
    float ahead = player && player->Target() ? player->Target()->Position().z - nose : -1;
    // Dark while parked, once it has gone past the character, and while still far behind.
    bool show = Driving() && player && ahead > -front && ahead < warnDistance;
    marker_->SetActive(show);
    // Runs before the early return, so the vehicle keeps fading, and turns solid again, while its
    // lights are dark.
    Fade();
    if (!show) return;
    // With the default values and the nose at z 10, a character at 30 puts the lights at 18 (the
    // lead), while one at 14 holds them back to 16.5.
    float z = std::min(nose + lead, player->Target()->Position().z + pastCharacter);
    // On whatever the road is there (the kerb of a pavement included).
    platform::Vec3 at{self.x, self.y + 3, z};
    platform::RaycastHit hit;
    // The ray starts 3 above the vehicle's origin and reaches 8, so it finds ground down to 5
    // below it, on the kWater layer only. On a miss the mark falls back to the vehicle's own
    // height.
    if (world().GetSystem<platform::PhysicsWorld>().RayCast(at, {0, -1, 0}, hit, 8,
                                                            1u << platform::layers::kWater))
        at.y = hit.point.y + size.y;
    else
        at.y = self.y + size.y;
    marker_->transform().SetPosition(at);
    // Faster as it closes in: the rhythm itself says how near it is.
    float closeness = std::clamp(1 - ahead / warnDistance, 0.0f, 1.0f);
    // The phase is accumulated rather than computed from the clock, so a changing rate never makes
    // the flash jump. With the defaults, a gap of 30 gives 2 flashes a second, 15 gives 5 and 0
    // gives 8.
    phase_ += world().time().deltaTime * flashRate * (1 + 3 * closeness);
    bool first = std::fmod(phase_, 1.0f) < 0.5f;
    markerRenderer_->material()->SetColor(first ? colorA : colorB);
}

void ApproachWarningView::Fade() {
    auto* camera =
        container_ ? container_->TryResolve<corvane::camera::AbstractCameraController>() : nullptr;
    if (!camera) return;
    platform::Vec3 eye = camera->transform().Position();
    for (auto* renderer : gameObject().GetComponentsInChildren<platform::MeshRenderer>()) {
        float distance = (renderer->transform().Position() - eye).Length();
        // The lower bound on the divisor avoids dividing by zero when both fade distances are
        // equal. With the defaults, a part 4.25 from the camera gets t 0.5 and alpha 0.625.
        float t =
            std::clamp((distance - fadeNear) / std::max(fadeFar - fadeNear, 1e-3f), 0.0f, 1.0f);
        float alpha = fadedAlpha + (1 - fadedAlpha) * t;
        // Solid renderers keep their shared material until they first need to fade.
        if (alpha < 0.999f || renderer->DrawMaterial().alpha() < 0.999f)
            renderer->material()->SetAlpha(alpha);
    }
}

// ---- DropShadowView ----

void DropShadowView::Start() {
    renderer_ =
        MakeMark(*this, "Hand Shadow", platform::MeshKind::Cylinder, platform::Color{0, 0, 0, 0});
    shadow_ = &renderer_->gameObject();
    // Where the palm comes down: found once, the prop turns about a point that stays put.
    landing_ = transform().Position() + platform::Quat::Euler(landingAngles) * casterOffset;
    platform::RaycastHit hit;
    bool ground = world().GetSystem<platform::PhysicsWorld>().RayCast(
        landing_ + platform::Vec3{0, 1.5f, 0}, {0, -1, 0}, hit, 4, 1u << platform::layers::kWater);
    if (ground) {
        // Lifted slightly so that the mark does not lie in the same plane as the ground and
        // flicker.
        landing_ = hit.point + platform::Vec3{0, 0.015f, 0};
        shadow_->transform().SetPosition(landing_);
        // Only the yaw of the landing pose is kept, so the mark lies flat however the hand is
        // tilted.
        shadow_->transform().SetRotation(
            platform::Quat::Euler({0, platform::Quat::Euler(landingAngles).EulerAngles().y, 0}));
        shadow_->transform().SetLocalScale(size);
    }
    // Without ground under the landing point the mark stays hidden, and LateUpdate then has
    // nothing to do.
    shadow_->SetActive(ground);
}

bool DropShadowView::ShadowShown() const {
    return shadow_ && shadow_->ActiveSelf();
}

platform::Vec3 DropShadowView::ShadowPosition() const {
    return shadow_ ? shadow_->transform().Position() : platform::Vec3{};
}

float DropShadowView::ShadowAlpha() const {
    return renderer_ ? renderer_->DrawMaterial().alpha() : 0;
}

void DropShadowView::LateUpdate() {
    if (!shadow_ || !shadow_->ActiveSelf()) return;
    platform::Vec3 palm = transform().TransformPoint(casterOffset);
    // Goes from 0 at maxDistance or beyond to 1 at the landing point. With the defaults, a palm 1
    // away gives 0.75 and an opacity of 0.48.
    float near =
        1 - std::clamp((palm - landing_).Length() / std::max(maxDistance, 1e-3f), 0.0f, 1.0f);
    renderer_->material()->SetColor(
        platform::Color{0.05f, 0.05f, 0.12f, faintest + (darkest - faintest) * near});
}

}  // namespace stumbrix
