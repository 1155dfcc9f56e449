/*
 * Gives level props their shared steps: spawning templates, delayed work, turning bodies and
 * playing sounds. Timed work runs through After() on the owner's routines, and DestroyAfter()
 * builds on it. Spawned objects go under LevelRoot() unless the caller names a parent. Callbacks
 * that touch an object later check a reference first, since it may be gone by then.
 */
#include "game/props/prop_helpers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/player/player_sound_controller.h"
#include "library/levelmanagement/abstract_level.h"
#include "platform/audio/sound_bank.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/world.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/tween/tween_engine.h"

namespace level_props {

using platform::Quat;
using platform::Vec3;

Quat RandomRotation(platform::Random& random) {
    // Shoemake's method: uniform on the unit quaternion sphere.
    const float u1 = random.Value(), u2 = random.Value(), u3 = random.Value();
    // The squares of a and b sum to 1, so the four components already have unit length and
    // normalising only clears rounding. With u1 = 0.25, a is about 0.866 and b is 0.5.
    const float a = std::sqrt(1 - u1), b = std::sqrt(u1);
    const float t2 = 2 * std::numbers::pi_v<float> * u2, t3 = 2 * std::numbers::pi_v<float> * u3;
    return Quat{a * std::sin(t2), a * std::cos(t2), b * std::sin(t3), b * std::cos(t3)}
        .Normalized();
}

Vec3 RandomBetween(platform::Random& random, Vec3 a, Vec3 b) {
    // Braces evaluate left to right, so the draws come in the order x, y, z and the same random
    // state gives the same point.
    return {random.Range(a.x, b.x), random.Range(a.y, b.y), random.Range(a.z, b.z)};
}

platform::GameObject* SpawnTemplate(const platform::Component& owner, const std::string& name,
                                    platform::Transform* parent) {
    if (name.empty()) {
        platform::Log::Error(owner, "\"" + owner.gameObject().Name() + "\" has no template set");
        return nullptr;
    }
    try {
        // LevelRoot() may itself be null, which puts the copy at the scene's top. A failed build
        // is logged and becomes null, so callers must check the result before using it.
        return owner.world().scenes().Instantiate(name, parent ? parent : LevelRoot(owner));
    } catch (const std::exception& e) {
        platform::Log::Error(owner, "\"" + owner.gameObject().Name() + "\" cannot build \"" + name +
                                        "\": " + e.what());
        return nullptr;
    }
}

void After(platform::Component& owner, float seconds, std::function<void()> then) {
    owner.StartRoutine(platform::routines::WaitSeconds(seconds, false, std::move(then)));
}

void DestroyAfter(platform::Component& owner, platform::GameObject* object, float seconds) {
    platform::Ref<platform::GameObject> target(object);
    platform::World* world = &owner.world();
    After(owner, seconds, [target, world] {
        if (auto* go = target.Get()) world->Destroy(go);
    });
}

platform::TweenPtr TweenBodyRotation(platform::Rigidbody& body, Vec3 endEuler, float duration,
                                     platform::Ease ease) {
    auto& tweens = body.world().GetSystem<platform::TweenEngine>();
    // Both callbacks can outlast the body: once it is gone the getter gives identity and the
    // setter does nothing.
    platform::Ref<platform::Rigidbody> ref(&body);
    auto tween = tweens.ToRotation([ref] { return ref ? ref->Rotation() : Quat::Identity(); },
                                   [ref](Quat q) {
                                       if (ref) ref->MoveRotation(q);
                                   },
                                   endEuler, duration, platform::RotateMode::Shortest);
    tween->SetEase(ease);
    tween->SetUpdate(platform::UpdateType::Fixed);
    tween->SetTarget(static_cast<const platform::Object*>(&body));
    return tween;
}

platform::Transform* LevelRoot(const platform::Component& owner) {
    platform::Transform* root = owner.transform().Root();
    // A root owner gets null, not itself, or what it spawns would become its child and move with
    // it.
    return root == &owner.transform() ? nullptr : root;
}

bool IsOnPlayerLayer(const platform::GameObject& go) {
    return go.Layer() == platform::layers::kPlayer;
}

float PropSoundVolume(float distance) {
    // Full within a walkway's reach of the camera, then falling off as one over distance.
    constexpr float kFullVolumeWithin = 10;
    constexpr float kFarthest = 0.25f;
    // Negated so that NaN also gives full volume; a distance of 0 never reaches the division.
    if (!(distance > kFullVolumeWithin)) return 1;
    // A distance of 20 gives 0.5; from 40 on, the floor of 0.25 holds.
    return std::max(kFarthest, kFullVolumeWithin / distance);
}

namespace {

// A level's props are heard from its start until its character falls silent, a second after it
// ends: nothing thumps on under the main screen before the level is played or under the win
// screen after. A prop without a level or character about (a test bench) is heard.
bool LevelStillHeard(const platform::Component& prop) {
    const platform::Scene* scene = prop.gameObject().GetScene();
    // Levels and characters in other scenes are passed over. An unstarted level silences the prop
    // whatever the character says; after that the first character found decides.
    for (auto* level : prop.world().FindObjectsOfType<corvane::AbstractLevel>())
        if (level->gameObject().GetScene() == scene && !level->HasStarted()) return false;
    for (auto* voice : prop.world().FindObjectsOfType<stumbrix::PlayerSoundController>())
        if (voice->gameObject().GetScene() == scene) return voice->SoundEnabled();
    return true;
}

}  // namespace

void PlayPropSound(const platform::Component& prop, const std::string& name) {
    if (name.empty() || !LevelStillHeard(prop)) return;
    float volume = 1;
    if (const platform::Camera* camera = platform::Camera::Main(prop.world()))
        volume = PropSoundVolume(
            (camera->transform().Position() - prop.transform().Position()).Length());
    prop.world().GetSystem<platform::SoundBank>().Play(name, volume);
}

}  // namespace level_props
