/*
 * Declares the finish line component, which joins authored scene references with the state of a
 * single finish. The graphic, trigger and gem container may each be null, and the methods then
 * skip that part.
 */
#pragma once
// The finish line: its trigger wins the level; PlayFinish flashes the line and pops the confetti.

#include <memory>
#include <vector>

#include "library/feedback/feedback_object.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace platform {
class Material;
class ParticleSystem;
}  // namespace platform

namespace stumbrix {

class FinishView : public platform::Component, public corvane::feedback::IFeedbackObject {
public:
    static void Describe(platform::Fields<FinishView> f);
    void SetEnabled(bool isEnabled, bool isTriggerEnabled);
    void SetGemsEnabled(bool isEnabled);
    void PlayFinish();
    void RepositionConfettiTo(platform::Vec3 position);
    // Tells that the player has touched the trigger, not that the celebration has played.
    bool IsFinished() const { return finished_; }

    void Inject(platform::di::Container& container) override;
    void Start() override;
    void OnTriggerEnter(platform::Collider& other) override;
    void OnDestroy() override;

    // Authored.
    std::vector<platform::GameObject*> confettiParticles;
    platform::Transform* graphic = nullptr;
    platform::Collider* triggerCollider = nullptr;
    platform::Transform* gemContainer = nullptr;

private:
    // Borrowed, not owned; null until Inject runs.
    platform::di::Container* container_ = nullptr;
    bool finished_ = false;
    // Shared by the line's renderers and the running flash, hence the shared_ptr.
    std::shared_ptr<platform::Material> material_;
};

}  // namespace stumbrix
