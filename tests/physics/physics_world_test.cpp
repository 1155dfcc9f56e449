/*
 * Checks the physics world from outside: contacts and triggers as components hear them, ray,
 * sphere and overlap queries, kinematic movers, forces, joints, sleep and repeatability. A typical
 * test places bodies, ticks the world at 60 frames a second and compares the outcome with simple
 * arithmetic, while the query tests ask without ticking first. Tests that compare several setups
 * often build a new world for each, so that neither bodies nor step counters carry over. Where the
 * cost of a step matters, counters of the physics world are read along with the motion.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/joint.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/smooth_damp.h"

using namespace platform;

namespace {

// Records what the physics tells an object.
class ContactLog : public Component {
public:
    // Five separate counters, so that a test can tell a contact that lasted from one that broke
    // and began again: the latter shows as a second enter and an exit.
    int enters = 0, stays = 0, exits = 0;
    int triggerEnters = 0, triggerExits = 0;
    Vec3 lastImpulse{};
    // Keeps its former value when a collision comes without contact points.
    Vec3 lastNormal{};
    // Written by collision and trigger enters alike, so it names whichever came last.
    std::string lastOther;
    void OnCollisionEnter(const Collision& c) override {
        ++enters;
        lastImpulse = c.impulse;
        if (!c.contacts.empty()) lastNormal = c.contacts[0].normal;
        lastOther = c.gameObject->Name();
    }
    void OnCollisionStay(const Collision&) override { ++stays; }
    void OnCollisionExit(const Collision&) override { ++exits; }
    void OnTriggerEnter(Collider& other) override {
        ++triggerEnters;
        lastOther = other.gameObject().Name();
    }
    void OnTriggerExit(Collider&) override { ++triggerExits; }
};

// A wide slab with its top at height 0 and a half-unit box with a body, in a test's own world.
GameObject* AddGround(World& w) {
    GameObject* ground = w.CreateObject("Ground");
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->SetSize({40, 1, 40});
    return ground;
}

// The centre has to be at 0.25 for the box to stand on ground whose top is at 0.
GameObject* AddBox(World& w, Vec3 position) {
    GameObject* box = w.CreateObject("Box");
    box->transform().SetPosition(position);
    box->AddComponent<Rigidbody>();
    box->AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
    return box;
}

class PhysicsTest : public ::testing::Test {
protected:
    World world;
    // Must stay below the world: the reference is taken from it during initialisation, which
    // follows declaration order.
    PhysicsWorld& physics = world.GetSystem<PhysicsWorld>();

    // The slab has a collider but no Rigidbody, so it stays fixed. Tests choose its layer and name
    // to tell several slabs apart in query results.
    GameObject* Ground(Vec3 center, Vec3 size, int layer = layers::kWater,
                       std::string name = "Ground") {
        GameObject* go = world.CreateObject(std::move(name));
        go->SetLayer(layer);
        go->transform().SetPosition(center);
        go->AddComponent<BoxCollider>()->SetSize(size);
        return go;
    }
    GameObject* Box(Vec3 pos, float mass = 1.0f, Vec3 size = {0.5f, 0.5f, 0.5f}) {
        GameObject* go = world.CreateObject("Box");
        go->transform().SetPosition(pos);
        go->AddComponent<Rigidbody>()->SetMass(mass);
        go->AddComponent<BoxCollider>()->SetSize(size);
        return go;
    }
    void Run(float seconds) {
        // Rounds to whole frames: 0.1 s gives 6.5 and so 6, 1.5 s gives 90.
        int frames = static_cast<int>(seconds * 60.0f + 0.5f);
        for (int i = 0; i < frames; ++i) world.Tick(1.0f / 60.0f);
    }
};

TEST_F(PhysicsTest, DroppedBodyRestsOnGroundAndEntersOnce) {
    Ground({0, -0.5f, 0}, {10, 1, 10});
    GameObject* box = Box({0, 2, 0}, 2.0f);
    auto* log = box->AddComponent<ContactLog>();
    auto* ground = world.Find("Ground")->AddComponent<ContactLog>();
    Run(3);
    // Half the box's height of 0.5 above a ground whose top is at 0.
    EXPECT_NEAR(box->transform().Position().y, 0.25f, 0.03f);
    EXPECT_LT(box->GetComponent<Rigidbody>()->Velocity().Length(), 0.05f);
    // One enter and no exit over 3 s: settling on the ground must not count as leaving it and
    // coming back.
    EXPECT_EQ(log->enters, 1);
    EXPECT_EQ(ground->enters, 1);
    EXPECT_EQ(log->exits, 0);
    EXPECT_EQ(log->lastOther, "Ground");
    // Falling 1.75 m gives about 5.9 m/s; the ground stops 2 kg of it.
    EXPECT_GT(log->lastImpulse.y, 5.0f);
    // 2 kg at 5.9 m/s is about 11.7, well between the two bounds, which leave room for how the
    // solver spreads the stop over steps.
    EXPECT_LT(log->lastImpulse.y, 16.0f);
    EXPECT_GT(log->lastNormal.y, 0.9f);
    // Each side gets the impulse that acted on itself: upwards for the box, downwards for the
    // ground.
    EXPECT_LT(ground->lastImpulse.y, -5.0f);
}

TEST_F(PhysicsTest, TriggerReportsEnterAndExit) {
    GameObject* zone = world.CreateObject("Zone");
    zone->transform().SetPosition({0, 0, 0});
    auto* trigger = zone->AddComponent<BoxCollider>();
    trigger->SetSize({1, 1, 1});
    trigger->SetIsTrigger(true);
    auto* zoneLog = zone->AddComponent<ContactLog>();
    GameObject* mover = Box({-3, 0, 0});
    auto* rb = mover->GetComponent<Rigidbody>();
    rb->SetUseGravity(false);
    auto* moverLog = mover->AddComponent<ContactLog>();
    rb->SetVelocity({3, 0, 0});
    // The mover goes from x = -3 to 0 in this second. Its front face meets the zone's edge when
    // its centre is at -0.5 - 0.25 = -0.75, after 0.75 s, so the enter has come and the exit has
    // not.
    Run(1);
    EXPECT_EQ(zoneLog->triggerEnters, 1);
    EXPECT_EQ(moverLog->triggerEnters, 1);
    EXPECT_EQ(moverLog->lastOther, "Zone");
    // The centre passes 0.75, where the boxes part, after 1.25 s of the whole and ends near 4.5.
    Run(1.5f);
    EXPECT_EQ(zoneLog->triggerExits, 1);
    EXPECT_EQ(moverLog->triggerExits, 1);
    EXPECT_EQ(moverLog->enters, 0);  // triggers do not collide
    EXPECT_GT(mover->transform().Position().x, 3.0f);
}

TEST_F(PhysicsTest, SphereCastMissesGapAndHitsGroundAtItsTop) {
    Ground({0, -0.5f, 0}, {2, 1, 2});
    // The slabs cover z from -1 to 1 and from 5 to 7, so the cast at z = 3 goes down between them.
    Ground({0, -0.5f, 6}, {2, 1, 2});
    RaycastHit hit;
    uint32_t ground = layers::GetMask({"Water"});
    EXPECT_FALSE(physics.SphereCast({0, 1, 3}, 0.1f, Vec3::Down(), hit, 100, ground));
    ASSERT_TRUE(physics.SphereCast({0.3f, 1, 0.2f}, 0.1f, Vec3::Down(), hit, 100, ground));
    EXPECT_NEAR(hit.point.y, 0.0f, 0.01f);
    // The distance is how far the sphere's centre travels: from height 1 to 0.1, where the sphere
    // of radius 0.1 touches the top at 0. The hit point lies on the surface, not at that centre.
    EXPECT_NEAR(hit.distance, 0.9f, 0.01f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 0.01f);
    EXPECT_EQ(hit.transform->gameObject().Name(), "Ground");
    EXPECT_EQ(hit.rigidbody, nullptr);
    ASSERT_TRUE(physics.RayCast({0, 5, 6}, Vec3::Down(), hit, 100, ground));
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);
    EXPECT_NEAR(hit.point.z, 6.0f, 1e-3f);
}

// Three slabs lie under one ray from height 5: the Roof at 2 on the default layer, the Zone at 1
// as a trigger on the water layer, and the Ground with its top at 0. What the ray reports first
// therefore shows which of them the mask and the trigger setting let through.
TEST_F(PhysicsTest, MasksExcludeOtherLayersAndTriggersAreIgnoredByDefault) {
    Ground({0, -0.5f, 0}, {2, 1, 2}, layers::kWater, "Ground");
    Ground({0, 2, 0}, {2, 0.2f, 2}, layers::kDefault, "Roof");
    GameObject* zone = Ground({0, 1, 0}, {2, 0.2f, 2}, layers::kWater, "Zone");
    zone->GetComponent<BoxCollider>()->SetIsTrigger(true);
    RaycastHit hit;
    ASSERT_TRUE(physics.RayCast({0, 5, 0}, Vec3::Down(), hit, 100, layers::GetMask({"Water"})));
    EXPECT_EQ(hit.collider->gameObject().Name(), "Ground");
    ASSERT_TRUE(physics.RayCast({0, 5, 0}, Vec3::Down(), hit, 100, layers::GetMask({"Water"}),
                                QueryTriggerInteraction::Collide));
    EXPECT_EQ(hit.collider->gameObject().Name(), "Zone");
    ASSERT_TRUE(physics.RayCast({0, 5, 0}, Vec3::Down(), hit));
    EXPECT_EQ(hit.collider->gameObject().Name(), "Roof");
    // The Roof and the Ground; the Zone is left out as a trigger here too.
    EXPECT_EQ(physics.RaycastAll({0, 5, 0}, Vec3::Down(), 100).size(), 2u);
    EXPECT_FALSE(physics.RayCast({0, 5, 0}, Vec3::Down(), 100, layers::GetMask({"Player"})));

    auto found = physics.OverlapSphere({0, 0, 0}, 0.2f, layers::GetMask({"Water"}));
    // The sphere around the origin reaches 0.2 up, short of the Zone, whose underside is at 0.9.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->gameObject().Name(), "Ground");
    EXPECT_TRUE(
        physics.OverlapBox({0, 2, 0}, {0.1f, 0.1f, 0.1f}, {}, layers::GetMask({"Water"})).empty());
    EXPECT_EQ(physics.OverlapBox({0, 2, 0}, {0.1f, 0.1f, 0.1f}).size(), 1u);
}

TEST_F(PhysicsTest, MasksSeeEachShapeOfACompoundBodyOnItsOwnLayer) {
    // A cart whose deck is on the default layer and whose seat below it is walkable ground.
    GameObject* cart = world.CreateObject("Cart");
    cart->transform().SetPosition({0, 1, 0});
    cart->AddComponent<Rigidbody>()->SetIsKinematic(true);
    cart->AddComponent<BoxCollider>()->SetSize({2, 0.2f, 2});
    GameObject* seat = world.CreateObject("Seat", &cart->transform());
    seat->SetLayer(layers::kWater);
    // The seat's centre is at 1 - 0.5 = 0.5, so its top is at 0.6, while the deck above it spans
    // 0.9 to 1.1. A downward ray meets the deck first and finds the seat only if the mask is
    // applied to single shapes and not to the whole body.
    seat->transform().SetLocalPosition({0, -0.5f, 0});
    seat->AddComponent<BoxCollider>()->SetSize({2, 0.2f, 2});
    const uint32_t water = layers::GetMask({"Water"});
    RaycastHit hit;
    ASSERT_TRUE(physics.RayCast({0, 5, 0}, Vec3::Down(), hit, 100, water));
    EXPECT_EQ(hit.collider->gameObject().Name(), "Seat");
    EXPECT_NEAR(hit.point.y, 0.6f, 1e-3f);
    ASSERT_TRUE(physics.SphereCast({0, 5, 0}, 0.1f, Vec3::Down(), hit, 100, water));
    EXPECT_EQ(hit.collider->gameObject().Name(), "Seat");
    ASSERT_EQ(physics.RaycastAll({0, 5, 0}, Vec3::Down(), 100, water).size(), 1u);
    auto found = physics.OverlapBox({0, 0.5f, 0}, {0.1f, 0.1f, 0.1f}, {}, water);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->gameObject().Name(), "Seat");
    // Without the mask the deck is nearer and wins.
    ASSERT_TRUE(physics.RayCast({0, 5, 0}, Vec3::Down(), hit));
    EXPECT_EQ(hit.collider->gameObject().Name(), "Cart");
    // A layer changed after the body was built counts at the next query.
    seat->SetLayer(layers::kPlayer);
    EXPECT_FALSE(physics.RayCast({0, 5, 0}, Vec3::Down(), hit, 100, water));
    ASSERT_TRUE(physics.RayCast({0, 5, 0}, Vec3::Down(), hit, 100, layers::GetMask({"Player"})));
    EXPECT_EQ(hit.collider->gameObject().Name(), "Seat");
}

TEST_F(PhysicsTest, LayerMatrixLetsBodiesPassThrough) {
    Ground({0, -0.5f, 0}, {10, 1, 10});
    GameObject* ghost = Box({0, 1, 0});
    ghost->SetLayer(layers::kPlayer);
    physics.IgnoreLayerCollision(layers::kPlayer, layers::kWater);
    // Asked in the other order than it was set, since the pair has no order.
    EXPECT_TRUE(physics.GetIgnoreLayerCollision(layers::kWater, layers::kPlayer));
    Run(1);
    // A free fall of 1 s covers about 4.9 m, far below the slab's underside at -1; a box that
    // collided would rest at 0.25.
    EXPECT_LT(ghost->transform().Position().y, -1.0f);
}

TEST_F(PhysicsTest, KinematicMoverPushesDynamicBox) {
    Ground({0, -0.5f, 0}, {20, 1, 40});
    // Moved through the body, or by the transform as props that turn themselves do.
    for (bool byTransform : {false, true}) {
        // The second pair gets a lane 10 away, as the first box and pusher are still in the world.
        float z = byTransform ? 10.0f : 0.0f;
        GameObject* box = Box({0, 0.25f, z});
        GameObject* pusher = world.CreateObject("Pusher");
        pusher->transform().SetPosition({-1.5f, 0.5f, z});
        auto* prb = pusher->AddComponent<Rigidbody>();
        prb->SetIsKinematic(true);
        pusher->AddComponent<BoxCollider>()->SetSize({0.5f, 1, 2});
        for (int i = 0; i < 120; ++i) {
            Vec3 next = pusher->transform().Position() + Vec3{2.0f / 60.0f, 0, 0};
            if (byTransform)
                pusher->transform().SetPosition(next);
            else
                prb->MovePosition(prb->Position() + Vec3{2.0f / 60.0f, 0, 0});
            world.Tick(1.0f / 60.0f);
        }
        // 120 frames of 2/60 m are 4 m, from -1.5 to 2.5.
        EXPECT_NEAR(pusher->transform().Position().x, 2.5f, 0.05f) << byTransform;
        EXPECT_GT(box->transform().Position().x, 2.6f) << byTransform;  // ahead of the face
    }
}

TEST_F(PhysicsTest, AFastSweepIsCutIntoSlicesOnlyWhereItCanMeetABody) {
    // Slices cost a whole world step each: a fast mover pays them only near what it could pass.
    struct Case {
        const char* name;
        float laneZ;   // the mover's lane; the box stands at z 0
        bool trigger;  // the mover carries only a trigger
        bool slices, pushes;
    } cases[] = {
        {"through the box", 0, false, true, true},
        {"in a lane far from the box", 8, false, false, false},
        {"a trigger through the box", 0, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        PhysicsWorld& p = w.GetSystem<PhysicsWorld>();
        AddGround(w);
        GameObject* box = AddBox(w, {0, 0.25f, 0});
        GameObject* mover = w.CreateObject("Mover");
        // The mover's underside is at 0.4 - 0.4 = 0, level with the ground's top, in each case.
        // The far lane must still cost no slices, so sliding along fixed ground is no reason for
        // them.
        mover->transform().SetPosition({-6, 0.4f, c.laneZ});
        auto* rb = mover->AddComponent<Rigidbody>();
        rb->SetIsKinematic(true);
        auto* shape = mover->AddComponent<BoxCollider>();
        shape->SetSize({0.2f, 0.8f, 1.5f});
        shape->SetIsTrigger(c.trigger);
        // The world's own steps are counted apart from the solver's, and slicing a step raises
        // only the solver's count. The difference therefore grows only when a step was cut,
        // however many frames run.
        const int64_t before = p.BulletStepCount() - p.StepCount();
        // 40 moves of 0.3 take the mover from -6 to 6, right through the box's place at 0.
        for (int i = 0; i < 40; ++i) {  // 18 m/s: 0.3 a step, past the box and on
            rb->MovePosition(rb->Position() + Vec3{0.3f, 0, 0});
            w.Tick(1.0f / 60.0f);
        }
        EXPECT_EQ(p.BulletStepCount() - p.StepCount() > before, c.slices);
        EXPECT_EQ(box->transform().Position().x > 1.0f, c.pushes);
    }
}

TEST_F(PhysicsTest, SpringJointToWorldPointHoldsBody) {
    GameObject* box = Box({0, 2, 0}, 1.0f);
    auto* spring = box->AddComponent<SpringJoint>();
    // Turned off before the anchor is set, so that the point given here is the one used. With no
    // connected body it is a point in the world.
    spring->SetAutoConfigureConnectedAnchor(false);
    spring->SetConnectedAnchor({0, 2, 0});
    spring->spring = 200;
    spring->damper = 5;
    Run(4);
    // Hangs below the point by m·g/k.
    EXPECT_NEAR(box->transform().Position().y, 2.0f - 9.81f / 200.0f, 0.02f);
    EXPECT_LT(box->GetComponent<Rigidbody>()->Velocity().Length(), 0.05f);
}

// Both objects of a contact destroy each other and themselves while the contacts are being
// reported, so each is asked to go twice. The ground also has a listener after its destroyer, and
// a second box lands beside the first at the same height. The run must get through this and leave
// no ground behind.
TEST_F(PhysicsTest, DestroyingInsideContactCallbackIsSafe) {
    class Destroyer : public Component {
    public:
        void OnCollisionEnter(const Collision& c) override {
            world().Destroy(c.gameObject);
            world().Destroy(&gameObject());
        }
    };
    GameObject* ground = Ground({0, -0.5f, 0}, {10, 1, 10});
    ground->AddComponent<Destroyer>();
    ground->AddComponent<ContactLog>();
    Box({0, 1, 0})->AddComponent<Destroyer>();
    Box({1, 1, 0});
    Run(2);
    EXPECT_EQ(world.Find("Ground"), nullptr);
}

TEST_F(PhysicsTest, TransformMovesTeleportDynamicBodies) {
    GameObject* box = Box({0, 5, 0});
    box->GetComponent<Rigidbody>()->SetUseGravity(false);
    Run(0.1f);
    // Written to the transform of a dynamic body, which must take it as its new place; the body
    // and the transform are then both checked, as neither may overwrite the other with the old
    // position.
    box->transform().SetPosition({3, 1, 0});
    Run(0.1f);
    EXPECT_NEAR(box->transform().Position().x, 3.0f, 1e-3f);
    EXPECT_NEAR(box->GetComponent<Rigidbody>()->Position().y, 1.0f, 1e-3f);
}

// Only Force and Impulse divide by the mass, and only Force and Acceleration are spread over time:
// 6 / 2 / 60 = 0.05, 6 / 60 = 0.1, 6 / 2 = 3, and 6 taken as it is.
TEST_F(PhysicsTest, ForceModesScaleAsDocumented) {
    struct Case {
        ForceMode mode;
        float expectedSpeed;  // after one step, 2 kg, 60 Hz, input 6
    } cases[] = {{ForceMode::Force, 6.0f / 2 / 60},
                 {ForceMode::Acceleration, 6.0f / 60},
                 {ForceMode::Impulse, 3.0f},
                 {ForceMode::VelocityChange, 6.0f}};
    for (const Case& c : cases) {
        GameObject* box = Box({0, 10, 0}, 2.0f);
        auto* rb = box->GetComponent<Rigidbody>();
        rb->SetUseGravity(false);
        rb->AddForce({6, 0, 0}, c.mode);
        world.Tick(1.0f / 60.0f);
        EXPECT_NEAR(rb->Velocity().x, c.expectedSpeed, 1e-3f) << static_cast<int>(c.mode);
        world.Destroy(box);
        // Lets the removal go through before the next body appears on the same spot.
        world.Tick(1.0f / 60.0f);
    }
}

TEST(SmoothDampTest, ReachesTargetWithoutOvershoot) {
    float v = 0, x = 0;
    for (int i = 0; i < 120; ++i) {
        // The velocity is passed by reference and carried from call to call, so it has to outlive
        // the loop body and start at 0.
        x = SmoothDamp(x, 1.0f, v, 0.3f, 1.0f / 60.0f);
        EXPECT_LE(x, 1.0f);
    }
    EXPECT_NEAR(x, 1.0f, 1e-3f);
    Vec3 vel{}, p{};
    // At most 2 units a second for 0.1 s allows 0.2, however far the target is.
    p = SmoothDamp(p, {10, 0, 0}, vel, 0.5f, 0.1f, 2.0f);
    EXPECT_LE(p.x, 0.2f + 1e-4f);  // limited by max speed
}

// Props that only move or draw must not make the physics keep and sort their contacts.
TEST_F(PhysicsTest, OnlyComponentsThatHandleContactsMakeAPairHeard) {
    // A component that overrides no contact callback, so its box may touch the ground without the
    // pair being kept.
    struct Spinner : Component {
        void Update() override {}
    };
    Ground({0, -0.5f, 0}, {10, 1, 10});
    Box({-2, 0.25f, 0})->AddComponent<Spinner>();
    GameObject* heard = Box({2, 0.25f, 0});
    auto heardAfter = [&](float seconds) {
        Run(seconds);
        return physics.HeardPairCount();
    };
    EXPECT_EQ(heardAfter(0.3f), 0);
    auto* log = heard->AddComponent<ContactLog>();
    EXPECT_EQ(heardAfter(0.3f), 1);
    // The box had been touching the ground before the listener came, yet the listener still gets
    // its enter.
    EXPECT_EQ(log->enters, 1);
    EXPECT_EQ(log->lastOther, "Ground");
    // A listener removed, or one added on a child collider's object, counts from the next step.
    world.Destroy(log);
    EXPECT_EQ(heardAfter(0.1f), 0);
    GameObject* foot = world.CreateObject("Foot", &heard->transform());
    // The foot's underside is 0.2 + 0.1 = 0.3 below the body's centre, lower than the box's 0.25,
    // so the foot is sure to touch the ground.
    foot->transform().SetLocalPosition({0, -0.2f, 0});
    foot->AddComponent<SphereCollider>()->SetRadius(0.1f);
    EXPECT_EQ(heardAfter(0.2f), 0);
    auto* footLog = foot->AddComponent<ContactLog>();
    // The listener sits on the foot only, and the foot's contact is what it hears.
    EXPECT_EQ(heardAfter(0.2f), 1);
    EXPECT_EQ(footLog->enters, 1);
}

TEST_F(PhysicsTest, AnIslandSolvesWithTheIterationsItsOwnBodiesAsk) {
    // A stack of light and heavy boxes sinks into itself when the solver is given few
    // iterations; a demanding body elsewhere must not buy this stack more of them.
    auto stackTop = [](int stackIterations, int farIterations) {
        World w;
        AddGround(w);
        auto box = [&](Vec3 pos, float mass, int iterations) {
            GameObject* go = w.CreateObject("Box");
            go->transform().SetPosition(pos);
            auto* rb = go->AddComponent<Rigidbody>();
            rb->SetMass(mass);
            rb->SetSolverIterations(iterations);
            // Only vertical motion is left, so the stack cannot topple and the height of its top
            // shows nothing but how far it sank.
            rb->SetConstraints(kFreezeRotation | kFreezePositionX | kFreezePositionZ);
            go->AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
            return go;
        };
        GameObject* top = nullptr;
        // Masses alternate from 0.2 kg at the bottom to 20 kg on top. Standing exactly, the sixth
        // box would have its centre at 0.25 + 5 * 0.5 = 2.75.
        for (int i = 0; i < 6; ++i)
            top = box({0, 0.25f + 0.5f * static_cast<float>(i), 0}, i % 2 ? 20.0f : 0.2f,
                      stackIterations);
        // 10 away and touching nothing but the ground, so it forms an island of its own. A count
        // of 0 leaves it out.
        if (farIterations > 0) box({10, 0.25f, 0}, 1, farIterations);
        for (int i = 0; i < 60; ++i) w.Tick(1.0f / 60.0f);
        return top->transform().Position().y;
    };
    const float few = stackTop(2, 0), many = stackTop(40, 0);
    // The comparison below means something only if the number of iterations makes a clear
    // difference in the first place.
    ASSERT_GT(many - few, 0.02f);
    // If the far body's 40 iterations reached the stack, its top would be near `many`, a whole gap
    // away; only a tenth of that gap is allowed.
    EXPECT_NEAR(stackTop(2, 40), few, 0.1f * (many - few));
}

TEST_F(PhysicsTest, ASleepingBodyWokenOnStillGroundKeepsResting) {
    // Contacts of a sleeping body with ground that never moves are not tested again while it
    // sleeps: woken, by a call or by a body landing on it, it must still stand on that ground.
    Ground({0, -0.5f, 0}, {10, 1, 10});
    GameObject* box = Box({0, 0.25f, 0});
    auto* rb = box->GetComponent<Rigidbody>();
    // Long enough for the box to settle and fall asleep, which is what the rest of the test
    // depends on.
    Run(4);
    ASSERT_TRUE(rb->IsSleeping());
    rb->WakeUp();
    Run(0.5f);
    EXPECT_NEAR(box->transform().Position().y, 0.25f, 0.01f);
    Run(3);
    ASSERT_TRUE(rb->IsSleeping());
    // Starts with its underside at 1.25 and falls 0.75 onto the sleeping box's top at 0.5. It is
    // twice as heavy, so a lost ground contact would show as the lower box sinking.
    Box({0, 1.5f, 0}, 2.0f);
    Run(1);
    EXPECT_NEAR(box->transform().Position().y, 0.25f, 0.01f);
}

TEST_F(PhysicsTest, ABodySleepsSoonAfterItSettlesButNotWhileItMoves) {
    struct Case {
        const char* name;
        bool ball;    // a ball set rolling, else a box dropped from 1 m
        bool asleep;  // after 1.5 s
    } cases[] = {{"a dropped box", false, true}, {"a rolling ball", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        AddGround(w);
        GameObject* go = w.CreateObject("Prop");
        go->transform().SetPosition({0, c.ball ? 0.25f : 1.0f, 0});
        auto* rb = go->AddComponent<Rigidbody>();
        if (c.ball) {
            go->AddComponent<SphereCollider>()->SetRadius(0.25f);
        } else {
            go->AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
        }
        w.Tick(1.0f / 60.0f);
        if (c.ball) {
            rb->SetVelocity({1, 0, 0});
            // Rolling without slipping: 4 rad/s at a radius of 0.25 is the 1 m/s given above, and
            // the negative sign about z goes with moving along +x. Friction then has no slip to
            // brake.
            rb->SetAngularVelocity({0, 0, -4});
        }
        // 1.5 s: the dropped box falls 0.75 in about 0.4 s and has the rest of the time to settle,
        // and the ball should be near x = 1.5.
        for (int i = 0; i < 90; ++i) w.Tick(1.0f / 60.0f);
        EXPECT_EQ(rb->IsSleeping(), c.asleep);
        if (c.ball) {
            EXPECT_GT(go->transform().Position().x, 1.0f);
        }
    }
}

TEST_F(PhysicsTest, ATurningBarSlicesItsStepsOnlyWhereItsShapePasses) {
    // A long bar turning about its middle reaches a wide disc, but what it can meet in a step
    // lies about its own place: over the box it needs no slices, at the box's height it does.
    struct Case {
        const char* name;
        float height;  // of the bar; the box stands 0.5 tall, 1.5 from the bar's middle
        bool slices;
    } cases[] = {{"above the box", 1.5f, false}, {"through the box", 0.3f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        PhysicsWorld& p = w.GetSystem<PhysicsWorld>();
        AddGround(w);
        AddBox(w, {0, 0.25f, 1.5f});
        GameObject* bar = w.CreateObject("Bar");
        bar->transform().SetPosition({0, c.height, 0});
        auto* rb = bar->AddComponent<Rigidbody>();
        rb->SetIsKinematic(true);
        bar->AddComponent<BoxCollider>()->SetSize({6, 0.2f, 0.2f});
        // One tick before the counters are read, so that steps spent on setting up the scene do
        // not count as slices.
        w.Tick(1.0f / 60.0f);
        const int64_t before = p.BulletStepCount() - p.StepCount();
        // 30 steps of 3 degrees are a quarter turn, from along x to along z, which brings one half
        // of the bar to the box at z = 1.5. At height 0.3 the bar spans 0.2 to 0.4, inside the
        // box's height.
        for (int i = 1; i <= 30; ++i) {  // 3 degrees a step: the ends move 0.16 a step
            rb->MoveRotation(Quat::Euler(0, 3.0f * static_cast<float>(i), 0));
            w.Tick(1.0f / 60.0f);
        }
        EXPECT_EQ(p.BulletStepCount() - p.StepCount() > before, c.slices);
    }
}

}  // namespace

// The same scene built twice with its objects at other addresses plays the same to the bit:
// recorded level solutions replay on any machine.
TEST(PhysicsDeterminism, AScenePlaysTheSameWhereverItsObjectsSitInMemory) {
    // Plays the scene once and returns the end state. The padding changes nothing in the scene,
    // only the sizes of the heap blocks put between its objects, and with them where the objects
    // land.
    auto play = [](int padding) {
        std::vector<std::unique_ptr<char[]>> spacers;
        auto space = [&](int i) {
            spacers.push_back(
                std::make_unique<char[]>(static_cast<size_t>(16 + (i * padding) % 997)));
        };
        World world;
        std::vector<Transform*> boxes;
        // Tiles that overlap, so a box often rests on several at once.
        for (int i = 0; i < 16; ++i) {
            space(i);
            GameObject* tile = world.CreateObject("Tile");
            tile->SetLayer(layers::kWater);
            // Four columns by four rows, the integer division giving the row. Tiles 1.2 wide at a
            // spacing of 0.9 overlap by about 0.3.
            tile->transform().SetPosition({(i % 4) * 0.9f - 1.35f, -0.5f, (i / 4) * 0.9f - 1.35f});
            tile->transform().SetRotation(Quat::Euler(0, i * 7.0f, (i % 3) * 2.0f));
            tile->AddComponent<BoxCollider>()->SetSize({1.2f, 1, 1.2f});
        }
        for (int i = 0; i < 24; ++i) {
            space(i + 100);
            GameObject* box = world.CreateObject("Box");
            box->transform().SetPosition(
                {(i % 3) * 0.3f - 0.3f, 0.6f + i * 0.45f, (i % 5) * 0.2f - 0.4f});
            box->transform().SetRotation(Quat::Euler(i * 13.0f, i * 29.0f, i * 5.0f));
            box->AddComponent<Rigidbody>()->SetMass(1.0f + (i % 4) * 0.5f);
            box->AddComponent<BoxCollider>()->SetSize({0.4f, 0.4f, 0.4f});
            // Kept in creation order, so that the states of two runs line up and are not sorted by
            // address.
            boxes.push_back(&box->transform());
        }
        for (int f = 0; f < 180; ++f) world.Tick(1.0f / 60.0f);
        std::vector<float> state;
        for (Transform* t : boxes)
            for (float v : {t->Position().x, t->Position().y, t->Position().z, t->Rotation().x,
                            t->Rotation().w})
                state.push_back(v);
        return state;
    };
    const std::vector<float> first = play(1);
    // Compared with ==, with no tolerance: a tiny difference early on grows with each bounce, so
    // only exact equality shows that addresses play no part.
    for (int padding : {37, 211, 503}) EXPECT_EQ(play(padding), first) << "padding " << padding;
}
