/*
 * Steps the physics by hand when automatic stepping is off, and does the small set-up of the
 * pack's surfaces: finding their mover, freeing their pivots or recording their movement.
 */
#include "game/props/pack_surfaces.h"

#include <algorithm>

#include "game/props/moving_platform_mover.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"

namespace quenby::puffcourse {

void QuenbyPhysicsUpdater::Update() {
    auto& physics = world().GetSystem<platform::PhysicsWorld>();
    const auto& time = world().time();
    if (physics.autoSimulation || time.timeScale == 0) return;
    // Keeps the step above zero: a frame time of 0 is simulated as 0.00001 s.
    physics.Simulate(world(), std::max(time.deltaTime, updateThreshold));
}

void BalancingPlatformAxes::Start() {
    if (balanceAxis) balanceAxis->SetParent(transform().Parent(), true);
}

void BalancingPlatformCenter::Start() {
    if (balanceCenter) balanceCenter->SetParent(transform().Parent(), true);
}

void FlexPlatformObstacle::Awake() {
    // Without a mesh collider the shape stays empty.
    if (auto* mesh = GetComponent<platform::MeshCollider>()) shape_ = mesh->Points();
}

void MovingPlatformGround::Start() {
    mover_ = gameObject().GetComponentInParent<MovingPlatformMover>();
}

void MovingPlatformObstacle::Start() {
    mover_ = gameObject().GetComponentInParent<MovingPlatformMover>();
}

void RigidbodyObstacle::Start() {
    // Seeded here so that the first delta is the movement since Start, not the distance from the
    // world origin.
    last_ = transform().Position();
}

void RigidbodyObstacle::Update() {
    const platform::Vec3 now = transform().Position();
    delta_ = now - last_;
    last_ = now;
}

void TrampolineSurface::Awake() {
    if (!up) up = &transform();
}

}  // namespace quenby::puffcourse
