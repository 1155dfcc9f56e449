// A worn skin's mesh rebinds by bone name to the character it follows.

#include <gtest/gtest.h>

#include "game/flow/game_boot.h"
#include "game/skins/skin_factory.h"
#include "platform/core/scene.h"
#include "platform/core/world.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "skins/skin_fixture.h"

namespace skins_test {
namespace {

using platform::Transform;
using stumbrix::SkinFollowController;

// Each test builds a small character by hand in world_ and checks which of its nodes the skin's
// bones end up pointing at.
class SkinBindingTest : public ::testing::Test {
protected:
    void SetUp() override {
        world_.MakeCurrent();
        // Registration comes before any template is instantiated, because the skin template names
        // its components by string, such as "SkinFollowController".
        stumbrix::RegisterGameComponents();
    }
    // A null parent makes a root. The returned reference belongs to an object the world created,
    // so tests compare its address with what a lookup returns.
    Transform& Node(const std::string& name, Transform* parent) {
        return world_.CreateObject(name, parent)->transform();
    }
    platform::World world_;
};

TEST_F(SkinBindingTest, EachBoneTakesTheFirstNamesakeDepthFirstAndTheNodeBeforeItsChildren) {
    // Player
    //   Ragdoll > QuickRigCharacter_Hips > QuickRigCharacter_Head
    //   Targets > QuickRigCharacter_Hips (a later namesake)
    Transform& player = Node("Player", nullptr);
    Transform& ragdoll = Node("Ragdoll", &player);
    Transform& hips = Node("QuickRigCharacter_Hips", &ragdoll);
    Transform& head = Node("QuickRigCharacter_Head", &hips);
    Transform& targets = Node("Targets", &player);
    // Created last and under a later sibling, so a depth-first walk from the player meets the hips
    // under Ragdoll first.
    Node("QuickRigCharacter_Hips", &targets);

    EXPECT_EQ(SkinFollowController::FindNamesake(player, "QuickRigCharacter_Hips"), &hips);
    EXPECT_EQ(SkinFollowController::FindNamesake(hips, "QuickRigCharacter_Hips"), &hips)
        << "the node itself comes first";
    EXPECT_EQ(SkinFollowController::FindNamesake(player, "Nothing"), nullptr);

    world_.scenes().RegisterTemplate("skin", SkinFixture::CharacterTemplate("Test Skin"));
    platform::GameObject* skin = world_.scenes().Instantiate("skin");
    auto* follow = skin->GetComponent<SkinFollowController>();
    auto* mesh = skin->GetComponentInChildren<platform::SkinnedMeshRenderer>();
    ASSERT_TRUE(follow && mesh);
    // BindTo returns the number of bones that found a namesake: the template lists a hips and a
    // head, and both exist here.
    EXPECT_EQ(follow->BindTo(player), 2);
    EXPECT_EQ(mesh->Bones(), (std::vector<Transform*>{&hips, &head}));

    // Moving the character moves the outfit: the mesh follows the bones, not its own object.
    hips.SetPosition({3, 1, 0});
    // Segment 0 hangs on bone 0, the hips. With its ancestors left unmoved and the hips at (3, 1,
    // 0), the segment's origin lands at x = 3.
    EXPECT_NEAR(mesh->SegmentMatrix(0).MultiplyPoint({0, 0, 0}).x, 3.0f, 1e-4);
}

TEST_F(SkinBindingTest, ABoneWithoutANamesakeIsLeftEmpty) {
    Transform& player = Node("Player", nullptr);
    // The character has hips but no head, so one of the template's two bones finds a match.
    Node("QuickRigCharacter_Hips", &player);
    world_.scenes().RegisterTemplate("skin", SkinFixture::CharacterTemplate("Test Skin"));
    platform::GameObject* skin = world_.scenes().Instantiate("skin");
    EXPECT_EQ(skin->GetComponent<SkinFollowController>()->BindTo(player), 1);
    auto bones = skin->GetComponentInChildren<platform::SkinnedMeshRenderer>()->Bones();
    // The size stays 2: an unmatched bone keeps its slot as null, so the segments' bone indices
    // still line up. The assertion also guards the two index reads below.
    ASSERT_EQ(bones.size(), 2u);
    EXPECT_NE(bones[0], nullptr);
    EXPECT_EQ(bones[1], nullptr);
}

}  // namespace
}  // namespace skins_test
