#pragma once
// Turns the target skeleton's head (and a little of the spine) towards a point.

#include "platform/core/object.h"

namespace platform {

class LookAtIK : public Component {
public:
    Transform* head = nullptr;   // target head bone
    Transform* spine = nullptr;  // optional target spine bone
    float weight = 1.0f;
    float headWeight = 1.0f, bodyWeight = 0.2f;
    float maxAngle = 70.0f;  // degrees away from the rest facing

    void SetTarget(Transform* target) {
        target_ = target;
        hasPoint_ = false;
    }
    void SetTargetPosition(Vec3 point) {
        point_ = point;
        hasPoint_ = true;
        target_ = nullptr;
    }
    Transform* Target() const { return target_.Get(); }
    bool HasTarget() const { return hasPoint_ || target_.Get() != nullptr; }
    // Solves now from the rest pose.
    void Solve();
    // The ragdoll's order each physics step: the rest pose, the animator's poses over it, then
    // the look turned on top of whatever the animator made of the spine.
    void ResetPose();
    void SolveOverPose();

private:
    struct TransformRef {
        Transform* t = nullptr;
        Ref<GameObject> owner;
        TransformRef() = default;
        TransformRef(Transform* p) : t(p), owner(p ? &p->gameObject() : nullptr) {}
        Transform* Get() const { return owner.Get() ? t : nullptr; }
    } target_;
    Vec3 point_{};
    bool hasPoint_ = false;
    bool measured_ = false;
    Quat headRest_, spineRest_;
};

}  // namespace platform
