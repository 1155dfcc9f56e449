#pragma once
// Keyframed poses of the target skeleton, blended in over the rest pose: the victory poses
// "victory1" .. "victory6" are built in. A pose says where some bones point.

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/object.h"
#include "platform/ragdoll/character_builder.h"

namespace platform {

class PoseAnimator : public Component {
public:
    struct Key {
        std::string bone;  // target bone name without the prefix, e.g. "LeftArm"
        Vec3 direction;    // where the bone points, in the skeleton root's space
    };
    struct Clip {
        std::vector<std::vector<Key>> frames;  // looped keyframes
        float frameDuration = 0.4f;
    };

    // The root of the target skeleton whose bones are posed.
    Transform* skeleton = nullptr;
    float blendDuration = 0.3f;
    // The walking pose follows the foot targets: arms swing against the legs, the torso leans
    // over the standing foot. A played pose blends over it.
    GaitDescription gait;
    Transform* gaitFootL = nullptr;
    Transform* gaitFootR = nullptr;

    // Fires a named trigger ("victory1" ...); unknown names are logged and ignored.
    void SetTrigger(std::string_view name);
    void Stop();  // back to the rest pose
    const std::string& Current() const { return current_; }
    bool HasClip(std::string_view name) const;
    void AddClip(std::string name, Clip clip);
    // Poses the skeleton now (the ragdoll calls it every physics step).
    void Apply(float dt);

    void Awake() override;

private:
    Transform* Bone(const std::string& name);
    void ApplyGait();
    // Turns the bone so that its rest axis points along dir (skeleton-root space).
    void Point(Transform* bone, Vec3 restAxis, Vec3 dir);
    std::unordered_map<std::string, Clip> clips_;
    std::unordered_map<std::string, Transform*> bones_;
    std::unordered_map<Transform*, Quat> rest_;  // local rest rotations of posed bones
    std::vector<Transform*> touched_;
    // Spine, left arm and forearm, right arm and forearm (null when missing).
    std::array<Transform*, 5> gait_{};
    std::vector<std::pair<Transform*, Quat>> gaitBones_;  // the ones found, with rest rotations
    bool gaitFound_ = false;
    std::string current_;
    float time_ = 0;
    float blend_ = 0;
};

}  // namespace platform
