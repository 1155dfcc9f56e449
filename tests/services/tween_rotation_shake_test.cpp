/*
 * Checks the rotation, shake and punch tweens that act on a Transform. Rotations are mostly
 * compared as signed differences through mathf::DeltaAngle, because the same direction can read
 * back as 350 or as -10 degrees. The shake and punch tests sample the offset from the rest pose as
 * the tween runs, and check its bounds and the exact return to rest. As with other tweens, a zero
 * tick must come first to let the tween join before time moves.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tween_test_support.h"

namespace platform {
namespace {

using testing::TweenWorldTest;

class TweenRotationShakeTest : public TweenWorldTest {};

TEST_F(TweenRotationShakeTest, EulerRotationTakesTheShortestWayPerAxis) {
    auto* go = Make();
    Transform& t = go->transform();
    t.SetLocalEulerAngles({0, 350, 0});
    // From 350 to 10 the short way is 20 degrees through 0, or 2.5 per step; the long way would be
    // 340 degrees back.
    tweens.LocalRotate(t, {0, 10, 0}, 1)->SetEase(Ease::Linear);
    Join();
    for (int i = 0; i < 8; ++i) {
        Run(0.125f);
        float y = t.LocalEulerAngles().y;
        // Always within 10 degrees of 0, never swinging the long way round through 180.
        EXPECT_LE(std::abs(mathf::DeltaAngle(0, y)), 10.01f) << y;
        // The fourth step is half way: 350 + 10 = 360, which is 0 again.
        if (i == 3) {
            EXPECT_NEAR(mathf::DeltaAngle(0, y), 0, 1e-2);
        }
    }
    EXPECT_NEAR(mathf::DeltaAngle(10, t.LocalEulerAngles().y), 0, 1e-3);
}

TEST_F(TweenRotationShakeTest, QuarterTurnsAllTurnTheSameWay) {
    // Chained quarter turns about y: 0 -> -90 -> -180 -> -270 -> 0 keep one sense of rotation.
    auto* go = Make();
    Transform& t = go->transform();
    const Vec3 targets[] = {{0, -90, 0}, {0, -180, 0}, {0, -270, 0}, {0, 0, 0}};
    float previous = 0, turned = 0;
    for (Vec3 target : targets) {
        tweens.Rotate(t, target, 0.5f)->SetEase(Ease::Linear);
        Join();
        for (int i = 0; i < 4; ++i) {
            Run(0.125f);
            float y = t.EulerAngles().y;
            // A step is a quarter of 90 degrees, -22.5, far from the 180 where the sign of the
            // difference would become ambiguous.
            float step = mathf::DeltaAngle(previous, y);
            EXPECT_LE(step, 1e-3f);  // never turns back
            turned += step;
            previous = y;
        }
    }
    // The last leg, from -270 to 0, must go on to -360 instead of unwinding; four legs of -90 then
    // add up to a full turn.
    EXPECT_NEAR(turned, -360, 0.05f);
}

TEST_F(TweenRotationShakeTest, BeyondAndSlerpModes) {
    auto* go = Make();
    Transform& t = go->transform();
    // The default mode would take 720 as no turn at all. Here both turns are made, at 720 * 0.375
    // = 270 degrees by the check.
    tweens.LocalRotate(t, {0, 720, 0}, 1, RotateMode::Beyond360)->SetEase(Ease::Linear);
    Join();
    Run(0.375f);  // 270 degrees in
    EXPECT_NEAR(mathf::DeltaAngle(270, t.LocalEulerAngles().y), 0, 1e-2);
    // The first tween is still running and would go on writing the same rotation as the next one.
    tweens.KillTarget(&t);

    t.SetLocalRotation(Quat::Identity());
    tweens.LocalRotate(t, {0, 90, 0}, 1, RotateMode::Slerp)->SetEase(Ease::Linear);
    Join();
    Run(0.5f);
    EXPECT_NEAR(Quat::Angle(Quat::Identity(), t.LocalRotation()), 45, 1e-2);
    Run(0.5f);
    EXPECT_NEAR(Quat::Angle(Quat::Euler(0, 90, 0), t.LocalRotation()), 0, 1e-2);
}

TEST_F(TweenRotationShakeTest, ShakeStaysWithinStrengthAndReturnsToTheStart) {
    auto* go = Make();
    Transform& t = go->transform();
    const Vec3 rest{1, 2, 3};
    t.SetLocalPosition(rest);
    // Guards against an idle shake, which would pass the bounds and the return to rest without
    // doing anything.
    bool moved = false;
    auto shake = tweens.ShakePosition(t, 0.5f, 0.2f, 20, 90, true);
    shake->OnUpdate([&] {
        Vec3 d = t.LocalPosition() - rest;
        moved = moved || d.Length() > 0.01f;
        EXPECT_LE(std::abs(d.x), 0.2f + 1e-4f);
        EXPECT_LE(std::abs(d.y), 0.2f + 1e-4f);
        EXPECT_LE(std::abs(d.z), 0.2f + 1e-4f);
    });
    Join();
    // Small steps give 32 samples of the shake; the default step would give only four.
    Run(0.5f, 1.0f / 64);
    EXPECT_TRUE(moved);
    EXPECT_TRUE(shake->IsComplete());
    EXPECT_EQ(t.LocalPosition(), rest);
}

TEST_F(TweenRotationShakeTest, ShakeFadesOutAndIsRepeatableFromTheSeed) {
    // Each sample gets its own world, seeded before the shake is created, so two runs with one
    // seed draw the same numbers from the start.
    auto sample = [](uint64_t seed) {
        World w;
        w.random().Seed(seed);
        auto& engine = w.GetSystem<TweenEngine>();
        auto* go = w.CreateObject("cam");
        engine.ShakePosition(go->transform(), 1, Vec3{1, 0, 0}, 20, 45, true);
        std::vector<float> xs;
        w.Tick(0);
        for (int i = 0; i < 64; ++i) {
            w.Tick(1.0f / 64);
            xs.push_back(go->transform().LocalPosition().x);
            EXPECT_EQ(go->transform().LocalPosition().y, 0);  // only the x axis has strength
        }
        return xs;
    };
    auto a = sample(7), b = sample(7), c = sample(8);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // Compares the peak of the first quarter with that of the last. Ticks add up to exactly 1 s,
    // so the final sample is the finished shake and must be exactly 0.
    float early = 0, late = 0;
    for (int i = 0; i < 16; ++i) early = std::max(early, std::abs(a[i]));
    for (int i = 48; i < 64; ++i) late = std::max(late, std::abs(a[i]));
    EXPECT_GT(early, 2 * late);
    EXPECT_EQ(a.back(), 0);
}

TEST_F(TweenRotationShakeTest, KillingAShakeWithCompleteRestoresTheRest) {
    auto* go = Make();
    Transform& t = go->transform();
    auto shake = tweens.ShakePosition(t, 1, 1.0f, 30, 90, false);
    Join();
    // 0.3 s is no multiple of 1/64, so this runs 20 ticks, 0.3125 s, and stops well inside the
    // shake.
    Run(0.3f, 1.0f / 64);
    EXPECT_NE(t.LocalPosition(), Vec3(0, 0, 0));
    tweens.KillTarget(&t, true);
    EXPECT_EQ(t.LocalPosition(), Vec3(0, 0, 0));
}

TEST_F(TweenRotationShakeTest, PunchSwingsTowardsThePunchAndSettles) {
    auto* go = Make();
    Transform& t = go->transform();
    float peak = 0, dip = 0;
    auto punch = tweens.PunchScale(t, {0.3f, 0.3f, 0.3f}, 0.4f, 10, 1);
    punch->OnUpdate([&] {
        // Offsets are taken from the rest scale of 1. The dip below zero proves that the punch
        // swings past rest to the other side, and the peak may not exceed the punch itself.
        peak = std::max(peak, t.LocalScale().x - 1);
        dip = std::min(dip, t.LocalScale().x - 1);
    });
    Join();
    Run(0.5f, 1.0f / 64);
    EXPECT_GT(peak, 0.15f);
    EXPECT_LT(dip, -0.05f);
    EXPECT_LE(peak, 0.3f + 1e-4f);
    EXPECT_EQ(t.LocalScale(), Vec3(1, 1, 1));
}

}  // namespace
}  // namespace platform
