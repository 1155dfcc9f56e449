#include "game/levels/win_controllers.h"

#include "game/flow/signals.h"
#include "game/player/player_controller.h"
#include "game/props/collider_relay.h"
#include "game/props/prop_helpers.h"
#include "platform/core/fields.h"
#include "platform/core/world.h"
#include "platform/di/container.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_renderer.h"
#include "platform/tween/tween.h"

namespace stumbrix {

void AbstractWinController::Inject(platform::di::Container& container) {
    container_ = &container;
}

void AbstractWinController::Finish() {
    if (isFinished_) return;
    // Set before firing, so a handler that calls Finish again while the signal is being delivered
    // gets nothing.
    isFinished_ = true;
    if (container_) container_->Signals().TryFire(PlayerFinishSignal{false});
}

PlayerController* AbstractWinController::Player() {
    // Looked up on first use and retried while absent; once found, the same player is kept.
    if (!playerController_ && container_)
        playerController_ = container_->TryResolve<PlayerController>();
    return playerController_;
}

void GraveWinController::Start() {
    if (!colliderRelay) return;
    // The relay keeps the handler, so it holds a Ref and tests it before calling back into this
    // controller. Leaving the trigger is ignored.
    platform::Ref<GraveWinController> self(this);
    colliderRelay->Trigger.Add([self](platform::Collider& other, bool entered) {
        if (self && entered) self->OnRelayTrigger(other);
    });
}

void GraveWinController::OnRelayTrigger(platform::Collider& other) {
    PlayerController* player = Player();
    if (!player || player->Head() != &other.transform() || IsFinished()) return;
    player->WatchFinishFrom(cameraModel);
    Finish();
}

void VendingMachineWinController::Awake() {
    // The can only serves as a pattern; ShootCan activates its copies.
    if (can) can->gameObject().SetActive(false);
}

void VendingMachineWinController::Start() {
    if (!vendingMachineRelay) return;
    platform::Ref<VendingMachineWinController> self(this);
    vendingMachineRelay->Trigger.Add([self](platform::Collider& other, bool entered) {
        if (self && entered) self->OnRelayTrigger(other);
    });
}

void VendingMachineWinController::OnRelayTrigger(platform::Collider& other) {
    if (finished_ || other.gameObject().Layer() != platform::layers::kWater) return;
    finished_ = true;
    level_props::PlayPropSound(*this, crashSound);
    ShootCan();
    auto& engine = world().GetSystem<platform::TweenEngine>();
    platform::Ref<VendingMachineWinController> self(this);
    auto sequence = engine.Sequence();
    // With the can already shot above, this makes eleven: one now, then ten at 1.0, 1.1 and so on
    // up to 1.9 seconds. Finish below does not wait for them.
    sequence->AppendInterval(1.0f);
    for (int i = 0; i < 10; ++i) {
        sequence->AppendCallback([self] {
            if (self) self->ShootCan();
        });
        if (i < 9) sequence->AppendInterval(0.1f);
    }
    // Ties the sequence to this component's life, so it does not run on after it.
    sequence->SetLink(LifeToken());
    Finish();
}

void VendingMachineWinController::ShootCan() {
    if (!can) return;
    platform::Transform& tpl = can->transform();
    platform::GameObject* copy = world().CreateObject(can->gameObject().Name(), &transform());
    // A copy of the template, made visible: its look (mesh, materials, size) and its body's
    // mass, free to fly, with a round collider of the can's size.
    copy->transform().SetPositionAndRotation(tpl.Position(), tpl.Rotation());
    copy->transform().SetLocalScale(tpl.LossyScale());
    copy->SetLayer(can->gameObject().Layer());
    if (auto* look = can->GetComponent<platform::MeshRenderer>()) {
        auto* renderer = copy->AddComponent<platform::MeshRenderer>();
        renderer->SetMesh(look->mesh());
        renderer->SetSharedMaterials(look->sharedMaterials());
        renderer->castShadows = look->castShadows;
        renderer->receiveShadows = look->receiveShadows;
    }
    auto* body = copy->AddComponent<platform::Rigidbody>();
    body->SetMass(can->Mass());
    // The collider's radius is in the copy's scaled space: half the can's width.
    copy->AddComponent<platform::SphereCollider>()->SetRadius(0.5f);
    copy->SetActive(true);
    platform::Vec3 direction{};
    PlayerController* player = Player();
    if (player && player->Head()) {
        platform::Vec3 d = player->Head()->Position() - tpl.Position();
        if (d.Length() >= 0.00001f) direction = d.Normalized();
    }
    body->SetVelocity(direction * canForce);
}

void GraveWinController::Describe(platform::Fields<GraveWinController> f) {
    f.Field("relay", &GraveWinController::colliderRelay);
    f.Field("cameraOffset", [](GraveWinController& g) -> platform::Vec3& {
         return g.cameraModel.offset;
     }).Note("the camera watching the pit");
    f.Field("cameraAngle",
            [](GraveWinController& g) -> platform::Vec3& { return g.cameraModel.angle; });
    f.Field("cameraSmoothTime",
            [](GraveWinController& g) -> float& { return g.cameraModel.smoothTime; });
}

void VendingMachineWinController::Describe(platform::Fields<VendingMachineWinController> f) {
    f.Field("minCollisionForce", &VendingMachineWinController::minCollisionForce)
        .Note("kept for the content; not read");
    f.Field("canForce", &VendingMachineWinController::canForce);
    f.Field("vendingMachine", &VendingMachineWinController::vendingMachine);
    f.Field("relay", &VendingMachineWinController::vendingMachineRelay);
    f.Field("can", &VendingMachineWinController::can);
    f.Field("crashSound", &VendingMachineWinController::crashSound);
}

}  // namespace stumbrix
