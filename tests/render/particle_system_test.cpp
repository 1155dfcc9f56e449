/*
 * Drives a particle system by hand with Simulate and checks how many particles are alive, where
 * they are and whether it still emits. Each test sets the public fields first, then calls Play,
 * then steps time. Playing and emitting are separate states: emission can end while living
 * particles keep the system playing.
 */
#include "platform/render/particle_system.h"

#include <gtest/gtest.h>

#include "platform/core/world.h"

namespace {

using namespace platform;

class ParticleTest : public ::testing::Test {
protected:
    ParticleSystem& Make() {
        auto* ps = world.CreateObject("P")->AddComponent<ParticleSystem>();
        // Nothing may start before the test has set its fields and calls Play; the fixed seed
        // below makes random choices repeat from run to run.
        ps->playOnAwake = false;
        ps->Seed(1);
        return *ps;
    }
    World world;
};

TEST_F(ParticleTest, BurstsFireOncePerPlayAndLoopsRepeatThem) {
    auto& ps = Make();
    // Each pair is a time and a count. The steps below reach 0.1 s, 0.6 s and 1.1 s, so the counts
    // are 10, then 15, then no more after the one-second duration.
    ps.bursts = {{0, 10}, {0.5f, 5}};
    ps.duration = 1;
    ps.startLifetime = {10, 10};
    ps.maxParticles = 1000;
    ps.Play();
    ps.Simulate(0.1f);
    EXPECT_EQ(ps.particleCount(), 10);
    ps.Simulate(0.5f);
    EXPECT_EQ(ps.particleCount(), 15);
    ps.Simulate(0.5f);  // past the end: not looping
    EXPECT_FALSE(ps.isEmitting());
    EXPECT_EQ(ps.particleCount(), 15);

    ps.Clear();
    ps.looping = true;
    ps.Play();
    // At 2.7 s the third cycle has passed both its bursts, giving 3 x 15 = 45. The 10 s lifetime
    // means none has died yet.
    for (int i = 0; i < 27; ++i) ps.Simulate(0.1f);  // two cycles and most of a third
    EXPECT_EQ(ps.particleCount(), 45);
    EXPECT_TRUE(ps.isEmitting());
}

TEST_F(ParticleTest, RateEmissionFollowsTimeAndRespectsTheCap) {
    auto& ps = Make();
    ps.rateOverTime = 20;
    ps.looping = true;
    ps.startLifetime = {100, 100};
    ps.Play();
    for (int i = 0; i < 60; ++i) ps.Simulate(1.0f / 60);
    EXPECT_NEAR(ps.particleCount(), 20, 1);
    ps.maxParticles = 25;
    // Two more seconds at 20 a second would bring about 60, so the cap of 25 decides the count.
    for (int i = 0; i < 120; ++i) ps.Simulate(1.0f / 60);
    EXPECT_EQ(ps.particleCount(), 25);
}

TEST_F(ParticleTest, StopLetsParticlesDieUnlessCleared) {
    auto& ps = Make();
    ps.bursts = {{0, 8}};
    ps.startLifetime = {0.5f, 0.5f};
    ps.Play();
    ps.Simulate(0.01f);
    ps.Stop();
    EXPECT_FALSE(ps.isEmitting());
    EXPECT_TRUE(ps.isPlaying()) << "alive particles keep the system playing";
    // Takes the age to about 0.61 s, past the 0.5 s lifetime, so the last particle dies and
    // playing ends.
    ps.Simulate(0.6f);
    EXPECT_FALSE(ps.isPlaying());

    ps.Play();
    ps.Simulate(0.01f);
    ps.Stop(true);
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_FALSE(ps.isPlaying());
}

TEST_F(ParticleTest, DisabledEmissionEmitsNothingButTheClockRuns) {
    auto& ps = Make();
    ps.rateOverTime = 100;
    ps.bursts = {{0, 10}};
    ps.SetEmissionEnabled(false);
    ps.Play();
    ps.Simulate(0.5f);
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_TRUE(ps.isEmitting());
}

TEST_F(ParticleTest, GravityPullsParticlesDownAndSpawnIsAtTheEmitter) {
    auto& ps = Make();
    ps.transform().SetPosition({5, 10, 0});
    // A point shape and zero speed leave gravity as the only thing that moves the particle, so its
    // start and its fall can be predicted.
    ps.shape = ParticleSystem::Shape::Point;
    ps.startSpeed = {0, 0};
    ps.gravityModifier = 1;
    ps.startLifetime = {5, 5};
    ps.Play();
    ps.Emit(1);
    EXPECT_EQ(ps.Particles()[0].position, (Vec3{5, 10, 0}));
    // Sixty steps miss the exact 4.905 fall by about 0.08, which is why the check below allows
    // 0.15.
    for (int i = 0; i < 60; ++i) ps.Simulate(1.0f / 60);
    // About half of g after a second, by explicit Euler steps.
    EXPECT_NEAR(ps.Particles()[0].position.y, 10 - 0.5f * 9.81f, 0.15f);
    auto b = ps.WorldBounds();
    ASSERT_TRUE(b.has_value());
    EXPECT_TRUE(b->Contains(ps.Particles()[0].position));
}

}  // namespace
