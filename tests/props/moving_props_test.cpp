/*
 * Checks the props that move, turn and change colour, in a small world advanced by fixed frames of
 * a sixtieth of a second. The fixture owns the world and a container that carries the level start
 * signal; a test adds a prop through it, sets the public fields and only then runs frames, so the
 * values are in place when the prop starts. Motion is judged either at the end of a run or from a
 * trace of samples taken after each tick. The last test runs no frames and checks only how scene
 * fields are read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "game/props/moving_object.h"
#include "game/props/moving_platform_mover.h"
#include "game/props/prop_components.h"
#include "game/props/property_color.h"
#include "game/props/rotating_object.h"
#include "library/levelmanagement/level_signals.h"
#include "platform/core/scene.h"
#include "platform/core/world.h"
#include "platform/di/container.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_renderer.h"
#include "platform/tween/tween.h"

using namespace platform;
using quenby::puffcourse::MovingPlatformMover;
using quenby::puffcourse::PropertyColor;
using stumbrix::MovingObject;
using stumbrix::RotatingObject;

namespace {

// Matches the 60 frames a second that Run assumes, so Run(kFrame) is exactly one tick.
constexpr float kFrame = 1.0f / 60.0f;
// A timeline made during a frame joins the tween engine a step later.
constexpr float kLag = 3 * kFrame;

// Shared by all the tests here, each of which gets a fresh world and container. Props made through
// it are injected and can hear the level start; one added straight to an object cannot.
class PropsTest : public ::testing::Test {
protected:
    PropsTest() : container(world) {
        // Declared before any prop is injected, so that the signal is there for props that wait
        // for it.
        container.Signals().Declare<corvane::LevelStartSignal>(true);
        world.GetSystem<PhysicsWorld>();
        world.GetSystem<TweenEngine>();
    }

    // Makes an object with one prop on it. The position is set before the component is added, and
    // the caller sets the fields after the return, so no frame may run in between.
    template <class T>
    T* Prop(const char* name, Vec3 position = {}) {
        GameObject* go = world.CreateObject(name);
        go->transform().SetPosition(position);
        T* c = go->AddComponent<T>();
        container.Inject(*c);
        return c;
    }
    float Now() const { return static_cast<float>(world.time().time); }
    // Rounds to whole frames: 0.5 s is 30 ticks, and less than half a frame is none. The callback
    // comes after each tick and so sees the new positions.
    void Run(float seconds, const std::function<void()>& eachFrame = {}) {
        int frames = static_cast<int>(std::lround(seconds * 60.0f));
        for (int i = 0; i < frames; ++i) {
            world.Tick(kFrame);
            if (eachFrame) eachFrame();
        }
    }

    // Declared before the container, which is built on it and is therefore destroyed first.
    World world;
    di::Container container;
};

// First time at or after `from` at which the recorded x satisfies `pred`.
struct Trace {
    // Appended once a frame, so the times ascend; FirstTime relies on that to return the earliest
    // match. The second value is whichever coordinate the test records.
    std::vector<std::pair<float, float>> samples;  // time, x
    std::optional<float> FirstTime(float from, const std::function<bool(float)>& pred) const {
        for (auto& [t, x] : samples)
            if (t >= from && pred(x)) return t;
        // Nothing matched. Callers assert on the result before they dereference it.
        return std::nullopt;
    }
};

}  // namespace

// ---- MovingObject ----

TEST_F(PropsTest, MoverGoesOutWaitsAndComesBackOnEveryLoop) {
    auto* m = Prop<MovingObject>("Block", {1, 0, 2});
    // The destination is an offset from where the prop stands: from x = 1 it goes to 5, and z
    // stays at 2. That is why arrival is tested against 4.999.
    m->_destination = {4, 0, 0};
    m->_forwardMoveTime = 1;
    m->_backMoveTime = 2;
    m->_startWaitTime = 0.5f;
    m->_endWaitTime = 0.5f;
    m->_return = true;
    Trace trace;
    Transform& t = m->transform();
    Run(9, [&] { trace.samples.emplace_back(Now(), t.Position().x); });

    // One loop lasts 0.5 + 1 + 0.5 + 2 = 4 s.
    for (float loop : {0.0f, 4.0f}) {
        SCOPED_TRACE(loop);
        // Skips the first 0.1 s, since in the second loop the block may still be a few frames
        // short of home when the loop begins by the clock.
        auto left = trace.FirstTime(loop + 0.1f, [](float x) { return x > 1.001f; });
        auto arrived = trace.FirstTime(loop, [](float x) { return x >= 4.999f; });
        // Searches only after the arrival at 1.5 s plus the lag of 0.05 s, because x is below
        // 4.999 on the way out as well.
        auto leaving = trace.FirstTime(loop + 1.6f, [](float x) { return x < 4.999f; });
        // Starts once the way back has begun; during the wait at the start x is at home too and
        // would match at once.
        auto home = trace.FirstTime(loop + 2.1f, [](float x) { return x <= 1.001f; });
        ASSERT_TRUE(left && arrived && leaving && home);
        EXPECT_NEAR(*left, loop + 0.5f, kLag);
        EXPECT_NEAR(*arrived, loop + 1.5f, kLag);
        EXPECT_NEAR(*leaving, loop + 2.0f, kLag);
        EXPECT_NEAR(*home, loop + 4.0f, kLag);
    }
    EXPECT_FLOAT_EQ(t.Position().y, 0);
    EXPECT_FLOAT_EQ(t.Position().z, 2);
    // 9 s is one second into the third loop, so the prop must still be running.
    EXPECT_TRUE(m->IsMoving());
}

TEST_F(PropsTest, MoverWithoutReturnJumpsBackAndRestsBeforeMovingAgain) {
    auto* m = Prop<MovingObject>("Block");
    m->_destination = {0, 0, 3};
    m->_startWaitTime = 0.5f;
    m->_endWaitTime = 0.5f;
    Trace trace;
    Transform& t = m->transform();
    // The samples hold z here, the axis this block moves along.
    Run(4.5f, [&] { trace.samples.emplace_back(Now(), t.Position().z); });

    // Out by 1.5 s, at the far point till 2 s, then at the start again at once.
    auto arrived = trace.FirstTime(0, [](float z) { return z >= 2.999f; });
    // Without a return the far point is left in a single frame, so the first sample below it marks
    // the jump. The search starts at 1.6 s to leave out the way there.
    auto jumped = trace.FirstTime(1.6f, [](float z) { return z < 2.999f; });
    ASSERT_TRUE(arrived && jumped);
    EXPECT_NEAR(*arrived, 1.5f, kLag);
    EXPECT_NEAR(*jumped, 2.0f, kLag);
    // Checks the rest at the start: the wait lasts 0.5 s, and the window closes 0.05 s earlier so
    // that frame lag cannot let the next move in.
    for (auto& [time, z] : trace.samples)
        if (time > *jumped && time < *jumped + 0.45f) {
            EXPECT_NEAR(z, 0, 1e-4f) << time;
        }
    auto again = trace.FirstTime(*jumped + 0.1f, [](float z) { return z > 0.001f; });
    ASSERT_TRUE(again);
    // The jump at 2 s plus the start wait of 0.5 s.
    EXPECT_NEAR(*again, 2.5f, kLag);
}

TEST_F(PropsTest, MoverThatDoesNotLoopStopsAtItsLastStep) {
    struct Case {
        bool returns;
        float expectedX;
    };
    // Out and back ends at 0, one way stays at 2. Four seconds are ample for both, as each leg
    // takes the default of 1 s.
    for (Case c : {Case{true, 0.0f}, Case{false, 2.0f}}) {
        SCOPED_TRACE(c.returns);
        auto* m = Prop<MovingObject>("Block");
        m->_destination = {2, 0, 0};
        m->_return = c.returns;
        m->_loop = false;
        Run(4);
        EXPECT_NEAR(m->transform().Position().x, c.expectedX, 1e-4f);
        EXPECT_FALSE(m->IsMoving());
        // The old block is removed and a frame run before the next case builds its own.
        world.Destroy(&m->gameObject());
        Run(kFrame);
    }
}

TEST_F(PropsTest, NonLinearEaseShapesTheMoverTimelineTwiceButTheRotatorTurnOnce) {
    auto* m = Prop<MovingObject>("Block");
    m->_destination = {4, 0, 0};
    m->_ease = Ease::InQuad;
    m->_loop = false;
    auto* r = Prop<RotatingObject>("Bar");
    r->_endRotation = {0, 90, 0};
    r->_ease = Ease::InQuad;
    r->_loop = false;
    Run(0.5f + kFrame);  // the timelines start a frame late
    // Mover: InQuad of InQuad(0.5) = 0.0625 of the way; rotator: InQuad(0.5) = 0.25.
    EXPECT_NEAR(m->transform().Position().x, 4 * 0.0625f, 0.08f);
    // Eased once: a quarter of 90 is 22.5 degrees, where twice would give about 5.6.
    EXPECT_NEAR(r->transform().EulerAngles().y, 90 * 0.25f, 2.5f);
    // Both curves end at 1 however often they are applied, so the props finish exactly on their
    // targets.
    Run(1);
    EXPECT_NEAR(m->transform().Position().x, 4, 1e-4f);
    EXPECT_NEAR(r->transform().EulerAngles().y, 90, 1e-2f);
}

TEST_F(PropsTest, StopFreezesAndRestartBeginsFromTheStart) {
    auto* m = Prop<MovingObject>("Block");
    m->_destination = {2, 0, 0};
    m->_forwardMoveTime = 2;
    Run(1);
    m->Stop();
    float x = m->transform().Position().x;
    // Two units in 2 s puts the block near x = 1 after one second; the check needs it clearly
    // under way, or freezing would prove nothing.
    EXPECT_GT(x, 0.5f);
    Run(1);
    EXPECT_FLOAT_EQ(m->transform().Position().x, x);
    m->Restart();
    // At one unit a second, three frames cover at most 0.05. Resuming from the stopped place would
    // leave x near 1 instead.
    Run(3 * kFrame);
    EXPECT_LT(m->transform().Position().x, 0.1f);
    // Longer than the 2 s move, so the prop has to be in a later loop and still running.
    Run(2.2f);
    EXPECT_TRUE(m->IsMoving());
}

// ---- waiting for the level to start ----

TEST_F(PropsTest, PropsWaitingForTheLevelStartHoldStillUntilItIsFired) {
    auto* m = Prop<MovingObject>("Block", {0, 1, 0});
    m->_enableOnLevelStart = true;
    m->_destination = {0, 0, 5};
    auto* r = Prop<RotatingObject>("Bar");
    r->_enableOnLevelStart = true;
    r->_startRotation = {0, 30, 0};
    r->_endRotation = {0, 120, 0};
    // Three times the default move time, so a prop that did not wait would have been seen moving.
    Run(3);
    EXPECT_FALSE(m->IsMoving());
    EXPECT_FALSE(r->IsRotating());
    EXPECT_NEAR(m->transform().Position().z, 0, 1e-5f);
    // Already turned to its first orientation while it waits.
    EXPECT_NEAR(r->transform().EulerAngles().y, 30, 1e-3f);

    container.Signals().TryFire<corvane::LevelStartSignal>();
    // Half of the default 1 s: z is near 2.5 and the angle near 30 + 45 = 75. The limits of 1.5
    // and 50 leave room for a late start.
    Run(0.5f);
    EXPECT_GT(m->transform().Position().z, 1.5f);
    EXPECT_GT(r->transform().EulerAngles().y, 50);
    // The test never sets the start position; the prop took it from where its object stood.
    EXPECT_NEAR(m->_startPosition.y, 1, 1e-5f);
}

TEST_F(PropsTest, PropThatCannotHearTheLevelStartStartsAtOnce) {
    GameObject* go = world.CreateObject("Lonely");
    auto* m = go->AddComponent<MovingObject>();  // never injected
    m->_enableOnLevelStart = true;
    m->_destination = {1, 0, 0};
    // Without a container the signal can never arrive, so waiting for it would hold the prop still
    // for good.
    Run(0.5f);
    EXPECT_TRUE(m->IsMoving());
    EXPECT_GT(m->transform().Position().x, 0.2f);
}

// ---- RotatingObject ----

TEST_F(PropsTest, RotatorTurnsBetweenItsOrientationsTheShortWay) {
    struct Case {
        Vec3 from, to;
        Vec3 midForward;  // where the object faces half way
    };
    // Angles are in degrees. Plain interpolation of the numbers from 350 to 10 would face
    // backwards half way, at 180, so the middle is compared as a direction.
    const Case cases[] = {
        // 350 -> 10 passes through 0, not 180.
        {{0, 350, 0}, {0, 10, 0}, {0, 0, 1}},
        {{0, 10, 0}, {0, 350, 0}, {0, 0, 1}},
        {{0, 0, 0}, {0, 90, 0}, Quat::Euler(0, 45, 0) * Vec3{0, 0, 1}},
        // Tilting a bar about z: -60 is reached through -30, not +150.
        {{0, 0, 0}, {0, 0, -60}, Quat::Euler(0, 0, -30) * Vec3{0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.y << "->" << c.to.y << " z " << c.to.z);
        auto* r = Prop<RotatingObject>("Bar");
        r->_startRotation = c.from;
        r->_endRotation = c.to;
        r->_duration = 1;
        r->_endWaitTime = 0.5f;
        r->_return = true;
        r->_loop = false;
        Transform& t = r->transform();
        // After a single frame the object must already stand at its first orientation.
        Run(kFrame);
        EXPECT_LT(Quat::Angle(t.Rotation(), Quat::Euler(c.from)), 0.01f);
        Run(0.5f + kFrame);
        Vec3 up = t.Rotation() * Vec3{0, 1, 0};
        // Allows for about two frames of lag: a 90 degree turn in 1 s moves 1.5 degrees a frame,
        // and a difference of 0.06 is some 3.4 degrees.
        EXPECT_LT((t.Rotation() * Vec3{0, 0, 1} - c.midForward).Length(), 0.06f);
        if (c.to.z == 0) {
            EXPECT_NEAR(up.y, 1, 1e-3f);  // a turn about y only, never through a tilt
        }
        // 32 frames have run and 45 more bring the clock to about 1.28 s, inside the rest from 1
        // to 1.5 s.
        Run(0.75f);  // resting at the second orientation
        EXPECT_LT(Quat::Angle(t.Rotation(), Quat::Euler(c.to)), 0.01f);
        // The way back ends at 2.5 s and the clock reaches about 2.78 s. With looping off the
        // rotator must then be idle.
        Run(1.5f);  // and back again
        EXPECT_LT(Quat::Angle(t.Rotation(), Quat::Euler(c.from)), 0.01f);
        EXPECT_FALSE(r->IsRotating());
        world.Destroy(&r->gameObject());
        Run(kFrame);
    }
}

// ---- pushing the character about ----

TEST_F(PropsTest, SlidingKinematicBlockPushesADynamicBox) {
    GameObject* ground = world.CreateObject("Ground");
    ground->SetLayer(layers::kWater);
    // Half of the box's height of 1 lies above its centre, so the ground's top is at y = 0.
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->SetSize({20, 1, 20});

    auto* block = Prop<MovingObject>("Block", {-3, 0.5f, 0});
    // Kinematic, so the block follows its timeline and the box cannot push it back.
    block->gameObject().AddComponent<Rigidbody>()->SetIsKinematic(true);
    block->gameObject().AddComponent<BoxCollider>()->SetSize({1, 1, 1});
    // An offset again: from x = -3 the block ends at 3.
    block->_destination = {6, 0, 0};
    block->_forwardMoveTime = 3;
    block->_loop = false;

    GameObject* box = world.CreateObject("Box");
    box->transform().SetPosition({0, 0.25f, 0});
    box->AddComponent<Rigidbody>()->SetMass(1);
    box->AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});

    Run(3.5f);
    // The block's front face is then at 3.5, which puts the centre of the half-unit box near 3.75.
    // Had the block passed through, the box would have stayed near 0.
    EXPECT_NEAR(block->transform().Position().x, 3, 1e-3f);
    // Pushed ahead of the block's face, not passed through.
    EXPECT_GT(box->transform().Position().x, 3.4f);
    // Still above the ground's top, not pressed down into it.
    EXPECT_GT(box->transform().Position().y, 0);
}

TEST_F(PropsTest, PingPongPlatformPushesADynamicBoxAlongItsWay) {
    auto* mover = Prop<MovingPlatformMover>("Platform", {0, 0.5f, 0});
    mover->speed = 2;
    mover->gameObject().AddComponent<Rigidbody>()->SetIsKinematic(true);
    mover->gameObject().AddComponent<BoxCollider>()->SetSize({1, 1, 1});
    // Neither marker pointer is set here: children named start and end serve instead, and it does
    // not matter that end is made first.
    GameObject* end = world.CreateObject("end", &mover->transform());
    end->transform().SetPosition({0, 0.5f, 6});
    GameObject* start = world.CreateObject("start", &mover->transform());
    start->transform().SetPosition({0, 0.5f, 0});
    GameObject* box = world.CreateObject("Box");
    box->transform().SetPosition({0, 0.5f, 1.5f});
    // There is no ground in this test, so gravity would pull the box out of the platform's way.
    box->AddComponent<Rigidbody>()->SetUseGravity(false);
    box->AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
    Run(2);
    // With the platform's centre near 4, its face is half a unit ahead and the box's centre a
    // further 0.25, so 0.75 is expected.
    EXPECT_GT(box->transform().Position().z, mover->transform().Position().z + 0.6f);
    EXPECT_GT(mover->transform().Position().z, 3.5f);
}

// ---- MovingPlatformMover ----

TEST_F(PropsTest, PingPongPlatformTravelsBetweenItsMarkersAndTurnsRound) {
    auto* mover = Prop<MovingPlatformMover>("Platform", {0, 0, 0});
    mover->speed = 2;
    world.CreateObject("start", &mover->transform())->transform().SetPosition({0, 0, 0});
    world.CreateObject("end", &mover->transform())->transform().SetPosition({4, 0, 0});
    Transform& t = mover->transform();
    float maxX = 0;
    Run(1, [&] { maxX = std::max(maxX, t.Position().x); });
    // The margin is two frames of travel at 2 units a second.
    EXPECT_NEAR(t.Position().x, 2, 2 * kFrame * 2);
    // The markers stay put while the platform carries on.
    EXPECT_NEAR(world.Find("end")->transform().Position().x, 4, 1e-5f);
    // The markers are taken off the platform. As children they would move along with it, and it
    // would never reach them.
    EXPECT_EQ(world.Find("end")->transform().Parent(), nullptr);
    // Now 2.5 s and 5 units of path: 4 out and 1 back, hence x = 3.
    Run(1.5f, [&] { maxX = std::max(maxX, t.Position().x); });
    EXPECT_NEAR(maxX, 4, 1e-4f);  // reaches the far marker exactly, never beyond
    EXPECT_FALSE(mover->IsMovingForward());
    EXPECT_NEAR(t.Position().x, 3, 0.1f);
    float minX = 4;
    // At 4.1 s the path is 8.2 units: out, back, and 0.2 on the way out again.
    Run(1.6f, [&] { minX = std::min(minX, t.Position().x); });
    EXPECT_NEAR(minX, 0, 1e-4f);
    EXPECT_TRUE(mover->IsMovingForward());
    EXPECT_NEAR(t.Position().x, 0.2f, 0.1f);
}

TEST_F(PropsTest, StillPlatformFlipsOnceAndMayTurnInPlace) {
    auto* mover = Prop<MovingPlatformMover>("Platform", {1, 0, 0});
    mover->speed = 0;
    mover->angularSpeed = 90;
    GameObject* start = world.CreateObject("A");
    start->transform().SetPosition({-3, 0, 0});
    GameObject* end = world.CreateObject("B");
    end->transform().SetPosition({1, 0, 0});  // it already stands here
    // Sets the markers directly, where the tests above leave them to be found among the children.
    mover->start = &start->transform();
    mover->end = &end->transform();
    int flips = 0;
    bool forward = true;
    Run(1, [&] {
        if (mover->IsMovingForward() != forward) ++flips;
        forward = mover->IsMovingForward();
    });
    // Standing on its end marker counts as arriving, which turns it round once. At zero speed it
    // never reaches the other marker, so no second flip follows.
    EXPECT_EQ(flips, 1);
    EXPECT_NEAR(mover->transform().Position().x, 1, 1e-5f);
    // A quarter turn a second about the up axis.
    EXPECT_NEAR(Quat::Angle(mover->transform().Rotation(), Quat::Euler(0, 90, 0)), 0, 3);
    Vec3 dp;
    Quat dr;
    // Gives the motion of the last frame alone: no shift, and a turn of 90 / 60 = 1.5 degrees.
    mover->GetDisplacement(dp, dr);
    EXPECT_EQ(dp.SqrLength(), 0);
    EXPECT_NEAR(Quat::Angle(dr, Quat::Identity()), 90 * kFrame, 0.05f);
}

TEST_F(PropsTest, PlatformWithoutMarkersStaysWhereItIs) {
    auto* mover = Prop<MovingPlatformMover>("Platform", {2, 0, 0});
    // With no markers set and no children to serve as them there is no path, and a second of
    // frames must pass without moving the platform.
    Run(1);
    EXPECT_NEAR(mover->transform().Position().x, 2, 1e-6f);
}

// ---- PropertyColor ----

TEST_F(PropsTest, PropertyColorWritesOnlyWhenTheColourChanges) {
    GameObject* go = world.CreateObject("Painted");
    auto* renderer = go->AddComponent<MeshRenderer>();
    auto* paint = go->AddComponent<PropertyColor>();
    // Components are bytes and reach the material as fractions: 255 becomes 1, and 51 / 255 is
    // 0.2.
    paint->color = {255, 0, 51, 255};
    Run(kFrame);
    Color applied = renderer->material()->GetColor("_ColorProp");
    EXPECT_NEAR(applied.r, 1, 1e-5f);
    EXPECT_NEAR(applied.b, 0.2f, 1e-5f);
    EXPECT_EQ(renderer->material()->color(), applied);

    // Left alone while the colour stays the same.
    renderer->material()->SetColor("_ColorProp", Color::White());
    Run(3 * kFrame);
    EXPECT_EQ(renderer->material()->GetColor("_ColorProp"), Color::White());

    // A new value differs from the last one applied, so it is written and replaces the white.
    paint->color = {0, 255, 0, 255};
    Run(kFrame);
    EXPECT_EQ(renderer->material()->GetColor("_ColorProp"), (Color{0, 1, 0, 1}));

    // Added without a colour, it must not make its object see-through.
    GameObject* plain = world.CreateObject("Plain");
    auto* plainRenderer = plain->AddComponent<MeshRenderer>();
    plain->AddComponent<PropertyColor>();
    Run(kFrame);
    EXPECT_FALSE(plainRenderer->DrawMaterial().IsBlended());
}

// ---- scene files ----

TEST_F(PropsTest, SceneFieldsAreReadAndBrokenOnesFallBack) {
    // The registry can create these components by name only after this call.
    stumbrix::RegisterPropComponents();
    auto& registry = ComponentRegistry::Instance();
    GameObject* go = world.CreateObject("FromFile");

    auto fields = nlohmann::json::parse(R"({"destination": [0, 0, 2], "forwardMoveTime": 2.5,
        "startWaitTime": -1, "ease": "InOutSine", "return": true, "loop": false,
        "enableOnLevelStart": true})");
    auto* m = static_cast<MovingObject*>(
        registry.Create(*go, "MovingObject", FieldReader(fields, "test.json: mover")));
    EXPECT_EQ(m->_destination.z, 2);
    EXPECT_EQ(m->_forwardMoveTime, 2.5f);
    EXPECT_EQ(m->_startWaitTime, 0);  // broken: negative
    EXPECT_EQ(m->_ease, Ease::InOutSine);
    EXPECT_TRUE(m->_return);
    EXPECT_FALSE(m->_loop);
    EXPECT_TRUE(m->_enableOnLevelStart);

    // Two broken values: an unknown ease name falls back to Linear, and a negative duration to 1.
    // The good fields beside them are still read.
    auto rotFields = nlohmann::json::parse(
        R"({"startRotation": [0, 0, 20], "endRotation": [0, 0, -20], "ease": "Wobbly",
            "duration": -2})");
    auto* r = static_cast<RotatingObject*>(
        registry.Create(*go, "RotatingObject", FieldReader(rotFields, "test.json: bar")));
    EXPECT_EQ(r->_endRotation.z, -20);
    EXPECT_EQ(r->_ease, Ease::Linear);
    EXPECT_EQ(r->_duration, 1);

    // An empty object must give the defaults. Tests above that leave out a move time or the loop
    // flag count on these same values.
    auto defaults = nlohmann::json::object();
    auto* d = static_cast<MovingObject*>(
        registry.Create(*go, "MovingObject", FieldReader(defaults, "test.json: plain")));
    EXPECT_FALSE(d->_enableOnLevelStart);
    EXPECT_EQ(d->_forwardMoveTime, 1);
    EXPECT_EQ(d->_backMoveTime, 1);
    EXPECT_EQ(d->_ease, Ease::Linear);
    EXPECT_FALSE(d->_return);
    EXPECT_TRUE(d->_loop);
    EXPECT_TRUE(registry.Has("MovingPlatformMover"));
    EXPECT_TRUE(registry.Has("PropertyColor"));
}
