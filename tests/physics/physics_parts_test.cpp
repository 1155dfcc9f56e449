/*
 * Steps small physics scenes at 60 frames a second and checks where bodies, joints and cloths end
 * up, mostly against values that follow from the sizes and speeds given. A scene test gets a fresh
 * world from its fixture, creates objects and components in it, lets some frames pass and then
 * reads transforms, velocities or sleep state. What happens during the frames is caught by small
 * components whose callbacks count events. The fixture's ground has its top at 0, so a body
 * resting on it has its centre at its half height.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/core/scene.h"
#include "platform/core/world.h"
#include "platform/physics/cloth.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/joint.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

using namespace platform;

namespace {

// Counts collision starts and keeps the collider of this side that took part, which for a compound
// body may sit on a child object. Only the last one is kept, so a check on it says most together
// with a count of 1.
class Hits : public Component {
public:
    int enters = 0;
    Collider* lastThis = nullptr;
    void OnCollisionEnter(const Collision& c) override {
        ++enters;
        lastThis = c.thisCollider;
    }
};

class PartsTest : public ::testing::Test {
protected:
    World world;
    // Refers to a system that lives in the world, so it must be declared after it: members are
    // initialised in declaration order.
    PhysicsWorld& physics = world.GetSystem<PhysicsWorld>();

    // One mode serves for bounce and friction alike, so a test asking for Maximum bounce gets
    // Maximum friction too. The slab is 1 thick around -0.5, which puts its top at 0, and it has
    // no Rigidbody, so it stays where it is.
    GameObject* Ground(float friction = 0.6f, float bounce = 0,
                       PhysicMaterialCombine mode = PhysicMaterialCombine::Average) {
        GameObject* go = world.CreateObject("Ground");
        go->SetLayer(layers::kWater);
        go->transform().SetPosition({0, -0.5f, 0});
        auto* box = go->AddComponent<BoxCollider>();
        box->SetSize({40, 1, 40});
        auto m = PhysicMaterial::Make(friction, friction, bounce);
        m->bounceCombine = mode;
        m->frictionCombine = mode;
        box->SetSharedMaterial(m);
        return go;
    }
    void Run(float seconds) {
        // Adding a half rounds to the nearest frame instead of cutting: 0.3 s gives 18.5 and so 18
        // frames, 1/60 s gives 1.5 and so a single frame.
        int frames = static_cast<int>(seconds * 60.0f + 0.5f);
        for (int i = 0; i < frames; ++i) world.Tick(1.0f / 60.0f);
    }
};

// When the two modes differ, one of them wins, be it the first or the second: Minimum beats
// Average (the smaller, 0.2), Multiply beats Average (0.2 * 0.8 = 0.16) and Maximum beats Minimum
// (the larger, 0.8). Two Averages give (0.2 + 0.8) / 2 = 0.5.
TEST(PhysicMaterialTest, CombineModes) {
    struct Case {
        PhysicMaterialCombine a, b;
        float expected;
    } cases[] = {
        {PhysicMaterialCombine::Average, PhysicMaterialCombine::Average, 0.5f},
        {PhysicMaterialCombine::Minimum, PhysicMaterialCombine::Average, 0.2f},
        {PhysicMaterialCombine::Average, PhysicMaterialCombine::Multiply, 0.16f},
        {PhysicMaterialCombine::Maximum, PhysicMaterialCombine::Minimum, 0.8f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(CombinePhysicValues(0.2f, c.a, 0.8f, c.b), c.expected);
}

// The ball is given no material, so the high bounce has to come from the ground: Maximum takes the
// larger of the two values, here the ground's 1.0.
TEST_F(PartsTest, BouncinessWithMaximumCombineBounces) {
    Ground(0.6f, 1.0f, PhysicMaterialCombine::Maximum);
    GameObject* ball = world.CreateObject("Ball");
    ball->transform().SetPosition({0, 2, 0});
    ball->AddComponent<Rigidbody>();
    ball->AddComponent<SphereCollider>()->SetRadius(0.25f);
    float highest = 0;
    bool landed = false;
    for (int i = 0; i < 120; ++i) {
        world.Tick(1.0f / 60.0f);
        float y = ball->transform().Position().y;
        // Heights count only from the first landing on, or the start at 2 would pass the check by
        // itself. The ball's centre is at 0.25 on contact; 0.4 leaves room for a frame that does
        // not end exactly there.
        if (y < 0.4f) landed = true;
        if (landed) highest = std::max(highest, y);
    }
    EXPECT_GT(highest, 1.2f);  // most of the 2 m comes back
}

TEST_F(PartsTest, SwappedMaterialChangesSliding) {
    GameObject* ground = Ground(1.0f);
    // Runs one slide and returns how far the box got. With Minimum the lower friction of ground
    // and box counts, so a ground of 0 makes the slide frictionless whatever the box has.
    auto slide = [&](float groundFriction) {
        auto m = PhysicMaterial::Make(groundFriction, groundFriction);
        m->frictionCombine = PhysicMaterialCombine::Minimum;
        ground->GetComponent<BoxCollider>()->SetSharedMaterial(m);
        GameObject* box = world.CreateObject("Box");
        box->transform().SetPosition({0, 0.25f, 0});
        auto* rb = box->AddComponent<Rigidbody>();
        box->AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
        Run(0.3f);
        rb->SetVelocity({4, 0, 0});
        Run(1.5f);
        float x = box->transform().Position().x;
        // The position is read before this, since the box must not be used afterwards. The extra
        // tick lets the removal go through before the next slide puts a new box on the same spot.
        world.Destroy(box);
        world.Tick(1.0f / 60.0f);
        return x;
    };
    float rough = slide(1.0f);
    float icy = slide(0.0f);
    EXPECT_LT(rough, 1.5f);
    // Without friction, 4 m/s for 1.5 s covers 6 m.
    EXPECT_GT(icy, 5.0f);
}

// The foot has a collider but no Rigidbody, so it becomes part of its parent's body. Its contact
// is reported on both objects, and both are told the foot's collider, although the body has a box
// of its own.
TEST_F(PartsTest, CompoundBodyReportsTheChildColliderToBothObjects) {
    Ground();
    GameObject* body = world.CreateObject("Body");
    body->transform().SetPosition({0, 1, 0});
    body->AddComponent<Rigidbody>();
    // This box reaches only 0.2 below the body's centre and the foot 0.65, so the foot alone meets
    // the ground.
    body->AddComponent<BoxCollider>()->SetSize({0.4f, 0.4f, 0.4f});
    GameObject* foot = world.CreateObject("Foot", &body->transform());
    foot->transform().SetLocalPosition({0, -0.5f, 0});
    auto* footCollider = foot->AddComponent<SphereCollider>();
    footCollider->SetRadius(0.15f);
    auto* bodyHits = body->AddComponent<Hits>();
    auto* footHits = foot->AddComponent<Hits>();
    Run(2);
    EXPECT_EQ(footHits->enters, 1);
    EXPECT_EQ(footHits->lastThis, footCollider);
    EXPECT_EQ(bodyHits->enters, 1);
    EXPECT_EQ(bodyHits->lastThis, footCollider);
    // Rests on the foot: 0.15 radius below a 0.5 offset.
    EXPECT_NEAR(body->transform().Position().y, 0.65f, 0.05f);
    EXPECT_EQ(footCollider->AttachedRigidbody(), body->GetComponent<Rigidbody>());
}

TEST_F(PartsTest, FrozenAxesAndSleep) {
    GameObject* box = world.CreateObject("Box");
    box->transform().SetPosition({0, 3, 0});
    auto* rb = box->AddComponent<Rigidbody>();
    box->AddComponent<BoxCollider>();
    // Height and rotation are frozen, so gravity and the torque must show no effect, while x stays
    // free: 1 m/s for 1 s gives x = 1. There is no ground here, so only the constraint can hold
    // the height of 3.
    rb->SetConstraints(kFreezePositionY | kFreezeRotation);
    rb->AddTorque({0, 0, 50}, ForceMode::Impulse);
    rb->AddForce({1, 0, 0}, ForceMode::VelocityChange);
    Run(1);
    EXPECT_NEAR(box->transform().Position().y, 3.0f, 1e-3f);
    EXPECT_NEAR(box->transform().Position().x, 1.0f, 0.05f);
    EXPECT_LT(Quat::Angle(box->transform().Rotation(), Quat{}), 0.5f);
    // Sleeping and waking must show at once: no frame runs between the calls and the checks.
    rb->Sleep();
    EXPECT_TRUE(rb->IsSleeping());
    rb->WakeUp();
    EXPECT_FALSE(rb->IsSleeping());
}

TEST_F(PartsTest, HingeSwingsAboutItsAxisAndFixedJointHolds) {
    GameObject* door = world.CreateObject("Door");
    door->transform().SetPosition({0.5f, 2, 0});
    door->AddComponent<Rigidbody>();
    door->AddComponent<BoxCollider>()->SetSize({1, 0.1f, 0.1f});
    auto* hinge = door->AddComponent<HingeJoint>();
    // The anchor is in the door's own space: 0.5 - 0.5 = 0 puts the hinge at (0, 2, 0) in the
    // world. No connected body is set, so the door hangs from the world itself.
    hinge->SetAnchor({-0.5f, 0, 0});
    hinge->axis = {0, 0, 1};
    GameObject* weight = world.CreateObject("Weight");
    // The door ends at x = 1 and the weight begins at 1.2 - 0.15 = 1.05, so they do not touch and
    // only the fixed joint carries the weight.
    weight->transform().SetPosition({1.2f, 2, 0});
    weight->AddComponent<Rigidbody>()->SetMass(0.5f);
    weight->AddComponent<BoxCollider>()->SetSize({0.3f, 0.3f, 0.3f});
    weight->AddComponent<FixedJoint>()->SetConnectedBody(door->GetComponent<Rigidbody>());
    Run(3);
    // The hinge point stays; the bar and its weight hang below it.
    Vec3 pivot = door->transform().TransformPoint({-0.5f, 0, 0});
    EXPECT_LT(Vec3::Distance(pivot, {0, 2, 0}), 0.02f);
    // The door's centre is 0.5 from the hinge, so a drop of more than 0.3 means the bar has turned
    // by more than 36 degrees.
    EXPECT_LT(door->transform().Position().y, 1.7f);
    EXPECT_NEAR(Vec3::Distance(weight->transform().Position(), pivot), 1.2f, 0.03f);
    EXPECT_GT(std::abs(hinge->Angle()), 45.0f);
}

TEST_F(PartsTest, ClothPinnedAtOneEdgeHangsDown) {
    GameObject* go = world.CreateObject("Carpet");
    go->transform().SetPosition({0, 2, 0});
    auto* cloth = go->AddComponent<Cloth>();
    cloth->resolutionX = 8;
    cloth->resolutionZ = 8;
    cloth->PinEdgeZ(true, false);
    cloth->Rebuild();
    ASSERT_EQ(cloth->VertexCount(), 64);
    // 8 x 8 vertices make 7 x 7 cells, each of two triangles with three indices.
    EXPECT_EQ(cloth->Triangles().size(), 7u * 7u * 6u);
    Run(3);
    const auto& v = cloth->Vertices();
    EXPECT_NEAR(v[0].y, 2.0f, 1e-3f);  // pinned
    EXPECT_LT(v[63].y, 1.0f);          // the free edge fell
}

TEST_F(PartsTest, ClothDrapesOverABody) {
    GameObject* ball = world.CreateObject("Ball");
    ball->transform().SetPosition({0, 1, 0});
    ball->AddComponent<SphereCollider>()->SetRadius(0.4f);
    GameObject* go = world.CreateObject("Carpet");
    go->transform().SetPosition({0, 1.6f, 0});
    auto* cloth = go->AddComponent<Cloth>();
    cloth->size = {2, 2};
    // An odd count gives a middle vertex: of 9 x 9 = 81, index 40 is row 4, column 4. Nothing is
    // pinned, so the cloth is held up only by the ball, whose top is at 1 + 0.4 = 1.4 and which
    // has no Rigidbody to be pushed away.
    cloth->resolutionX = 9;
    cloth->resolutionZ = 9;
    cloth->Rebuild();
    Run(2);
    const auto& v = cloth->Vertices();
    EXPECT_GT(v[40].y, 1.3f);  // the middle rests on the ball's top
    EXPECT_LT(v[0].y, 1.0f);   // the corners hang down
}

TEST_F(PartsTest, AClothAtRestSleepsUntilABodyComesNearOrItsPinsMove) {
    Ground();
    GameObject* go = world.CreateObject("Carpet");
    go->transform().SetPosition({0, 0.05f, 0});
    auto* cloth = go->AddComponent<Cloth>();
    cloth->resolutionX = 8;
    cloth->resolutionZ = 8;
    cloth->PinEdgeZ(true, false);
    cloth->Rebuild();
    Run(1.5f);
    ASSERT_TRUE(cloth->IsSleeping()) << "lying still with nothing near";
    // Copied, so that later frames cannot change it. The comparisons with it are exact: a cloth
    // that sleeps must not move at all.
    const std::vector<Vec3> rest = cloth->Vertices();

    auto drop = [&](Vec3 at) {
        GameObject* box = world.CreateObject("Box");
        box->transform().SetPosition(at);
        box->AddComponent<Rigidbody>();
        box->AddComponent<BoxCollider>()->SetSize({0.4f, 0.4f, 0.4f});
        return box;
    };
    drop({4, 1, 0});
    Run(1.5f);
    EXPECT_TRUE(cloth->IsSleeping()) << "a body landing away from it";
    EXPECT_EQ(cloth->Vertices(), rest);

    GameObject* box = drop({0, 1, 0.3f});
    Run(1.5f);
    EXPECT_FALSE(cloth->IsSleeping()) << "a body resting on it";
    EXPECT_NE(cloth->Vertices(), rest) << "the body pressed it";
    world.Destroy(box);
    Run(1.5f);
    EXPECT_TRUE(cloth->IsSleeping()) << "the body gone";

    go->transform().SetPosition({0, 1.05f, 0});
    // This runs a single frame: the pinned vertices must follow the object, and the cloth must
    // wake, without delay.
    Run(1.0f / 60.0f);
    EXPECT_FALSE(cloth->IsSleeping()) << "its pins moved";
    EXPECT_NEAR(cloth->Vertices()[0].y, 1.05f, 1e-3f);
    Run(2);
    // Vertices run row by row, so the index is row * 8 + column, and this is column 3 of row 1.
    const Vec3 below = cloth->Vertices()[8 + 3];  // the row next to the pins hangs under them
    EXPECT_GT(below.y, 0.6f);
    EXPECT_NEAR(below.z, -1.0f, 0.15f);
}

TEST_F(PartsTest, TriggerStayEveryStepPushesBodiesInside) {
    // A wind zone: pushes whatever body is inside, every step.
    class Wind : public Component {
    public:
        int stays = 0;
        void OnTriggerStay(Collider& other) override {
            ++stays;
            // A collider may belong to no body, in which case there is nothing to push.
            if (Rigidbody* rb = other.AttachedRigidbody()) rb->AddForce({0, 0, 20});
        }
    };
    GameObject* zone = world.CreateObject("Zone");
    auto* box = zone->AddComponent<BoxCollider>();
    box->SetSize({4, 4, 4});
    box->SetIsTrigger(true);
    auto* wind = zone->AddComponent<Wind>();
    GameObject* leaf = world.CreateObject("Leaf");
    auto* rb = leaf->AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    leaf->AddComponent<SphereCollider>()->SetRadius(0.1f);
    Run(0.5f);
    // Half a second is 30 frames, of which two may go without a call.
    EXPECT_GE(wind->stays, 28);
    EXPECT_GT(rb->Velocity().z, 4.0f);
}

TEST_F(PartsTest, RestingChildBodyStaysPutWhenItsParentBodyMoves) {
    Ground();
    GameObject* cart = world.CreateObject("Cart");
    cart->transform().SetPosition({0, 3, 0});
    auto* cartBody = cart->AddComponent<Rigidbody>();
    cartBody->SetUseGravity(false);
    cart->AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
    GameObject* crate = world.CreateObject("Crate", &cart->transform());
    // This sets a world position, so the crate stands on the ground although its parent floats at
    // height 3.
    crate->transform().SetPosition({3, 0.25f, 0});
    crate->AddComponent<Rigidbody>();
    crate->AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
    Run(3);  // the crate settles and sleeps on the ground
    ASSERT_TRUE(crate->GetComponent<Rigidbody>()->IsSleeping());
    cartBody->SetVelocity({0, 0, 2});
    Run(1);
    // Following the parent's transform would carry the sleeping crate to z = 2 with the cart.
    EXPECT_NEAR(crate->transform().Position().z, 0.0f, 0.01f);
    EXPECT_NEAR(cart->transform().Position().z, 2.0f, 0.05f);
}

TEST_F(PartsTest, ConfigurableJointDriveTurnsTowardsItsTarget) {
    physics.SetGravity({});
    GameObject* wheel = world.CreateObject("Wheel");
    wheel->transform().SetPosition({0, 2, 0});
    wheel->AddComponent<Rigidbody>();
    wheel->AddComponent<BoxCollider>()->SetSize({1, 0.2f, 0.2f});
    auto* joint = wheel->AddComponent<ConfigurableJoint>();
    joint->angularXMotion = JointMotion::Free;
    joint->angularYMotion = JointMotion::Free;
    joint->angularZMotion = JointMotion::Free;
    joint->driveSpring = 40;
    joint->driveDamper = 8;
    joint->targetRotation = Quat::Euler(0, 90, 0);
    // Called once the motions and the drive are set, so that the joint works with them.
    joint->Apply();
    Run(3);
    EXPECT_LT(Quat::Angle(wheel->transform().Rotation(), Quat::Euler(0, 90, 0)), 3.0f);
    EXPECT_NEAR(wheel->transform().Position().y, 2.0f, 0.01f);  // positions stay locked
}

TEST_F(PartsTest, ComponentsReadFromAScene) {
    // In these nested braces a list whose elements are all pairs starting with a string becomes a
    // JSON object, and other lists become arrays. A single component therefore needs one more pair
    // of braces to stay an array of one object.
    nlohmann::json doc = {
        {"name", "S"},
        {"objects",
         {{{"name", "Floor"},
           {"layer", 4},
           {"components",
            {{{"type", "BoxCollider"},
              {"size", {10, 1, 10}},
              {"center", {0, -0.5, 0}},
              {"material",
               {{"name", "Ice"}, {"dynamicFriction", 0.05}, {"frictionCombine", "Minimum"}}}}}}},
          {{"name", "Crate"},
           {"position", {0, 3, 0}},
           {"components",
            {{{"type", "Rigidbody"}, {"mass", 4}, {"angularDrag", 0.2}},
             {{"type", "BoxCollider"}}}}}}}};
    world.scenes().LoadSceneFromJson(doc, "S");
    auto* crate = world.Find("Crate");
    ASSERT_NE(crate, nullptr);
    EXPECT_FLOAT_EQ(crate->GetComponent<Rigidbody>()->Mass(), 4.0f);
    auto* floor = world.Find("Floor")->GetComponent<BoxCollider>();
    ASSERT_TRUE(floor->SharedMaterial());
    EXPECT_EQ(floor->SharedMaterial()->frictionCombine, PhysicMaterialCombine::Minimum);
    Run(2);
    // The floor's box is 1 thick around -0.5, so its top is at 0, and the crate, whose size is
    // left out, rests at 0.5 as a cube of side 1.
    EXPECT_NEAR(crate->transform().Position().y, 0.5f, 0.03f);
}

}  // namespace
