#pragma once
// CPU particles drawn as camera-facing billboards: bursts (confetti, blood) and continuous
// emission (sparkles). Simulation runs in Update with the game clock, headless as well, so the
// particle count and isPlaying are game state that tests can read.
//
// Scene file fields (all optional): "duration", "looping", "playOnAwake", "prewarm"(no),
// "startLifetime" [min, max] or number, "startSpeed", "startSize", "startRotation" (degrees),
// "angularVelocity" (degrees/s), "startColors" (list: each particle picks one), "gravity"
// (multiplier of 9.81 down), "drag", "maxParticles", "rateOverTime", "bursts" [{"time": 0,
// "count": 40}], "shape" ("sphere" | "hemisphere" | "cone" | "box" | "point"), "radius",
// "angle" (cone half angle), "boxSize", "endSize" (size multiplier at death), "fadeOut" (fraction
// of life spent fading), "particleShape" ("square" | "circle" | "softCircle" | "ring"),
// "flutter" (confetti flip), "worldSpace" (default true), "emissive" (unlit, bright).

#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "platform/core/renderer.h"

namespace platform {

struct FloatRange {
    float min = 1, max = 1;
    FloatRange() = default;
    FloatRange(float v) : min(v), max(v) {}
    FloatRange(float a, float b) : min(a), max(b) {}
};

class ParticleSystem : public Renderer {
public:
    struct Particle {
        Vec3 position;
        Vec3 velocity;
        Color color;
        float size = 1;
        float rotation = 0;  // degrees in the view plane
        float angularVelocity = 0;
        float age = 0;
        float lifetime = 1;
        float flutterPhase = 0;
    };
    struct Burst {
        float time = 0;
        int count = 10;
    };
    enum class Shape { Point, Sphere, Hemisphere, Cone, Box };
    enum class ParticleShape { Square, Circle, SoftCircle, Ring };

    // Main module.
    float duration = 1;
    bool looping = false;
    bool playOnAwake = true;
    FloatRange startLifetime{1.0f, 1.5f};
    FloatRange startSpeed{3.0f, 6.0f};
    FloatRange startSize{0.1f, 0.2f};
    FloatRange startRotation{0, 360};
    FloatRange angularVelocity{-180, 180};
    std::vector<Color> startColors{Color::White()};
    float gravityModifier = 1;
    float drag = 0;  // per second, fraction of speed lost
    int maxParticles = 500;
    bool worldSpace = true;
    // Emission.
    bool emissionEnabled = true;
    float rateOverTime = 0;
    std::vector<Burst> bursts;
    // Shape.
    Shape shape = Shape::Cone;
    float radius = 0.2f;
    float angle = 25;  // cone half angle, degrees, around the local +y axis
    Vec3 boxSize{1, 1, 1};
    // Over lifetime.
    float endSize = 1;     // size multiplier reached at death
    float fadeOut = 0.3f;  // last fraction of life spent fading to transparent
    // Look.
    ParticleShape particleShape = ParticleShape::Square;
    bool flutter = false;  // confetti: the quad flips as it falls
    bool emissive = false;

    void Awake() override;
    void Start() override;
    void Update() override;

    // Starts (or restarts the emission clock of) the system; existing particles live on.
    void Play();
    // Stops emitting; particles alive finish their lives (clear: remove them too).
    void Stop(bool clear = false);
    void Clear();
    void Emit(int count);
    // Emission toggled without stopping the clock.
    void SetEmissionEnabled(bool enabled) { emissionEnabled = enabled; }
    bool isPlaying() const { return playing_ || !particles_.empty(); }
    bool isEmitting() const { return playing_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& Particles() const { return particles_; }
    float time() const { return time_; }

    // Advances by dt seconds (Update calls this with the frame's delta time).
    void Simulate(float dt);
    void Seed(uint32_t seed) { rng_.seed(seed); }

    bool IsParticleRenderer() const override { return true; }
    std::optional<Bounds> WorldBounds() const override;

private:
    void SpawnOne();
    float Rand(FloatRange r);

    std::vector<Particle> particles_;
    bool playing_ = false;
    float time_ = 0;
    float emitAccumulator_ = 0;
    size_t nextBurst_ = 0;
    std::minstd_rand rng_;
    Vec3 lastPosition_;
};

}  // namespace platform
