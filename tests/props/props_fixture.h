/*
 * Sets up a physics world and a dependency container for a test to put props in. Prop and Add
 * attach components and inject them from the container, while Ball and Box make plain bodies
 * without injection. A test places its objects, calls StartLevel when a prop waits for that
 * signal, then moves time on with RunFor. Listen swaps in a recording sound backend, and Heard
 * later counts what it wrote down.
 */
#pragma once
// A small physics world for prop tests: a container that declares the level start, helpers to
// make bodies and boxes, and a clock at the game's 60 frames a second.

#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "library/levelmanagement/level_signals.h"
#include "platform/audio/sound_bank.h"
#include "platform/core/scene.h"
#include "platform/core/world.h"
#include "platform/di/container.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/tween/tween.h"

namespace props_testing {

constexpr float kFrame = 1.0f / 60.0f;

// The game's sounds switched on in `world`, every start written down.
inline platform::RecordingAudioBackend& Listen(platform::World& world) {
    auto& bank = world.GetSystem<platform::SoundBank>();
    auto backend = std::make_unique<platform::RecordingAudioBackend>();
    // Taken before the pointer is moved into the bank, which owns the backend from then on, so the
    // returned reference is good only while the bank keeps it.
    platform::RecordingAudioBackend& speaker = *backend;
    bank.SetBackend(std::move(backend));
    bank.LoadManifest(STX_SOURCE_DIR "/content/sounds/sounds.json");
    bank.Initialize();
    return speaker;
}
inline int Heard(platform::World& world, const platform::RecordingAudioBackend& speaker,
                 const std::string& sound) {
    int n = 0;
    for (const auto& start : speaker.Starts())
        n += world.GetSystem<platform::SoundBank>().SoundOfClip(start.clip) == sound;
    return n;
}

class PropWorld {
public:
    PropWorld() : container(world) {
        container.Signals().Declare<corvane::LevelStartSignal>(true);
        world.GetSystem<platform::PhysicsWorld>();
        world.GetSystem<platform::TweenEngine>();
        world.scenes().SetActiveScene(world.scenes().CreateScene("Props"));
    }

    template <class T>
    T* Prop(const char* name, platform::Vec3 position = {}) {
        platform::GameObject* go = world.CreateObject(name);
        // Placed before the component is attached, so code that runs on attaching already sees the
        // final position.
        go->transform().SetPosition(position);
        return Add<T>(*go);
    }
    template <class T>
    T* Add(platform::GameObject& go) {
        T* c = go.AddComponent<T>();
        container.Inject(*c);
        return c;
    }
    // A dynamic sphere, on the character's layer unless told otherwise.
    platform::Rigidbody* Ball(platform::Vec3 at, float radius = 0.25f,
                              int layer = platform::layers::kPlayer) {
        platform::GameObject* go = world.CreateObject("Ball");
        go->SetLayer(layer);
        go->transform().SetPosition(at);
        go->AddComponent<platform::SphereCollider>()->SetRadius(radius);
        return go->AddComponent<platform::Rigidbody>();
    }
    platform::BoxCollider* Box(const char* name, platform::Vec3 at, platform::Vec3 size,
                               bool trigger = false) {
        platform::GameObject* go = world.CreateObject(name);
        go->transform().SetPosition(at);
        auto* box = go->AddComponent<platform::BoxCollider>();
        box->SetSize(size);
        box->SetIsTrigger(trigger);
        return box;
    }
    void StartLevel() { container.Signals().TryFire(corvane::LevelStartSignal{}); }
    float Now() const { return static_cast<float>(world.time().time); }
    void RunFor(float seconds, const std::function<void()>& eachFrame = {}) {
        // Rounds to the nearest frame, since cutting off a product just under a whole number would
        // lose one. 0.5 s gives 30 frames, 0.01 s gives 0.6 and so one, 0.005 s gives 0.3 and so
        // none.
        int frames = static_cast<int>(std::lround(seconds * 60.0f));
        for (int i = 0; i < frames; ++i) {
            world.Tick(kFrame);
            if (eachFrame) eachFrame();
        }
    }

    // Must stay above the container, which is built from it: members are constructed in this order
    // and destroyed in reverse, so the world outlives the container.
    platform::World world;
    platform::di::Container container;
};

}  // namespace props_testing
