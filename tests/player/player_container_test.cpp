/*
 * Builds whole walking courses and checks how the player's parts are wired together by its
 * container and by the settings passed in. Settings are handed over when the course is
 * constructed, so a test changes them first and builds a new course for each variant. The tests
 * then look at the finished character through its foot machines, its pin weight and its colliders.
 */
#include <gtest/gtest.h>

#include "game/player/bone/blood_fx_view.h"
#include "game/player/foot/foot_states.h"
#include "tests/player/walking_course.h"

using stumbrix::testing::WalkingCourse;

namespace {

TEST(PlayerContainerTest, EachFootMachineHandsOutFreshStatesOfItsOwnFoot) {
    WalkingCourse course;
    auto* left = course.player->LeftMachine();
    auto* right = course.player->RightMachine();
    ASSERT_TRUE(left && right);
    EXPECT_NE(left, right);
    EXPECT_NE(&left->gameObject(), &right->gameObject());
    left->StartState<stumbrix::FootLStepState>();
    auto a = left->CurrentStateShared();  // kept, so its address cannot be reused
    auto& b = left->StartState<stumbrix::FootLStepState>();
    EXPECT_NE(a.get(), &b);
    // A state knows the machine that started it, which is how a left foot state stays on the left
    // machine.
    EXPECT_EQ(b.StateMachineController(), left);
    auto& finish = right->StartState<stumbrix::FootRFinishState>();
    EXPECT_EQ(&finish, dynamic_cast<stumbrix::FootRFinishState*>(right->CurrentState()));
    // The machines are cached per id; the unnamed one is new per request.
    auto* c = course.player->GetContainer();
    EXPECT_EQ(&c->ResolveId<corvane::statemachine::StateMachineController>("L"), left);
    EXPECT_NE(&c->Resolve<corvane::statemachine::StateMachineController>(),
              &c->Resolve<corvane::statemachine::StateMachineController>());
}

TEST(PlayerContainerTest, BloodViewExistsOnlyWhenBloodIsEnabled) {
    stumbrix::Settings settings = stumbrix::LoadDefaultSettings();
    // Set explicitly in both halves, so the result does not depend on the loaded file. The inner
    // scope destroys the first course before the second is built.
    settings.enableBlood = false;
    {
        WalkingCourse course({{-3, 40}}, settings);
        EXPECT_EQ(course.world.FindObjectOfType<stumbrix::BloodFxView>(), nullptr);
    }
    settings.enableBlood = true;
    WalkingCourse course({{-3, 40}}, settings);
    EXPECT_NE(course.world.FindObjectOfType<stumbrix::BloodFxView>(), nullptr);
}

TEST(PlayerContainerTest, NormalControlsUseTheMasterPinWeight) {
    stumbrix::Settings settings = stumbrix::LoadDefaultSettings();
    settings.masterPinWeight = 0.85f;
    // The two weights differ on purpose: reading the easy one would give 0.4 and fail.
    settings.masterPinWeightEasy = 0.4f;
    WalkingCourse course({{-3, 40}}, settings);
    EXPECT_FLOAT_EQ(course.player->PinWeight(), 0.85f);
}

TEST(PlayerContainerTest, GetFromColliderFindsTheCharacterOnlyThroughABody) {
    WalkingCourse course;
    auto* bodyCollider = course.player->Hip()->gameObject().GetComponent<platform::Collider>();
    // Stops the test here on null, since the next line dereferences the pointer.
    ASSERT_NE(bodyCollider, nullptr);
    EXPECT_EQ(stumbrix::PlayerController::GetFromCollider(*bodyCollider), course.player);
    auto* ground = course.world.Find("Ground")->GetComponent<platform::Collider>();
    EXPECT_EQ(stumbrix::PlayerController::GetFromCollider(*ground), nullptr);
}

}  // namespace
