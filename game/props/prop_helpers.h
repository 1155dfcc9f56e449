#pragma once
// Small pieces the level props share: random placement, template spawning, timed deaths,
// tweening a body's rotation through the physics step, and their sounds.

#include <functional>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/tween/tween.h"

namespace platform {
class Random;
class Rigidbody;
}  // namespace platform

namespace level_props {

// A rotation drawn uniformly over all orientations.
platform::Quat RandomRotation(platform::Random& random);
// Each coordinate drawn uniformly between the matching coordinates of a and b.
platform::Vec3 RandomBetween(platform::Random& random, platform::Vec3 a, platform::Vec3 b);

// Builds a copy of a template under `parent`, by default the root of `owner`'s level so that it
// goes when the level is unloaded. Logs (naming the owner) and returns null when the template
// cannot be built.
platform::GameObject* SpawnTemplate(const platform::Component& owner, const std::string& name,
                                    platform::Transform* parent = nullptr);

// Destroys `object` after `seconds` of game time, unless it has gone already.
void DestroyAfter(platform::Component& owner, platform::GameObject* object, float seconds);

// Runs `then` after `seconds` of game time on owner's routines.
void After(platform::Component& owner, float seconds, std::function<void()> then);

// A physics-step tween of a body's rotation to Euler angles, each axis the shortest way, moving
// the body kinematically so that it pushes what it meets.
platform::TweenPtr TweenBodyRotation(platform::Rigidbody& body, platform::Vec3 endEuler,
                                     float duration, platform::Ease ease);

// Every component T on the object and its active descendants, in hierarchy order.
template <class T>
std::vector<T*> InChildren(const platform::Component& c) {
    return c.gameObject().GetComponentsInChildren<T>(false);
}

// The root of the owner's level, where things that leave their prop go; null (the scene's top)
// when the owner is a root itself.
platform::Transform* LevelRoot(const platform::Component& owner);

// The character's body parts are on layer 9, compared as a number.
bool IsOnPlayerLayer(const platform::GameObject& go);

// Plays a prop's sound (nothing for an empty name), softer the farther the prop is from the
// camera: the hazard ahead is heard, one at the far end of the course only faintly. Heard from
// the level's start until its character falls silent, a second after the level ends.
void PlayPropSound(const platform::Component& prop, const std::string& name);
// The volume PlayPropSound gives at a distance from the camera.
float PropSoundVolume(float distance);

}  // namespace level_props
