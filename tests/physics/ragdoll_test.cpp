/*
 * Puts a simulated character on a box of ground, steps the world at 60 frames per second and
 * checks where the bones end up. Most tests share a fixture that builds the rig from code, counts
 * lost-balance reports and offers a helper to run whole seconds. Input goes in through pin weight,
 * foot targets, pose triggers or a thrown ball, and the result is read from the physical bones
 * after the ticks. The template tests build the rig from JSON or a content template instead, so
 * they register the component types before anything is loaded.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/ragdoll/active_ragdoll.h"
#include "platform/ragdoll/character_builder.h"
#include "platform/ragdoll/look_at_ik.h"
#include "platform/ragdoll/pose_animator.h"
#include "platform/ragdoll/ragdoll_character.h"

using namespace platform;

namespace {

class RagdollTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameObject* ground = world.CreateObject("Ground");
        ground->SetLayer(layers::kWater);
        ground->transform().SetPosition({0, -0.5f, 0});
        // A box 1 high centred at y -0.5 has its top face at y 0, so bone heights in the tests are
        // heights above the ground.
        ground->AddComponent<BoxCollider>()->SetSize({20, 1, 20});
        rig = BuildCharacter(world, {});
        // Counts reports instead of setting a flag, so a test can tell one report from a repeated
        // one.
        rig.ragdoll->onLoseBalance.Add([this] { ++lostBalance; });
    }
    void Run(float seconds) {
        // Adding 0.5 rounds to the nearest frame, since a float product just under a whole number
        // would otherwise lose one: 0.2 s gives about 12.5, cut to 12 frames.
        int frames = static_cast<int>(seconds * 60.0f + 0.5f);
        for (int i = 0; i < frames; ++i) world.Tick(1.0f / 60.0f);
    }

    // The rig points at objects that live in this world, so its pointers are usable only while the
    // world exists and the bone has not been destroyed.
    World world;
    CharacterRig rig;
    int lostBalance = 0;
};

TEST_F(RagdollTest, BuildsNamedBonesOnThePlayerLayer) {
    ASSERT_NE(rig.ragdoll, nullptr);
    EXPECT_EQ(rig.ragdoll->Muscles().size(), static_cast<size_t>(bones::kCount));
    EXPECT_EQ(rig.hip->gameObject().Name(), "QuickRigCharacter_Hips");
    EXPECT_EQ(rig.ankleL->gameObject().Name(), "QuickRigCharacter_LeftFoot");
    EXPECT_EQ(rig.hip->gameObject().Layer(), layers::kPlayer);
    EXPECT_NE(rig.hip->gameObject().GetComponent<Rigidbody>(), nullptr);
    // A search by name finds the physical bone before its target.
    EXPECT_EQ(rig.object->transform().FindDeep("QuickRigCharacter_LeftUpLeg"),
              rig.physicalBones[bones::kLeftUpLeg]);
    // Order matters here: the fall behaviour must be last, because another test activates it
    // through back().
    EXPECT_EQ(rig.ragdoll->Behaviours().size(), 2u);
    EXPECT_TRUE(dynamic_cast<FallBehaviour*>(rig.ragdoll->Behaviours().back()));
    // Pins the numeric values of the enum, so inserting or reordering groups fails here even if
    // every name still compiles.
    EXPECT_EQ(static_cast<int>(rig.ragdoll->FindMuscle(MuscleGroup::Hips)->group), 0);
    EXPECT_EQ(static_cast<int>(MuscleGroup::Prop), 8);
    // The head bone must lie within 0.05 of 1.44, which is 1.7 less 0.26.
    EXPECT_NEAR(rig.head->Position().y + 0.26f, 1.7f, 0.05f);
}

TEST_F(RagdollTest, StandsStillWithPinsOn) {
    Vec3 hips = rig.hip->Position();
    Vec3 head = rig.head->Position();
    // Ten seconds is 600 frames, long enough for a slow drift to add up past the few centimetres
    // allowed.
    Run(10);
    EXPECT_LT(Vec3::Distance(rig.hip->Position(), hips), 0.05f);
    EXPECT_LT(Vec3::Distance(rig.head->Position(), head), 0.08f);
    EXPECT_EQ(lostBalance, 0);
    EXPECT_FALSE(rig.ragdoll->IsLimp());
}

TEST_F(RagdollTest, CollapsesWithoutPins) {
    // Lets the body settle first, so the fall that follows comes from dropping the pins and not
    // from the start-up.
    Run(0.5f);
    rig.ragdoll->SetPinWeight(0);
    Run(4);
    EXPECT_LT(rig.hip->Position().y, 0.55f);
}

TEST_F(RagdollTest, FootFollowsItsTarget) {
    Run(1);
    Vec3 goal = rig.footL->Position() + Vec3{0, 0.15f, 0.25f};
    for (int i = 0; i < 30; ++i) {  // half a second of swing
        // Each frame closes a fifth of the remaining gap, so after 30 frames 0.8^30, about 0.1
        // percent, is left of the initial 0.29. The target therefore swings instead of jumping.
        rig.footL->SetPosition(Vec3::Lerp(rig.footL->Position(), goal, 0.2f));
        world.Tick(1.0f / 60.0f);
    }
    // Removes the last remainder, so the ankle is measured against a target that is exactly at the
    // goal.
    rig.footL->SetPosition(goal);
    Run(1);
    EXPECT_LT(Vec3::Distance(rig.ankleL->Position(), goal), 0.04f);
    EXPECT_EQ(lostBalance, 0);
}

TEST_F(RagdollTest, LastBehaviourGoesLimpAndReportsBeforeReturning) {
    Run(0.5f);
    bool limpWhenTold = false;
    // Reads the limp state from inside the callback, which fixes the order: the body goes limp
    // first and listeners are told afterwards.
    rig.ragdoll->onLoseBalance.Add([&] { limpWhenTold = rig.ragdoll->IsLimp(); });
    rig.ragdoll->Behaviours().back()->Activate();
    // No tick has run since Activate, so the report must have been raised inside that call.
    EXPECT_EQ(lostBalance, 1);
    EXPECT_TRUE(limpWhenTold);
    rig.ragdoll->SetPinWeight(1);  // the game keeps setting it while the screen is held
    Run(3);
    // Full pin weight must not lift a body that is already limp, and the count below shows that it
    // causes no second report.
    EXPECT_LT(rig.hip->Position().y, 0.45f);
    EXPECT_EQ(lostBalance, 1);
}

TEST_F(RagdollTest, HeavyHitKnocksItOffBalance) {
    Run(1);
    GameObject* ball = world.CreateObject("Ball");
    ball->transform().SetPosition({0, 1.2f, -2});
    auto* rb = ball->AddComponent<Rigidbody>();
    rb->SetMass(150);
    ball->AddComponent<SphereCollider>()->SetRadius(0.3f);
    // The ball covers the 2 units to the character in about 0.22 s. The upward speed of 1 nearly
    // cancels the drop under earth gravity in that time, so it strikes close to its starting
    // height of 1.2.
    rb->SetVelocity({0, 1, 9});
    Run(2);
    EXPECT_EQ(lostBalance, 1);
    EXPECT_TRUE(rig.ragdoll->IsLimp());
}

TEST_F(RagdollTest, VictoryPoseRaisesTheArmsAndUnknownPosesAreRefused) {
    // The capture has to exist before the trigger is set, or the error would be logged unseen.
    LogCapture log;
    rig.animator->SetTrigger("victory9");
    EXPECT_TRUE(log.Contains("Unknown pose \"victory9\"", LogLevel::Error));
    for (int i = 1; i <= 6; ++i) EXPECT_TRUE(rig.animator->HasClip("victory" + std::to_string(i)));
    rig.animator->SetTrigger("victory1");
    Run(1);
    Transform* hand = rig.targetBones[bones::kLeftHand];
    // Checks the animated target pose first; the next check then shows that the simulated hand
    // follows it upwards.
    EXPECT_GT(hand->Position().y, rig.targetBones[bones::kHead]->Position().y);
    EXPECT_GT(rig.physicalBones[bones::kLeftHand]->Position().y, 1.5f);
}

TEST_F(RagdollTest, LosingABoneKeepsTheRestWorking) {
    Run(0.5f);
    world.Destroy(&rig.physicalBones[bones::kLeftHand]->gameObject());
    Run(1);
    // The muscle entry outlives its bone: the lookup still finds it, with a null rigidbody. Code
    // that walks the muscles must expect that.
    EXPECT_EQ(rig.ragdoll->FindMuscle("LeftHand")->rigidbody, nullptr);
    EXPECT_NEAR(rig.hip->Position().y, 0.9f, 0.05f);
}

TEST_F(RagdollTest, LookAtTurnsTheTargetHead) {
    rig.lookAt->SetTargetPosition({5, 1.6f, 0.5f});
    Run(0.2f);
    Vec3 forward = rig.targetBones[bones::kHead]->Forward();
    // For a level unit vector, x above 0.5 means a turn of more than 30 degrees from straight
    // ahead towards +x.
    EXPECT_GT(forward.x, 0.5f);
}

TEST(RagdollTemplateTest, ComponentFromSceneBuildsTheRig) {
    RegisterRagdollComponents();
    World world;
    // The JSON library turns a brace list into an object when each element is a pair starting with
    // a string, and into an array otherwise. The extra braces around the character make "objects"
    // an array of one.
    nlohmann::json doc = {
        {"name", "Test"},
        {"objects",
         {{{"name", "Character"},
           {"position", {0, 0, 3}},
           {"components",
            {{{"type", "RagdollCharacter"}, {"height", 1.7}, {"pinWeight", 0.8}}}}}}}};
    world.scenes().LoadSceneFromJson(doc, "Test");
    auto* character = world.FindObjectOfType<RagdollCharacter>();
    ASSERT_NE(character, nullptr);
    // No tick has run, so the rig must be complete as soon as loading returns.
    ASSERT_TRUE(character->Built());
    EXPECT_FLOAT_EQ(character->Ragdoll()->PinWeight(), 0.8f);
    EXPECT_NEAR(character->Rig().hip->Position().z, 3.0f, 1e-3f);
    EXPECT_EQ(character->Rig().footR->gameObject().Name(), "FootTargetR");
}

}  // namespace

namespace {

TEST(RagdollTemplateTest, KitPartsReadTheirReferences) {
    RegisterRagdollComponents();
    World world;
    nlohmann::json doc = {{"name", "T"},
                          {"objects",
                           {{{"name", "Rig"},
                             {"components",
                              {{{"type", "LookAtIK"}, {"head", "Rig/Head"}, {"maxAngle", 45}},
                               {{"type", "StandBehaviour"}, {"knockOutDistance", 0.7}}}},
                             {"children", {{{"name", "Head"}, {"position", {0, 1.5, 0}}}}}}}}};
    world.scenes().LoadSceneFromJson(doc, "T");
    auto* look = world.FindObjectOfType<LookAtIK>();
    ASSERT_NE(look, nullptr);
    // The path names a child of the object that holds the component, so a non-null head shows that
    // the reference was resolved with the child in existence.
    ASSERT_NE(look->head, nullptr);
    EXPECT_EQ(look->head->gameObject().Name(), "Head");
    EXPECT_FLOAT_EQ(look->maxAngle, 45.0f);
    EXPECT_FLOAT_EQ(world.FindObjectOfType<StandBehaviour>()->knockOutDistance, 0.7f);
}

TEST(RagdollTemplateTest, ShippedCharacterTemplateStandsOnTheGround) {
    RegisterRagdollComponents();
    World world;
    // The content root must be set before Instantiate looks the template up by name.
    world.scenes().SetContentRoot(std::string(STX_SOURCE_DIR) + "/content");
    GameObject* ground = world.CreateObject("Ground");
    ground->SetLayer(layers::kWater);
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->SetSize({20, 1, 20});
    GameObject* go = world.scenes().Instantiate("character");
    auto* character = go->GetComponent<RagdollCharacter>();
    ASSERT_NE(character, nullptr);
    ASSERT_TRUE(character->Built());
    const CharacterRig& rig = character->Rig();
    for (Transform* bone : rig.physicalBones)
        EXPECT_EQ(bone->gameObject().Layer(), layers::kPlayer);
    // Two simulated seconds, enough for a badly balanced template to sag or fall before the head
    // height is read.
    for (int i = 0; i < 120; ++i) world.Tick(1.0f / 60.0f);
    EXPECT_GT(rig.head->Position().y, 1.35f);
    EXPECT_FALSE(rig.ragdoll->HasLostBalance());
}

}  // namespace
