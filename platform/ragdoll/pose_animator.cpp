/*
 * Poses the target skeleton by aiming bones along directions given in the skeleton root's space.
 * Clips are lists of frames holding such directions; Awake registers the built-in ones and
 * SetTrigger chooses the one to play. Each Apply puts the bones it has posed back to rest, lays
 * the walking pose over them, then blends the chosen clip on top. Rest rotations are recorded when
 * a bone is first looked up, so it must not have been posed by then.
 */
#include "platform/ragdoll/pose_animator.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/ragdoll/character_builder.h"

namespace platform {

namespace {

PoseAnimator::Clip Pose(std::vector<std::vector<PoseAnimator::Key>> frames, float frameDuration) {
    PoseAnimator::Clip c;
    c.frames = std::move(frames);
    c.frameDuration = frameDuration;
    return c;
}

}  // namespace

void PoseAnimator::Awake() {
    using K = std::vector<Key>;
    // Directions in the skeleton root's space: +x right, +y up, +z forward.
    K armsUpL{{"LeftArm", {-0.45f, 1, 0}}, {"LeftForeArm", {-0.35f, 1, 0}}};
    K armsUpR{{"RightArm", {0.45f, 1, 0}}, {"RightForeArm", {0.35f, 1, 0}}};
    // The first list is taken by value, so the shared arm lists stay unchanged.
    auto join = [](K a, const K& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // A single frame makes a still pose; the clips with two frames swing back and forth between
    // them.
    AddClip("victory1", Pose({join(armsUpL, armsUpR)}, 0.5f));
    AddClip("victory2", Pose({{{"RightArm", {0.5f, 0.6f, 0.3f}}, {"RightForeArm", {0.1f, 1, 0.2f}}},
                              {{"RightArm", {0.5f, 0.9f, 0.2f}}, {"RightForeArm", {0.2f, 1, 0}}}},
                             0.25f));
    AddClip("victory3", Pose({join({{"LeftArm", {-0.9f, 1, 0}}, {"LeftForeArm", {-0.2f, 1, 0}}},
                                   {{"RightArm", {0.9f, 1, 0}}, {"RightForeArm", {0.2f, 1, 0}}}),
                              join({{"LeftArm", {-0.3f, 1, 0}}, {"LeftForeArm", {-0.6f, 1, 0}}},
                                   {{"RightArm", {0.3f, 1, 0}}, {"RightForeArm", {0.6f, 1, 0}}})},
                             0.3f));
    AddClip("victory4", Pose({{{"LeftArm", {-1, 0.1f, 0}},
                               {"LeftForeArm", {0, 1, 0.1f}},
                               {"RightArm", {1, 0.1f, 0}},
                               {"RightForeArm", {0, 1, 0.1f}}}},
                             0.5f));
    AddClip("victory5", Pose({{{"LeftArm", {-0.2f, 1, 0.4f}},
                               {"LeftForeArm", {-0.1f, 1, 0.6f}},
                               {"RightArm", {0.6f, -1, 0.1f}},
                               {"RightForeArm", {-0.8f, 0.2f, 0.3f}}}},
                             0.5f));
    AddClip("victory6", Pose({{{"LeftArm", {-0.3f, 0.4f, 1}},
                               {"LeftForeArm", {0.2f, 0.5f, 1}},
                               {"RightArm", {0.3f, 0.4f, 1}},
                               {"RightForeArm", {-0.2f, 0.5f, 1}}},
                              {{"LeftArm", {-0.6f, 0.4f, 1}},
                               {"LeftForeArm", {-0.4f, 0.5f, 1}},
                               {"RightArm", {0.6f, 0.4f, 1}},
                               {"RightForeArm", {0.4f, 0.5f, 1}}}},
                             0.2f));
}

// A clip with an existing name is replaced, so adding one after Awake can override a built-in
// pose.
void PoseAnimator::AddClip(std::string name, Clip clip) {
    clips_[std::move(name)] = std::move(clip);
}

bool PoseAnimator::HasClip(std::string_view name) const {
    return clips_.count(std::string(name)) > 0;
}

void PoseAnimator::SetTrigger(std::string_view name) {
    // An unknown name is logged and leaves the clip that is playing as it was.
    if (!HasClip(name)) {
        Log::Error(*this, fmt::format("Unknown pose \"{}\"", name));
        return;
    }
    current_ = std::string(name);
    // The clip restarts at its first frame, but blend_ is kept, so a switch made at full blend
    // goes straight to the new pose.
    time_ = 0;
}

void PoseAnimator::Stop() {
    current_.clear();
}

// Looks a bone up by its short name and remembers the answer, including a failed search, so a bone
// added to the skeleton later under that name is not found.
Transform* PoseAnimator::Bone(const std::string& name) {
    auto it = bones_.find(name);
    if (it != bones_.end()) return it->second;
    Transform* t = skeleton ? skeleton->FindDeep(std::string(bones::kPrefix) + name) : nullptr;
    bones_[name] = t;
    if (t) rest_.emplace(t, t->LocalRotation());
    return t;
}

// Applies the smallest turn that brings the bone's own axis onto dir, which keeps its twist. It
// starts from the current world rotation, so parents must be pointed before their children.
void PoseAnimator::Point(Transform* bone, Vec3 restAxis, Vec3 dir) {
    if (!bone) return;
    Quat restWorld = bone->Rotation();
    Vec3 from = restWorld * restAxis;
    bone->SetRotation(Quat::FromToRotation(from, skeleton->Rotation() * dir.Normalized()) *
                      restWorld);
}

void PoseAnimator::ApplyGait() {
    if (!gaitFootL || !gaitFootR) return;
    // elbowBend does not count here: with swing, sway and lean all zero, no walking pose is laid.
    if (gait.armSwing == 0 && gait.torsoSway == 0 && gait.torsoLean == 0) return;
    // Found once: the gait runs every physics step.
    if (!gaitFound_) {
        const char* names[] = {"Spine", "LeftArm", "LeftForeArm", "RightArm", "RightForeArm"};
        for (size_t i = 0; i < gait_.size(); ++i) {
            gait_[i] = Bone(names[i]);
            if (gait_[i]) gaitBones_.push_back({gait_[i], rest_[gait_[i]]});
        }
        gaitFound_ = true;
    }
    Vec3 apart = skeleton->InverseTransformDirection(gaitFootR->Position() - gaitFootL->Position());
    float lift = apart.y;  // the right foot higher: the body stands on the left
    constexpr float kDeg = 3.14159265f / 180.0f;
    // Full sway comes at a height difference of 0.12. With torsoSway 10 and the right foot 0.06
    // higher, the result is -5 degrees, a lean to the left (-x).
    float sway = gait.torsoSway * std::clamp(-lift / 0.12f, -1.0f, 1.0f) * kDeg;
    float lean = gait.torsoLean * std::clamp(std::abs(apart.z) / 0.5f, 0.0f, 1.0f) * kDeg;
    Point(gait_[0], Vec3::Up(), {std::sin(sway), 1, std::sin(lean)});
    // The arm on the side of the back foot swings forward.
    float swing = std::clamp(gait.armSwing * apart.z, -gait.maxArmSwing, gait.maxArmSwing);
    for (int side = 0; side < 2; ++side) {
        // With armSwing 60 and the right foot 0.4 ahead, swing is 24: the left arm goes 24 degrees
        // forward and the right arm 24 back.
        float a = (side == 0 ? swing : -swing) * kDeg;
        float out = side == 0 ? -0.12f : 0.12f;
        Point(gait_[side == 0 ? 1 : 3], Vec3::Down(), {out, -std::cos(a), std::sin(a)});
        // Measured from straight down, not from the upper arm. With swing 24 and elbowBend 20, the
        // left forearm is at 24 + 32 = 56 degrees and the right at -24 + 32 = 8, so both elbows
        // bend by 32.
        float bend = a + (gait.elbowBend + std::abs(swing) * 0.5f) * kDeg;
        Point(gait_[side == 0 ? 2 : 4], Vec3::Down(),
              {out * 0.5f, -std::cos(bend), std::sin(bend)});
    }
}

void PoseAnimator::Apply(float dt) {
    if (!skeleton) return;
    // Back to rest, the walking pose, then the played pose blended over them.
    for (auto& [t, rest] : gaitBones_) t->SetLocalRotation(rest);
    // Without this reset each step would turn the bones further from the pose of the step before.
    for (Transform* t : touched_) t->SetLocalRotation(rest_[t]);
    ApplyGait();
    float goal = current_.empty() ? 0.0f : 1.0f;
    // A step of 0.02 with a blendDuration of 0.2 moves the blend by 0.1; a duration of zero
    // completes it in one step.
    float rate = blendDuration > 0 ? dt / blendDuration : 1.0f;
    blend_ = mathf::MoveTowards(blend_, goal, rate);
    if (current_.empty()) {
        if (blend_ <= 0) touched_.clear();
        if (blend_ <= 0 || touched_.empty()) return;
    }
    auto it = clips_.find(current_);
    if (it == clips_.end() || it->second.frames.empty()) return;
    const Clip& clip = it->second;
    time_ += dt;
    float frameTime = std::max(clip.frameDuration, 1e-3f);
    float pos = time_ / frameTime;
    size_t count = clip.frames.size();
    // Frames loop. With two frames of 0.25 each, time 0.3125 gives pos 1.25: from frame 1 back to
    // frame 0, a quarter of the way, which the smoothing below turns into about 0.156.
    size_t i0 = static_cast<size_t>(std::floor(pos)) % count;
    size_t i1 = (i0 + 1) % count;
    float t = count > 1 ? pos - std::floor(pos) : 0.0f;
    t = t * t * (3 - 2 * t);
    Quat rootRot = skeleton->Rotation();
    auto poseOf = [&](const std::vector<Key>& frame, const std::string& bone, Vec3& out) {
        for (const Key& k : frame)
            if (k.bone == bone) {
                out = k.direction;
                return true;
            }
        return false;
    };
    // Parents before children: the clip lists upper arms before forearms.
    for (const Key& k : clip.frames[i0]) {
        Transform* bone = Bone(k.bone);
        if (!bone) continue;
        if (std::find(touched_.begin(), touched_.end(), bone) == touched_.end())
            touched_.push_back(bone);
        // If the next frame has no key for this bone, d1 keeps the current direction and the bone
        // holds still.
        Vec3 d1 = k.direction;
        poseOf(clip.frames[i1], k.bone, d1);
        Vec3 dir = Vec3::Lerp(k.direction.Normalized(), d1.Normalized(), t).Normalized();
        // Read after the parents were turned and the gait was laid, so the clip blends from the
        // walking pose, not from bare rest.
        Quat restWorld = bone->Rotation();
        Vec3 restDown = restWorld * Vec3::Down();
        Quat posed = Quat::FromToRotation(restDown, rootRot * dir) * restWorld;
        bone->SetRotation(Quat::Slerp(restWorld, posed, blend_));
    }
}

}  // namespace platform
