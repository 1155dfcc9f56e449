/*
 * Simulates particles on the CPU. Awake seeds the random generator, Start may begin playback, and
 * Update feeds the frame time to Simulate, which first ages and moves the living particles and
 * then, while playing, emits new ones from the continuous rate and the bursts. Both paths spawn
 * through Emit and SpawnOne, as do direct Emit calls. Stopping ends only the emission half, so
 * living particles still run out their lifetimes.
 */
#include "platform/render/particle_system.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/core/world.h"

namespace platform {

namespace {
std::atomic<uint32_t> g_seed{0x2545F491u};
constexpr float kGravity = 9.81f;
}  // namespace

void ParticleSystem::Awake() {
    // fetch_add returns the old value and advances the shared seed in one atomic step, so systems
    // waking one after another start from different seeds.
    rng_.seed(g_seed.fetch_add(0x9E3779B9u));
    lastPosition_ = transform().Position();
}

// At the first frame rather than in Awake, so code that adds the component can still turn
// playOnAwake off.
void ParticleSystem::Start() {
    if (playOnAwake && !playing_) Play();
}

void ParticleSystem::Update() {
    Simulate(world().time().deltaTime);
}

void ParticleSystem::Play() {
    // Simulate walks the bursts with a forward-only index and stops at the first one not yet due,
    // so they must be in time order.
    std::stable_sort(bursts.begin(), bursts.end(),
                     [](const Burst& a, const Burst& b) { return a.time < b.time; });
    playing_ = true;
    time_ = 0;
    emitAccumulator_ = 0;
    nextBurst_ = 0;
}

void ParticleSystem::Stop(bool clear) {
    playing_ = false;
    if (clear) Clear();
}

void ParticleSystem::Clear() {
    particles_.clear();
}

float ParticleSystem::Rand(FloatRange r) {
    std::uniform_real_distribution<float> d(0.0f, 1.0f);
    return r.min + (r.max - r.min) * d(rng_);
}

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) SpawnOne();
}

void ParticleSystem::SpawnOne() {
    if (static_cast<int>(particles_.size()) >= maxParticles) return;
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    Vec3 local;
    Vec3 dir{0, 1, 0};
    switch (shape) {
        case Shape::Point:
            dir = Vec3{u(rng_), u(rng_), u(rng_)}.Normalized();
            // A normalized vector has squared length 1; a smaller result means the draw was too
            // close to zero to give a direction, so up is used.
            if (dir.SqrLength() < 0.5f) dir = {0, 1, 0};
            break;
        case Shape::Sphere:
        case Shape::Hemisphere: {
            Vec3 d;
            // Redraws until the point lies inside the unit ball, which avoids favouring the cube's
            // corners. The lower limit keeps the normalization below away from a zero vector.
            do d = {u(rng_), u(rng_), u(rng_)};
            while (d.SqrLength() > 1 || d.SqrLength() < 1e-4f);
            if (shape == Shape::Hemisphere) d.y = std::abs(d.y);
            dir = d.Normalized();
            local = d * radius;
            break;
        }
        case Shape::Cone: {
            float a = Rand({0, 2 * std::numbers::pi_v<float>});
            // The square root spreads points evenly over the disc instead of crowding its centre.
            // A draw of 0.25 gives 0.5: with a 25 degree angle the particle tilts 12.5 degrees and
            // starts at half the radius.
            float spread = std::sqrt(Rand({0, 1}));
            float half = angle * kDeg2Rad;
            float tilt = half * spread;
            dir = {std::sin(tilt) * std::cos(a), std::cos(tilt), std::sin(tilt) * std::sin(a)};
            local = Vec3{std::cos(a), 0, std::sin(a)} * (radius * spread);
            break;
        }
        case Shape::Box:
            local = {u(rng_) * boxSize.x * 0.5f, u(rng_) * boxSize.y * 0.5f,
                     u(rng_) * boxSize.z * 0.5f};
            dir = {0, 1, 0};
            break;
    }
    Particle p;
    const Transform& t = transform();
    if (worldSpace) {
        p.position = t.TransformPoint(local);
        p.velocity = t.TransformDirection(dir) * Rand(startSpeed);
    } else {
        p.position = local;
        p.velocity = dir * Rand(startSpeed);
    }
    if (startColors.empty()) {
        p.color = Color::White();
    } else {
        std::uniform_int_distribution<size_t> pick(0, startColors.size() - 1);
        p.color = startColors[pick(rng_)];
    }
    p.size = Rand(startSize);
    p.rotation = Rand(startRotation);
    p.angularVelocity = Rand(angularVelocity);
    p.lifetime = std::max(0.01f, Rand(startLifetime));
    p.flutterPhase = Rand({0, 6.2831853f});
    particles_.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0) return;
    // Age and move what is alive.
    const float gravity = kGravity * gravityModifier;
    // Exponential decay makes two half steps damp as much as one whole step; a drag of 1 leaves
    // about 37% of the speed after a second.
    const float keep = drag > 0 ? std::exp(-drag * dt) : 1.0f;
    // Survivors are packed towards the front in their original order, and the resize below cuts
    // off the expired tail.
    size_t w = 0;
    for (size_t r = 0; r < particles_.size(); ++r) {
        Particle p = particles_[r];
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        p.velocity.y -= gravity * dt;
        p.velocity = p.velocity * keep;
        p.position += p.velocity * dt;
        p.rotation += p.angularVelocity * dt;
        particles_[w++] = p;
    }
    particles_.resize(w);

    if (!playing_) return;
    time_ += dt;
    if (emissionEnabled && rateOverTime > 0) {
        emitAccumulator_ += rateOverTime * dt;
        // The fraction is carried over so low rates still emit: 10 per second at 0.016 s adds 0.16
        // a step, so the seventh step reaches 1.12, emits one and keeps 0.12.
        int n = static_cast<int>(emitAccumulator_);
        emitAccumulator_ -= static_cast<float>(n);
        Emit(n);
    }
    // Bursts of every cycle this step crossed; a long step over a short loop is bounded.
    const float cycle = std::max(duration, 1e-3f);
    // Each pass fires the bursts due in one cycle, then wraps. With a looping duration of 1 and a
    // clock at 2.5, it wraps twice and ends at 0.5.
    for (int guard = 0; guard < 64; ++guard) {
        for (; nextBurst_ < bursts.size() && bursts[nextBurst_].time <= time_; ++nextBurst_)
            if (emissionEnabled && bursts[nextBurst_].time <= cycle) Emit(bursts[nextBurst_].count);
        if (time_ < cycle) break;
        if (!looping) {
            playing_ = false;
            break;
        }
        time_ -= cycle;
        nextBurst_ = 0;
    }
}

std::optional<Bounds> ParticleSystem::WorldBounds() const {
    if (particles_.empty()) return std::nullopt;
    const Transform& t = transform();
    auto place = [&](Vec3 p) { return worldSpace ? p : t.TransformPoint(p); };
    Bounds b{place(particles_[0].position), {}};
    for (auto& p : particles_) {
        Vec3 c = place(p.position);
        float s = p.size * 0.5f;
        b.Encapsulate(Bounds{c, {s, s, s}});
    }
    return b;
}

}  // namespace platform
