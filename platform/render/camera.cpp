/*
 * Picks the main camera and converts between world space, viewport and pixels. The matrices and
 * conversions share one convention, with the view looking along local +Z, and take their
 * proportions from the same screen size, so projecting a point and casting a ray back agree.
 */
#include "platform/render/camera.h"

#include <cmath>

#include "platform/core/world.h"
#include "platform/input/input.h"

namespace platform {

Camera* Camera::Main(const World& world) {
    Camera* first = nullptr;
    for (Component* entry : world.Tracked<Camera>()) {
        auto* c = static_cast<Camera*>(entry);
        if (!c->IsActiveAndEnabled()) continue;
        if (c->gameObject().Tag() == "MainCamera") return c;
        // Remembered as the fallback while the search for a tagged camera goes on.
        if (!first) first = c;
    }
    return first;
}

Camera* Camera::main() {
    return World::HasCurrent() ? Main(World::Current()) : nullptr;
}

// The portrait fallback also covers a zero-sized screen, which would otherwise make Aspect divide
// by zero.
Vec2 Camera::ScreenSize() const {
    if (auto* input = world().FindSystem<Input>()) {
        Vec2 s = input->ScreenSize();
        if (s.x > 0 && s.y > 0) return s;
    }
    return {1080, 1920};
}

float Camera::Aspect() const {
    Vec2 s = ScreenSize();
    return s.x / s.y;
}

Mat4 Camera::ViewMatrix() const {
    const Transform& t = transform();
    // Unit scale keeps the object's own scale out of the view.
    return Mat4::TRS(t.Position(), t.Rotation(), Vec3::One()).Inverse();
}

Mat4 Camera::ProjectionMatrix() const {
    return Mat4::Perspective(fieldOfView, Aspect(), nearClip, farClip);
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
    Vec3 local = ViewMatrix().MultiplyPoint(world);
    float tanHalf = std::tan(fieldOfView * 0.5f * kDeg2Rad);
    float z = local.z;
    // Avoids dividing by zero in the camera's plane; the returned z stays unclamped.
    float depth = std::abs(z) < 1e-6f ? 1e-6f : z;
    float ndcX = local.x / (depth * tanHalf * Aspect());
    float ndcY = local.y / (depth * tanHalf);
    return {ndcX * 0.5f + 0.5f, ndcY * 0.5f + 0.5f, z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    Vec3 v = WorldToViewportPoint(world);
    Vec2 s = ScreenSize();
    return {v.x * s.x, v.y * s.y, v.z};
}

Ray Camera::ScreenPointToRay(Vec2 screen) const {
    Vec2 s = ScreenSize();
    float tanHalf = std::tan(fieldOfView * 0.5f * kDeg2Rad);
    // Undoes the projection: on a 1080 wide screen, pixel 810 gives 0.5 before scaling.
    float x = (screen.x / s.x * 2 - 1) * tanHalf * Aspect();
    float y = (screen.y / s.y * 2 - 1) * tanHalf;
    Vec3 dir = transform().TransformDirection(Vec3{x, y, 1}.Normalized());
    return {transform().Position(), dir.Normalized()};
}

}  // namespace platform
