/*
 * Checks that the visible body parts hang on the simulated bones of the ragdoll, follow them and
 * take their colours. Most tests start a walking course, fetch the body view from its player and
 * go through the parts it lists. The last one adds the view to an object without bones and expects
 * it to refuse.
 */
#include <gtest/gtest.h>

#include <set>

#include "game/player/character_body_view.h"
#include "platform/physics/collider.h"
#include "platform/ragdoll/character_builder.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "tests/player/walking_course.h"

using stumbrix::CharacterBodyView;
using stumbrix::testing::WalkingCourse;

namespace {

// Searches the player's object and its children, and gives null when there is no body, so callers
// assert on the result before using it.
CharacterBodyView* BodyOf(WalkingCourse& course) {
    return course.player->gameObject().GetComponentInChildren<CharacterBodyView>(true);
}

TEST(CharacterBodyTest, EveryPhysicalBoneCarriesAShadowCastingVisualWithoutColliders) {
    WalkingCourse course;
    CharacterBodyView* body = BodyOf(course);
    ASSERT_NE(body, nullptr) << "the player template has no body";
    ASSERT_TRUE(body->Attached());
    platform::CharacterRig rig = platform::FindCharacterRig(body->gameObject());

    // Holds the parent of each part. As a set it counts a bone with several parts once, and the
    // loop below can look up every bone in it.
    std::set<const platform::Transform*> dressed;
    for (platform::GameObject* part : body->Parts()) {
        auto* renderer = part->GetComponent<platform::MeshRenderer>();
        ASSERT_NE(renderer, nullptr) << part->Name();
        EXPECT_TRUE(renderer->castShadows) << part->Name();
        EXPECT_TRUE(renderer->DrawMaterial().castShadows) << part->Name();
        EXPECT_TRUE(part->GetComponentsInChildren<platform::Collider>(true).empty())
            << part->Name() << " would collide";
        dressed.insert(part->transform().Parent());
    }
    for (int i = 0; i < platform::bones::kCount; ++i) {
        ASSERT_NE(rig.physicalBones[i], nullptr);
        EXPECT_TRUE(dressed.count(rig.physicalBones[i]))
            << platform::bones::Name(static_cast<platform::bones::Bone>(i)) << " is bare";
        // Visuals ride on the simulated bones, never on the kinematic targets.
        EXPECT_FALSE(dressed.count(rig.targetBones[i]));
    }
}

TEST(CharacterBodyTest, BodyStaysOnTheRagdollWhileItWalks) {
    WalkingCourse course;
    CharacterBodyView* body = BodyOf(course);
    ASSERT_NE(body, nullptr);
    course.Activate();
    // The touch stays down for the whole run, which keeps the character walking; the assertion on
    // z below confirms that it moved.
    course.touches->Down();
    course.RunSeconds(2.0f);
    const platform::Transform* head = course.player->Head();
    ASSERT_NE(head, nullptr);
    ASSERT_GT(head->Position().z, 0.3f) << "the character did not walk";
    for (platform::GameObject* part : body->Parts()) {
        // Only parts attached directly to the head bone can be compared with the head's position.
        if (part->transform().Parent() != head) continue;
        auto bounds = part->GetComponent<platform::MeshRenderer>()->WorldBounds();
        ASSERT_TRUE(bounds.has_value());
        EXPECT_LT((bounds->center - head->Position()).Length(), 0.5f) << part->Name();
    }
}

TEST(CharacterBodyTest, ColourFieldsRecolourTheBodyAfterASkinChange) {
    WalkingCourse course;
    CharacterBodyView* body = BodyOf(course);
    ASSERT_NE(body, nullptr);
    const platform::Color outfit{0.1f, 0.8f, 0.3f, 1};
    body->outfitColor = outfit;
    // The field is written directly, so this call is what carries the new colour to the materials.
    body->ApplyColours();
    bool found = false;
    for (platform::GameObject* part : body->Parts())
        if (part->Name() == "Body Torso") {
            found = true;
            // An exact comparison, so the colour has to reach the material unchanged.
            EXPECT_EQ(part->GetComponent<platform::MeshRenderer>()->DrawMaterial().color(), outfit);
        }
    // Without this flag the loop would pass silently if no part had the expected name.
    EXPECT_TRUE(found);
}

TEST(CharacterBodyTest, AnObjectWithoutBonesStaysBareAndSaysSo) {
    platform::World world;
    platform::GameObject* go = world.CreateObject("Not A Character");
    auto* body = go->AddComponent<CharacterBodyView>();
    // Attach reports failure through its result and leaves the view detached, and the tick below
    // then runs Start in that same state.
    EXPECT_FALSE(body->Attach());
    EXPECT_FALSE(body->Attached());
    world.Tick(1.0f / 60);  // Start logs the error and must not crash
    EXPECT_TRUE(body->Parts().empty());
}

}  // namespace
