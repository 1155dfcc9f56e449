// Kinematic props sweep across the standing character: they always push the body along and
// never pass through it, at the sliding-blocks level's speed and for fast thin props.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "game/props/moving_object.h"
#include "platform/physics/rigidbody.h"
#include "platform/ragdoll/active_ragdoll.h"
#include "platform/ragdoll/character_builder.h"
#include "tests/player/walking_course.h"

using stumbrix::testing::WalkingCourse;

namespace {

struct Prop {
    platform::Vec3 size;  // the box, world units
    float height;         // of its centre
    float across;         // how far it slides, starting this far to one side times a half
    float seconds;        // the slide's time
    platform::Ease ease;
};

struct Sweep {
    float hipsPushed = 0;  // how far the hips went along the prop's way
    float legsPushed = 0;  // the furthest a leg went along it
    float deepest = 0;     // the deepest a bone's centre went inside the prop
};

Sweep SweepOnce(const Prop& prop, uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> zOffset(-0.35f, 0.35f), delay(0.0f, 0.4f);
    WalkingCourse course;
    course.Activate();
    float side = seed % 2 ? 1.0f : -1.0f;  // from the left or from the right
    platform::Vec3 hips = course.player->Hip()->Position();
    platform::GameObject* block = course.world.CreateObject("Block");
    block->transform().SetPosition(
        {hips.x - side * prop.across * 0.5f, prop.height, hips.z + zOffset(random)});
    block->transform().SetLocalScale(prop.size);
    block->AddComponent<platform::Rigidbody>()->SetIsKinematic(true);
    block->AddComponent<platform::BoxCollider>()->SetSize({1, 1, 1});
    auto* mover = block->AddComponent<stumbrix::MovingObject>();
    mover->_destination = {side * prop.across, 0, 0};
    mover->_forwardMoveTime = prop.seconds;
    mover->_startWaitTime = delay(random);
    mover->_ease = prop.ease;
    mover->_loop = false;

    Sweep result;
    auto& muscles = course.player->GetRagdoll()->Muscles();
    for (int frame = 0; frame < 60 * 3; ++frame) {
        course.Run(1);
        platform::Vec3 centre = block->transform().Position();
        platform::Vec3 half = prop.size * 0.5f;
        for (const platform::Muscle& m : muscles) {
            platform::Rigidbody* rb = m.rigidbody;
            platform::Vec3 p = rb->transform().TransformPoint(rb->CenterOfMass()) - centre;
            float inside =
                std::min({half.x - std::abs(p.x), half.y - std::abs(p.y), half.z - std::abs(p.z)});
            result.deepest = std::max(result.deepest, inside);
            if (m.group == platform::MuscleGroup::Leg)
                result.legsPushed =
                    std::max(result.legsPushed, side * (rb->transform().Position().x - hips.x));
        }
    }
    result.hipsPushed = side * (course.player->Hip()->Position().x - hips.x);
    return result;
}

TEST(PushTest, TheLevelsSlidingBlockAlwaysCarriesTheBodyAlong) {
    // The sliding-blocks level's block: 4.1 units across in 2.1 s, eased in and out.
    const Prop block{{1.0f, 0.9f, 1.2f}, 0.45f, 4.1f, 2.1f, platform::Ease::InOutSine};
    for (uint32_t seed = 1; seed <= 24; ++seed) {
        SCOPED_TRACE(seed);
        Sweep s = SweepOnce(block, seed);
        EXPECT_LT(s.deepest, 0.05f) << "a bone went inside the block";
        EXPECT_GT(s.hipsPushed, 0.5f) << "the block left the body where it stood";
    }
}

TEST(PushTest, AFastThinBarSweepsTheLegsAlongInsteadOfPassingThem) {
    // A bar at knee height, thinner than a step of its own travel at the faster speeds.
    for (float speed : {4.0f, 10.0f, 16.0f, 24.0f}) {
        SCOPED_TRACE(speed);
        const Prop bar{{0.12f, 0.12f, 1.2f}, 0.5f, 4.0f, 4.0f / speed, platform::Ease::Linear};
        for (uint32_t seed = 1; seed <= 4; ++seed) {
            Sweep s = SweepOnce(bar, seed);
            EXPECT_GT(s.legsPushed, 0.5f) << "seed " << seed << ": the bar passed the legs";
        }
    }
}

}  // namespace
