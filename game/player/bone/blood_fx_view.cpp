/*
 * Answers BoneCollideSignal with a burst at the contact and a stain on the ground, each picked at
 * random from the names in Settings. Inject subscribes, and OnBoneCollide filters the hits and
 * places both effects.
 */
#include "game/player/bone/blood_fx_view.h"

#include "game/flow/settings.h"
#include "game/player/player_signals.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/di/container.h"
#include "platform/physics/collider.h"

namespace stumbrix {

void BloodFxView::Inject(platform::di::Container& container) {
    container_ = &container;
    settings_ = container.TryResolve<Settings>();
    try {
        // A failed subscription is logged and leaves this component without effects instead of
        // stopping injection.
        container.Signals().Subscribe<BoneCollideSignal>(
            *this, [this](const BoneCollideSignal& s) { OnBoneCollide(s); });
    } catch (const platform::di::SignalError& e) {
        platform::Log::Error(*this, e.what());
    }
}

void BloodFxView::OnBoneCollide(const BoneCollideSignal& signal) {
    // The setting is read at each hit, so switching blood on or off applies from the next one.
    if (!settings_ || !settings_->enableBlood || !signal.Collision) return;
    const platform::Collision& c = *signal.Collision;
    platform::GameObject* other = c.collider ? &c.collider->gameObject() : c.gameObject;
    if (!other || other->Layer() != platform::layers::kWater || c.contacts.empty()) return;
    platform::World& w = world();
    const platform::ContactPoint& contact = c.contacts.front();
    // Counts hits that pass the filters, even when no effect is then created.
    ++bursts_;
    if (!settings_->bloodParticles.empty()) {
        // Range has to leave out its upper bound: three names need an index from 0 to 2. The check
        // above keeps an empty list from being indexed.
        const std::string& name = settings_->bloodParticles[static_cast<size_t>(
            w.random().Range(0, static_cast<int>(settings_->bloodParticles.size())))];
        if (platform::GameObject* burst = container_->Instantiate(name)) {
            // The normal's components are taken as Euler degrees, as the effect was authored.
            burst->transform().SetPositionAndRotation(contact.point,
                                                      platform::Quat::Euler(contact.normal));
        }
    }
    platform::GameObject* ground = w.Find("Ground");
    if (ground && !settings_->bloodStains.empty()) {
        const std::string& name = settings_->bloodStains[static_cast<size_t>(
            w.random().Range(0, static_cast<int>(settings_->bloodStains.size())))];
        // The stain takes only x and z from the contact; its height is fixed at 0.01 and its turn
        // about the vertical is random.
        if (platform::GameObject* stain = container_->Instantiate(name)) {
            stain->transform().SetPositionAndRotation(
                {contact.point.x, 0.01f, contact.point.z},
                platform::Quat::Euler(0, w.random().Range(0.0f, 360.0f), 0));
            stain->transform().SetParent(ground->transform().Parent());
        }
    }
}

}  // namespace stumbrix
