/*
 * Runs the finish line from the player's touch to the celebration. The trigger only fires
 * PlayerFinishSignal, once; the flash, confetti and haptics wait until other code calls
 * PlayFinish. Start must have run before that, because it makes the material copy that PlayFinish
 * animates and gathers the confetti if none was authored.
 */
#include "game/levels/finish_view.h"

#include "game/flow/settings.h"
#include "game/flow/signals.h"
#include "game/player/player_controller.h"
#include "library/feedback/feedback_controller.h"
#include "platform/core/fields.h"
#include "platform/core/world.h"
#include "platform/di/container.h"
#include "platform/physics/collider.h"
#include "platform/render/material_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/tween/tween.h"

namespace stumbrix {

void FinishView::Inject(platform::di::Container& container) {
    container_ = &container;
}

void FinishView::Start() {
    if (confettiParticles.empty())
        for (auto* particles : gameObject().GetComponentsInChildren<platform::ParticleSystem>(true))
            confettiParticles.push_back(&particles->gameObject());
    if (!graphic) return;
    auto renderers =
        graphic->gameObject().GetComponentsInChildren<platform::MaterialRenderer>(true);
    // Without a material to copy, material_ stays null and PlayFinish leaves out the flash but
    // still plays the confetti and feedback.
    if (renderers.empty() || !renderers.front()->sharedMaterial()) return;
    // One copy for the whole line, so the flash lights every part of it together.
    material_ = std::make_shared<platform::Material>(*renderers.front()->sharedMaterial());
    for (auto* r : renderers) r->SetMaterial(material_);
}

// The trigger stays on if either flag is set: (false, true) hides the line yet still detects the
// player, and only (false, false) turns detection off.
void FinishView::SetEnabled(bool isEnabled, bool isTriggerEnabled) {
    if (graphic) graphic->gameObject().SetActive(isEnabled);
    if (triggerCollider) triggerCollider->SetEnabled(isEnabled || isTriggerEnabled);
}

void FinishView::SetGemsEnabled(bool isEnabled) {
    if (gemContainer) gemContainer->gameObject().SetActive(isEnabled);
}

void FinishView::OnTriggerEnter(platform::Collider& other) {
    if (finished_) return;
    if (!PlayerController::GetFromCollider(other)) return;
    // Set before firing, so further player colliders entering the trigger cannot send a second
    // signal.
    finished_ = true;
    if (container_) container_->Signals().TryFire(PlayerFinishSignal{false});
}

void FinishView::PlayFinish() {
    const Settings* settings = container_ ? container_->TryResolve<Settings>() : nullptr;
    if (material_ && settings) {
        auto& engine = world().GetSystem<platform::TweenEngine>();
        // The tween callbacks share ownership of the material, so it outlives the reset in
        // OnDestroy for as long as they exist.
        std::shared_ptr<platform::Material> m = material_;
        auto get = [m] { return m->emission(); };
        auto set = [m](platform::Color c) { m->SetEmission(c); };
        auto sequence = engine.Sequence();
        // The steps run in sequence: 0.1 s to the first colour, 0.1 s of hold and 0.6 s to the
        // second, 0.8 s in all.
        sequence->Append(engine.ToColor(get, set, settings->finishColor1, 0.1f));
        sequence->AppendInterval(0.1f);
        sequence->Append(engine.ToColor(get, set, settings->finishColor2, 0.6f));
        sequence->SetLink(LifeToken());
    }
    for (platform::GameObject* confetti : confettiParticles) {
        if (!confetti) continue;
        if (auto* particles = confetti->GetComponent<platform::ParticleSystem>()) particles->Play();
    }
    if (auto* feedback =
            container_ ? container_->TryResolve<corvane::feedback::FeedbackController>() : nullptr)
        feedback->Feedback(*this, platform::haptics::HapticTypes::HeavyImpact,
                           corvane::camera::CameraShakes::Light, true, -1);
}

void FinishView::RepositionConfettiTo(platform::Vec3 position) {
    // The offset is measured from the finish line, not from each burst, so the bursts keep their
    // spacing: a target 3 units further on in z gives each the same shift of 3.
    platform::Vec3 delta = position - transform().Position();
    for (platform::GameObject* confetti : confettiParticles)
        if (confetti) confetti->transform().Translate(delta);
}

void FinishView::OnDestroy() {
    material_.reset();
}

void FinishView::Describe(platform::Fields<FinishView> f) {
    f.Field("graphic", &FinishView::graphic);
    f.Field("trigger", &FinishView::triggerCollider);
    f.Field("gems", &FinishView::gemContainer);
}

}  // namespace stumbrix
