// The level props that act through physics, each in a small world that shows its behaviour.

#include <gtest/gtest.h>

#include <set>

#include "game/props/breaking_props.h"
#include "game/props/pack_surfaces.h"
#include "game/props/physics_props.h"
#include "game/props/prop_helpers.h"
#include "game/props/sunken_props.h"
#include "game/props/timed_props.h"
#include "platform/audio/sound_bank.h"
#include "platform/physics/collision.h"
#include "platform/physics/joint.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "props/props_fixture.h"

using namespace platform;
using namespace level_props;
using props_testing::kFrame;
using props_testing::PropWorld;

namespace {

// Runs props in a small world of their own: a test builds the objects, lets frames pass with
// RunFor, then reads poses, velocities and recorded sounds. GoogleTest makes a new fixture for
// each test, so the clock and the sound counts begin afresh. The world and its helpers, such as
// Add, Prop, Box, Ball and Now, come from PropWorld, and a Ball made without a layer counts as the
// character. Tests that check sounds call Listen before the sound can play. Some hits go straight
// to a prop through HitBy, which gives exact speeds that a simulated contact would not.
class ObstaclesTest : public ::testing::Test, public PropWorld {
protected:
    // Degrees between a body's rotation and Euler angles.
    static float Off(const Rigidbody& body, Vec3 euler) {
        // Comparing whole rotations gives one angle whatever the Euler form, so a yaw of -270 and
        // one of 90 count as the same pose.
        return Quat::Angle(body.Rotation(), Quat::Euler(euler));
    }
    // A kinematic body turned by a prop.
    template <class T>
    std::pair<T*, Rigidbody*> Turner(Vec3 startEuler) {
        // The start angles are set before the prop is added, so the prop finds its body already in
        // that pose. The body is kinematic, so gravity and contacts cannot turn it and any change
        // of angle comes from the prop.
        GameObject* go = world.CreateObject("Turner");
        go->transform().SetEulerAngles(startEuler);
        go->AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f, 2});
        auto* body = go->AddComponent<Rigidbody>();
        body->SetIsKinematic(true);
        return {Add<T>(*go), body};
    }
    // The namespace has to be spelled out here, since the member's own name hides the free
    // function it forwards to.
    RecordingAudioBackend& Listen() { return props_testing::Listen(world); }
    int Heard(const RecordingAudioBackend& speaker, const std::string& sound) {
        return props_testing::Heard(world, speaker, sound);
    }
};

// A hit as the physics reports it: `hitter` moving at `speed` into the receiver.
Collision HitBy(Rigidbody& hitter, float speed) {
    // The hitter really gets the speed as well, so a prop may read either the body or the contact.
    // It keeps that velocity afterwards; a test that measures the body's motion later has to clear
    // it first.
    hitter.SetVelocity({0, 0, speed});
    Collision c;
    c.rigidbody = &hitter;
    c.gameObject = &hitter.gameObject();
    c.transform = &hitter.transform();
    c.collider = hitter.GetComponent<Collider>();
    // Same length as the hitter's velocity but the opposite sign: a speed of 3 gives +3 on the
    // body and -3 here.
    c.relativeVelocity = {0, 0, -speed};
    return c;
}

}  // namespace

// ---- turning props ----

TEST_F(ObstaclesTest, StompingHandRaisesHoldsAndSlamsOnItsPeriod) {
    auto [hand, body] = Turner<StompingHand>(StompingHand::kDown);
    hand->RotTime = 0.5f;  // one cycle: raise 0.5, hold 0.5, slam 0.25, rest 0.25
    struct Sample {
        float at;
        Vec3 pose;
    };
    // The samples lie at least 0.05 s inside a hold or a rest, so a frame more or less does not
    // matter. The last two repeat earlier phases one 1.5 s cycle later: 2.05 is 1.5 + 0.55 and
    // 2.85 is 1.5 + 1.35.
    std::vector<Sample> expected = {
        {0.55f, StompingHand::kRaised}, {0.95f, StompingHand::kRaised},
        {1.35f, StompingHand::kDown},   {1.45f, StompingHand::kDown},
        {2.05f, StompingHand::kRaised}, {2.85f, StompingHand::kDown},
    };
    float elapsed = 0;
    for (const Sample& s : expected) {
        // RunFor takes a length of time, not a moment, so the time already run is taken off.
        RunFor(s.at - elapsed);
        elapsed = s.at;
        EXPECT_LT(Off(*body, s.pose), 3.0f) << "at " << s.at << " s";
    }
    // Halfway up, it is far from both poses: it turns rather than jumps.
    RunFor(3.25f - Now());
    // 3.25 s is two full cycles plus 0.25 s, the middle of the 0.5 s raise. A hand that snapped
    // between its poses would be within 20 degrees of one of them.
    EXPECT_GT(Off(*body, StompingHand::kDown), 20.0f);
    EXPECT_GT(Off(*body, StompingHand::kRaised), 20.0f);
}

TEST_F(ObstaclesTest, StompingHandIsHeardAsItSlamsDownEachCycle) {
    RecordingAudioBackend& speaker = Listen();
    auto [hand, body] = Turner<StompingHand>(StompingHand::kDown);
    hand->RotTime = 0.5f;
    hand->stompSound = "HandStomp";
    std::vector<float> heardAt;
    std::vector<float> offDownThen;
    // 4.6 s takes in three cycles of 1.5 s, with slams due at about 1.09, 2.59 and 4.09 s. The
    // callback looks during the run, because the pose at the moment of the sound is lost by the
    // end.
    RunFor(4.6f, [&] {
        // The list's length doubles as the number of sounds already noted; while the count matches
        // it, nothing new has been heard.
        if (Heard(speaker, "HandStomp") == static_cast<int>(heardAt.size())) return;
        heardAt.push_back(Now());
        offDownThen.push_back(Off(*body, StompingHand::kDown));
    });
    // The slam lands 1/2.75 into the 0.25 s stomp, 1 s into each 1.5 s cycle; it is heard in
    // the step that crosses it (the cycle counts from the hand's first frame), palm down.
    ASSERT_EQ(heardAt.size(), 3u);
    for (size_t i = 0; i < heardAt.size(); ++i) {
        // For i = 2 this gives 1 + 0.091 + 3, about 4.09 s.
        const float slam = 1.0f + 0.25f / 2.75f + 1.5f * i;
        EXPECT_GE(heardAt[i], slam) << i;
        // Two frames of slack cover the late start of the cycle and the step in which the slam is
        // crossed.
        EXPECT_LE(heardAt[i], slam + 2 * kFrame) << i;
        EXPECT_LT(offDownThen[i], 10.0f) << "heard while the palm was still up";
    }
}

TEST_F(ObstaclesTest, BaseballTurnsThreeQuartersSteadilyThenBouncesHomeAndRests) {
    auto [bat, body] = Turner<Baseball>({0, 0, 0});
    bat->QuarterRotateAm = 0.4f;  // one cycle: 4 quarter turns of 0.4 s, then 0.6 s of rest
    struct Sample {
        float at;
        float yaw;
    };
    // Every quarter turns the same way: -45 is passed on the way to -90, never +45.
    for (Sample s : {Sample{0.22f, -45},
                     {0.42f, -90},
                     {0.82f, -180},
                     {1.22f, -270},
                     {1.65f, 0},
                     {2.15f, 0},
                     {2.62f, -90}}) {
        // Measuring from the world's own clock keeps small errors in one run from adding up over
        // the seven samples.
        RunFor(s.at - Now());
        // Samples taken 0.02 s past a mark are expected to be a little off: 0.02 / 0.4 of a 90
        // degree quarter is 4.5 degrees, which the limit of 6 allows.
        EXPECT_LT(Off(*body, {0, s.yaw, 0}), 6.0f) << "at " << s.at << " s";
    }
}

// ---- ball launcher ----

TEST_F(ObstaclesTest, BallShooterThrowsABallEveryThreeSecondsThatLivesFive) {
    // The shooter finds the ball by the template's name, while the test finds the copies by the
    // object name "Shot". Gravity is off so that the launch velocity can still be read a moment
    // later.
    world.scenes().RegisterTemplate("test_ball", nlohmann::json::parse(R"({"name": "Shot",
        "components": [{"type": "SphereCollider", "radius": 0.5},
                       {"type": "Rigidbody", "useGravity": false}]})"));
    auto* shooter = Prop<BallShooter>("Launcher", {0, 5, 0});
    shooter->transform().SetEulerAngles({0, 90, 0});  // forward is +x
    shooter->ShootForce = 4;
    shooter->Scale = 0.5f;
    shooter->BallGO = "test_ball";
    shooter->shotSound = "LauncherShot";
    RecordingAudioBackend& speaker = Listen();
    // Destroyed objects are skipped because they may still be in the world's list when it is
    // counted.
    auto alive = [&] {
        int n = 0;
        for (auto& go : world.Objects())
            if (!go->IsDestroyed() && go->Name() == "Shot") ++n;
        return n;
    };
    RunFor(2.9f);
    EXPECT_EQ(alive(), 0);
    EXPECT_EQ(Heard(speaker, "LauncherShot"), 0);
    // This brings the clock to 3.1 s, just past the first shot, so the ball's velocity is read
    // while it is still fresh.
    RunFor(0.2f);
    ASSERT_EQ(alive(), 1);
    EXPECT_EQ(Heard(speaker, "LauncherShot"), 1);
    GameObject* ball = world.Find("Shot");
    EXPECT_NEAR(ball->transform().LocalScale().x, 0.5f, 1e-5f);
    auto* body = ball->GetComponent<Rigidbody>();
    // With the launcher turned to +x, a ShootForce of 4 must come out as 4 m/s on x and nothing on
    // z.
    EXPECT_NEAR(body->Velocity().x, 4, 0.05f);
    EXPECT_NEAR(body->Velocity().z, 0, 0.05f);
    // Never more than two at once: the first goes at 8 s, as the third comes.
    int most = 0;
    // The run ends at 15.1 s. Balls live from 3 to 8, 6 to 11, 9 to 14, 12 to 17 and 15 to 20 s,
    // so at no moment do three overlap. The count is taken as the run goes, since the highest
    // value may have passed by its end.
    RunFor(12, [&] { most = std::max(most, alive()); });
    EXPECT_EQ(most, 2);
    EXPECT_EQ(Heard(speaker, "LauncherShot"), 5);  // one a ball: at 3, 6, 9, 12 and 15 s
}

// With 24 renderers and two colours, fair separate draws would all agree only about once in eight
// million runs, so the check for both colours is steady although the choice is random.
TEST_F(ObstaclesTest, BallColorsGiveEveryRendererOneOfTheColours) {
    GameObject* pit = world.CreateObject("Pit");
    std::vector<MeshRenderer*> renderers;
    for (int i = 0; i < 24; ++i) {
        GameObject* ball = world.CreateObject("Ball", &pit->transform());
        renderers.push_back(ball->AddComponent<MeshRenderer>());
    }
    const std::vector<Color> colours = {{1, 0, 0, 1}, {0, 0, 1, 1}};
    {
        // The component wakes when this scope closes, by which time its colours are set. Without
        // the scope it would wake inside AddComponent with an empty list.
        World::DeferAwakeScope defer(world);
        pit->AddComponent<BallColors>()->BallMats = colours;
    }
    // Red and blue are enough to tell the two colours apart: (1, 0) against (0, 1).
    std::set<std::pair<float, float>> seen;
    for (auto* r : renderers) {
        Color c = r->DrawMaterial().color();
        EXPECT_TRUE(c == colours[0] || c == colours[1]);
        seen.insert({c.r, c.b});
    }
    EXPECT_EQ(seen.size(), 2u);  // drawn for each renderer, not once for all
}

TEST_F(ObstaclesTest, BallPitDoorOpensOnceForTheCharacterOnly) {
    GameObject* door = world.CreateObject("Door");
    door->transform().SetPosition({0, 0, 0});
    // The trigger is a child of the door, and the prop sits on the trigger; what has to move is
    // the parent.
    GameObject* sensor = world.CreateObject("Sensor", &door->transform());
    sensor->AddComponent<BoxCollider>()->SetIsTrigger(true);
    auto* pit = Add<BallPitDoor>(*sensor);
    pit->openSound = "DoorSlide";
    RecordingAudioBackend& speaker = Listen();

    Ball({0, 3, 0}, 0.2f, layers::kDefault);  // a stray ball falls through first
    RunFor(1.5f);
    EXPECT_FALSE(pit->Moved());
    EXPECT_NEAR(door->transform().LocalPosition().x, 0, 1e-5f);
    EXPECT_EQ(Heard(speaker, "DoorSlide"), 0);

    Ball({0, 3, 0}, 0.2f);
    // The ball needs about 0.7 s to fall from 3 to the trigger's top; the rest of the time is for
    // the door to slide its one unit.
    RunFor(2.5f);
    EXPECT_TRUE(pit->Moved());
    EXPECT_NEAR(door->transform().LocalPosition().x, -1, 1e-3f);

    // A later entry does nothing more.
    door->transform().SetLocalPosition({0, 0, 0});
    // The door was put back to 0 by hand, so a second opening would show as a change in x.
    Ball({0, 3, 0}, 0.2f);
    RunFor(2);
    EXPECT_NEAR(door->transform().LocalPosition().x, 0, 1e-5f);
    EXPECT_EQ(Heard(speaker, "DoorSlide"), 1);  // heard as it opened, once
}

// ---- vegetable rain ----

class RainTest : public ObstaclesTest {
protected:
    // Registered in the constructor so that the template exists before a test runs any rain.
    // "test_carrot" is the name the rain asks for, and "Carrot" is what the copies are called.
    RainTest() {
        world.scenes().RegisterTemplate("test_carrot", nlohmann::json::parse(R"({"name": "Carrot",
            "components": [{"type": "SphereCollider", "radius": 0.1}, {"type": "Rigidbody"}]})"));
    }
    // Copies start around the rain's own place: with it at height 10 and a y offset of 0 to 0.5,
    // they appear between 10 and 10.5. The fields are filled in after the component is added but
    // before a frame has run.
    VegetableRain* Rain(float every) {
        auto* rain = Prop<VegetableRain>("Rain", {0, 10, 0});
        rain->Vegetables = {"test_carrot"};
        rain->OffsetMin = {-1, 0, -1};
        rain->OffsetMax = {1, 0.5f, 1};
        rain->RainTime = every;
        return rain;
    }
    // Pooled vegetables are inactive, so this counts only those out in the world.
    int Active(const char* name) {
        int n = 0;
        for (auto& go : world.Objects())
            if (!go->IsDestroyed() && go->ActiveInHierarchy() && go->Name() == name) ++n;
        return n;
    }
};

TEST_F(RainTest, RainWaitsForTheLevelStartThenDropsOnItsBeat) {
    auto* rain = Rain(0.5f);
    RunFor(3);
    EXPECT_EQ(Active("Carrot"), 0);
    StartLevel();
    RunFor(0.9f);
    EXPECT_EQ(Active("Carrot"), 0);
    // The clock since the start is now 1.1 s. The first drop comes after 1 s whatever RainTime is;
    // only the later ones follow the 0.5 s beat.
    RunFor(0.2f);
    ASSERT_EQ(Active("Carrot"), 1);
    Vec3 p = world.Find("Carrot")->transform().Position();
    EXPECT_TRUE(p.x >= -1.01f && p.x <= 1.01f && p.y >= 9 && p.y <= 10.51f) << p.x << "," << p.y;
    // 3.1 s after the start, drops at 1, 1.5, 2, 2.5 and 3 s make five. None has been falling long
    // enough to return, so the pool stays empty.
    RunFor(2);  // one at 1 s, then every 0.5 s
    EXPECT_EQ(Active("Carrot"), 5);
    EXPECT_EQ(rain->PoolSize(), 0u);
}

TEST_F(RainTest, FallenVegetablesArePooledAndHandPlacedOnesFallFirst) {
    GameObject* placed = world.CreateObject("Placed");
    placed->AddComponent<SphereCollider>()->SetRadius(0.1f);
    placed->AddComponent<Rigidbody>();
    placed->AddComponent<Vegetable>();
    // An interval of 4 s puts the drops at 1, 5, 9 and 13 s after the start, which the times below
    // rely on.
    auto* rain = Rain(4);
    // A vegetable placed by hand gives itself to the pool and is hidden within the first frames,
    // before the level starts.
    RunFor(kFrame * 2);
    EXPECT_FALSE(placed->ActiveSelf());
    EXPECT_EQ(rain->PoolSize(), 1u);

    StartLevel();
    RunFor(1.1f);
    EXPECT_TRUE(placed->ActiveSelf());  // the pooled one, not a new copy
    EXPECT_EQ(Active("Carrot"), 0);
    EXPECT_NEAR(placed->transform().Position().y, 10, 0.6f);

    RunFor(4);  // 5 s: a fresh copy, since the pool is empty
    EXPECT_EQ(Active("Carrot"), 1);
    RunFor(6.2f);  // 11.3 s: the placed one has fallen for 10 s and is back in the pool
    EXPECT_FALSE(placed->ActiveSelf());
    // The copies made at 5 and 9 s are still out at 13 s, so the placed one is the only one the
    // pool can hand back. Taking it leaves the pool empty again.
    RunFor(2);  // 13.3 s: the drop at 13 s reused it
    EXPECT_TRUE(placed->ActiveSelf());
    EXPECT_EQ(rain->PoolSize(), 0u);
}

TEST_F(RainTest, AVegetableGoneInItsFirstFrameIsNotPooledAndASecondStartDoublesTheRate) {
    // Each start sets off its own routine, so with an interval of 1 s and two starts, two carrots
    // fall at 1, 2, 3 s and so on.
    auto* rain = Rain(1);
    RunFor(kFrame);
    StartLevel();
    StartLevel();
    RunFor(1.1f);
    // Both routines dropped one; destroy them at once.
    int dropped = 0;
    // Destroying inside the loop needs the object list to keep its entries until later; the
    // IsDestroyed check skips those already marked.
    for (auto& go : world.Objects())
        if (!go->IsDestroyed() && go->Name() == "Carrot") {
            world.Destroy(go.get());
            ++dropped;
        }
    EXPECT_EQ(dropped, 2);
    // Unlike Active, this counts hidden copies too, so it tells how many were ever made and still
    // exist.
    auto made = [&] {
        int n = 0;
        for (auto& go : world.Objects())
            if (!go->IsDestroyed() && go->Name() == "Carrot") ++n;
        return n;
    };
    // Two a second, all fresh copies: neither of the first two came back to the pool.
    RunFor(10.5f);
    // The clock is at about 11.6 s: beats from 2 to 11 s are ten, at two copies each. The
    // destroyed pair, dropped at 1 s, would have been due back at 11 s, and had they returned the
    // count or the pool size would differ.
    EXPECT_EQ(made(), 20);
    EXPECT_EQ(rain->PoolSize(), 0u);
    // From now on fallen ones come back: without the pool there would be 30 by 15.6 s.
    RunFor(5);
    // The pair dropped at 2 s returns at about 12 s, just as the next two are due, so the limit
    // leaves room for one more fresh pair.
    EXPECT_LE(made(), 22);
}

// ---- breaking props ----

TEST_F(ObstaclesTest, PanesBreakOnlyWhenTheCharacterHitsFasterThanTheirForce) {
    // Each case is one hit on a new pane. The pairs around 3 show that the speed must exceed
    // BreakForce, as 3.0 leaves the glass whole and 3.01 breaks it; the 9 m/s hit on the default
    // layer shows that speed alone is not enough.
    struct Case {
        const char* kind;
        float speed;
        int layer;
        bool breaks;
    };
    const Case cases[] = {
        {"Glass", 3.0f, layers::kPlayer, false},  {"Glass", 3.01f, layers::kPlayer, true},
        {"Glass", 9.0f, layers::kDefault, false}, {"GlassDoor", 2.9f, layers::kPlayer, false},
        {"GlassDoor", 4, layers::kPlayer, true},  {"TopGlass", 3.0f, layers::kPlayer, false},
        {"TopGlass", 4, layers::kPlayer, true},
    };
    RecordingAudioBackend& speaker = Listen();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " at " + std::to_string(c.speed));
        // The recorder is shared by the cases, so its log is emptied to make each count start from
        // zero.
        speaker.ClearStarts();
        GameObject* pane = world.CreateObject(c.kind);
        auto* collider = pane->AddComponent<BoxCollider>();
        auto* renderer = pane->AddComponent<MeshRenderer>();
        GameObject* pieces = world.CreateObject("Pieces", &pane->transform());
        pieces->SetActive(false);
        const std::string kind = c.kind;
        // The branches yield different pointer types, and the conditional needs a common one,
        // hence the casts to the base class.
        Glass* glass = kind == "Glass"       ? Add<Glass>(*pane)
                       : kind == "GlassDoor" ? static_cast<Glass*>(Add<GlassDoor>(*pane))
                                             : static_cast<Glass*>(Add<TopGlass>(*pane));
        glass->BreakForce = 3;
        glass->PiecesGO = pieces;
        glass->breakSound = "GlassBreak";
        Rigidbody* hitter = Ball({0, 0, -2}, 0.2f, c.layer);
        // The contact is handed over directly, because a solver step could not promise a speed of
        // exactly 3.0 or 3.01.
        glass->OnCollisionEnter(HitBy(*hitter, c.speed));
        EXPECT_EQ(glass->Broke(), c.breaks);
        EXPECT_EQ(collider->Enabled(), !c.breaks);
        EXPECT_EQ(renderer->Enabled(), !c.breaks);
        EXPECT_EQ(pieces->ActiveSelf(), c.breaks);
        // A door's pieces must leave the pane's hierarchy, so that they no longer move or vanish
        // with it.
        if (c.breaks && kind == "GlassDoor") {
            EXPECT_NE(pieces->transform().Parent(), &pane->transform());
        }
        EXPECT_EQ(Heard(speaker, "GlassBreak"), c.breaks ? 1 : 0);
        // Later hits change nothing, and a broken pane is not heard again.
        pieces->SetActive(false);
        RunFor(0.1f);
        // The pieces were hidden by hand just before, so a broken pane that broke again would show
        // them once more. A pane that had held may well break at 50 m/s, which is why the checks
        // below apply only to those already broken.
        glass->OnCollisionEnter(HitBy(*hitter, 50));
        EXPECT_FALSE(pieces->ActiveSelf() && c.breaks);
        if (c.breaks) {
            EXPECT_EQ(Heard(speaker, "GlassBreak"), 1);
        }
        world.Destroy(pane);
        world.Destroy(&hitter->gameObject());
        RunFor(0.1f);  // past the sound's repeat interval
    }
}

TEST_F(ObstaclesTest, AFastBodyPartBreaksAPaneThroughPhysicsAndASlowOneDoesNot) {
    for (float speed : {1.5f, 8.0f}) {
        SCOPED_TRACE(std::to_string(speed));
        // The pane's near face is at z = 1.95, so a ball of radius 0.25 meets it with its centre
        // at about 1.7. Even at 1.5 m/s that takes just over 1.1 s, well within the 2 s run.
        BoxCollider* pane = Box("Pane", {0, 1, 2}, {3, 3, 0.1f});
        auto* glass = Add<Glass>(pane->gameObject());
        glass->BreakForce = 3;
        Rigidbody* ball = Ball({0, 1, 0}, 0.25f);
        ball->SetUseGravity(false);
        ball->SetVelocity({0, 0, speed});
        RunFor(2);
        // This holds for the fast ball as well: breaking the pane does not undo the contact that
        // reported it.
        EXPECT_LT(ball->Velocity().z, speed * 0.5f);  // it reached the pane and was stopped
        EXPECT_LT(ball->Position().z, 2.0f);
        EXPECT_EQ(glass->Broke(), speed > 3);
        world.Destroy(&pane->gameObject());
        world.Destroy(&ball->gameObject());
        // One frame lets the destroyed pane and ball go before the next pair is built in the same
        // place.
        RunFor(kFrame);
    }
}

TEST_F(ObstaclesTest, TopGlassDrivesWhatFellThroughItDownForHalfASecond) {
    GameObject* pane = world.CreateObject("Top");
    pane->AddComponent<BoxCollider>();
    auto* glass = Add<TopGlass>(*pane);
    glass->BreakForce = 1;
    // A body part with a child bone: both are pushed.
    Rigidbody* part = Ball({0, 50, 0});
    // With gravity off, whatever downward speed the bodies gain comes from the glass.
    part->SetUseGravity(false);
    GameObject* child = world.CreateObject("Child", &part->transform());
    child->SetLayer(layers::kPlayer);
    auto* childBody = child->AddComponent<Rigidbody>();
    childBody->SetUseGravity(false);
    Collision hit = HitBy(*part, 2);
    // HitBy left the part moving at 2 m/s. The contact already holds its own relative velocity,
    // still above BreakForce, so the body can be stopped and measured from rest.
    part->SetVelocity({});
    glass->OnCollisionEnter(hit);
    ASSERT_TRUE(glass->Broke());
    RunFor(0.5f + 2 * kFrame);
    // 30 pushes of 5 m/s make -150. The allowance of 10 is two pushes, for a frame more or less at
    // either end.
    const float pushed = part->Velocity().y;
    EXPECT_NEAR(pushed, -5.0f * 30, 5.0f * 2);  // one 5 m/s push a frame for 30 frames
    EXPECT_NEAR(childBody->Velocity().y, pushed, 1e-3f);
    // Another half second without a change in speed shows that the pushing has ended.
    RunFor(0.5f);
    EXPECT_NEAR(part->Velocity().y, pushed, 1e-3f);  // and then it stops
}

TEST_F(ObstaclesTest, AVaseBreaksWhenItMovesFasterThanOneWhoeverKnockedIt) {
    Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
    // Makes a vase 0.6 tall, so one placed at y = 0.3 stands exactly on the floor, whose top is at
    // 0.
    auto makeVase = [&](Vec3 at) {
        GameObject* go = world.CreateObject("Vase");
        go->transform().SetPosition(at);
        go->AddComponent<BoxCollider>()->SetSize({0.3f, 0.6f, 0.3f});
        go->AddComponent<MeshRenderer>();
        go->AddComponent<Rigidbody>();
        GameObject* pieces = world.CreateObject("Pieces", &go->transform());
        // PiecesGO must be set before the vase wakes, since the pieces start active and it is the
        // vase that hides them. The scope closes as the lambda returns, so the caller gets a vase
        // that is awake.
        World::DeferAwakeScope defer(world);
        auto* vase = Add<Vase>(*go);
        vase->PiecesGO = pieces;
        return vase;
    };
    RecordingAudioBackend& speaker = Listen();
    Vase* standing = makeVase({-2, 0.3f, 0});
    // Its base is 2.7 above the floor, so it lands after about 0.75 s at roughly 7 m/s, far over
    // the limit of one.
    Vase* falling = makeVase({2, 3, 0});
    standing->breakSound = falling->breakSound = "VaseBreak";
    RunFor(kFrame);
    EXPECT_FALSE(falling->PiecesGO->ActiveSelf());  // hidden until it breaks
    RunFor(2);
    EXPECT_FALSE(standing->Broke());
    EXPECT_TRUE(falling->Broke());
    EXPECT_TRUE(falling->PiecesGO->ActiveSelf());
    EXPECT_FALSE(falling->GetComponent<BoxCollider>()->Enabled());
    // Its pieces tumbling on are not heard again.
    EXPECT_EQ(Heard(speaker, "VaseBreak"), 1);
}

TEST_F(ObstaclesTest, APropIsHeardSofterTheFartherItIsFromTheCamera) {
    RecordingAudioBackend& speaker = Listen();
    GameObject* eye = world.CreateObject("Camera");
    eye->SetTag("MainCamera");
    eye->AddComponent<Camera>();
    // One pane beside the camera, one down the course, one far beyond it.
    std::vector<float> volumes;
    // The hitter's speed and the force are the same each time, which leaves distance as the only
    // thing that can change the volume.
    for (float z : {3.0f, 20.0f, 400.0f}) {
        GameObject* pane = world.CreateObject("Pane");
        pane->transform().SetPosition({0, 0, z});
        pane->AddComponent<BoxCollider>();
        auto* glass = Add<Glass>(*pane);
        glass->BreakForce = 1;
        glass->breakSound = "GlassBreak";
        Rigidbody* hitter = Ball({0, 0, z - 1}, 0.2f);
        glass->OnCollisionEnter(HitBy(*hitter, 5));
        // The pause separates the breaks in time, so that the sound's repeat interval does not
        // swallow one of the three.
        RunFor(0.5f);
    }
    // An ASSERT, because the volumes are read by index below and a missing start would read past
    // the end.
    ASSERT_EQ(speaker.Starts().size(), 3u);
    for (const auto& start : speaker.Starts()) volumes.push_back(start.volume);
    EXPECT_GT(volumes[0], volumes[1]);
    EXPECT_GT(volumes[1], volumes[2]);
    EXPECT_GT(volumes[2], 0) << "a break far off is still heard, faintly";
    EXPECT_FLOAT_EQ(PropSoundVolume(3), 1);
}

// ---- forces ----

TEST_F(ObstaclesTest, TrampolineGivesUnderAWeightAndThrowsItBackUp) {
    GameObject* bed = world.CreateObject("Trampoline");
    bed->transform().SetPosition({0, 1, 0});
    bed->AddComponent<BoxCollider>()->SetSize({2, 0.2f, 2});
    auto* body = bed->AddComponent<Rigidbody>();
    body->SetMass(2);
    // Only up and down is left free, so the bed cannot tip or drift and its motion can be read
    // from y alone.
    body->SetConstraints(kFreezeRotation | kFreezePositionX | kFreezePositionZ);
    // Each child with a JointCreator marks where a spring goes; the trampoline turns the two
    // markers into two SpringJoints on the bed as it wakes.
    for (float x : {-0.9f, 0.9f}) {
        GameObject* marker = world.CreateObject("Spring", &bed->transform());
        marker->transform().SetLocalPosition({x, 0, 0});
        marker->AddComponent<JointCreator>();
    }
    {
        // SpringVal has to be in place before waking, since the joints are made then.
        World::DeferAwakeScope defer(world);
        Add<Trampoline>(*bed)->SpringVal = 400;
    }
    EXPECT_EQ(bed->GetComponents<SpringJoint>().size(), 2u);
    RunFor(1);
    const float rest = bed->transform().Position().y;
    // The bed weighs about 19.6 N; shared by two springs of 400 it sags by roughly 0.025, well
    // inside the allowance.
    EXPECT_NEAR(rest, 1, 0.15f);  // held by its springs, not fallen

    Rigidbody* ball = Ball({0, 4, 0}, 0.3f, layers::kDefault);
    ball->SetMass(1);
    float lowest = rest, bestUp = 0;
    // The dip and the throw are brief, so the extremes are gathered frame by frame; the state
    // after 3 s would show neither.
    RunFor(3, [&] {
        lowest = std::min(lowest, bed->transform().Position().y);
        bestUp = std::max(bestUp, ball->Velocity().y);
    });
    EXPECT_LT(lowest, rest - 0.1f);  // it gave
    EXPECT_GT(bestUp, 2.0f);         // and threw the ball back up
}

TEST_F(ObstaclesTest, WindPushesEveryBodyInsideItsZoneAndNothingOutside) {
    BoxCollider* zone = Box("Wind", {0, 0, 0}, {4, 4, 4}, true);
    auto* wind = Add<Wind>(zone->gameObject());
    wind->transform().SetEulerAngles({0, 90, 0});  // blows along +x
    wind->MinForce = 10;
    wind->MaxForce = 20;
    Rigidbody* inside = Ball({0, 0, 0}, 0.2f, layers::kDefault);
    Rigidbody* character = Ball({0, 0, 1}, 0.2f);
    // The zone reaches only to z = 2, so at z = 6 this ball gets no push. The other two differ in
    // layer, as the wind is not meant for the character alone.
    Rigidbody* outside = Ball({0, 0, 6}, 0.2f, layers::kDefault);
    for (auto* b : {inside, character, outside}) b->SetUseGravity(false);
    RunFor(0.5f);
    // Force 10..20 N on 1 kg for about half a second.
    for (auto* b : {inside, character}) {
        // 10 N for half a second on 1 kg gives 5 m/s and 20 N gives 10. The limits are a little
        // wider, because the force varies and the first or last step may be missed.
        EXPECT_GT(b->Velocity().x, 4.0f);
        EXPECT_LT(b->Velocity().x, 10.5f);
        EXPECT_NEAR(b->Velocity().z, 0, 1e-3f);
    }
    EXPECT_NEAR(outside->Velocity().x, 0, 1e-5f);
}

TEST_F(ObstaclesTest, MoveWaitsForTheLevelStartThenSlidesAtItsVelocity) {
    GameObject* go = world.CreateObject("Slider");
    go->AddComponent<BoxCollider>();
    go->AddComponent<Rigidbody>()->SetIsKinematic(true);
    auto* move = Add<Move>(*go);
    move->MoveDir = {0, 0, 2};
    RunFor(1);
    EXPECT_NEAR(go->transform().Position().z, 0, 1e-5f);
    StartLevel();
    RunFor(1.5f);
    // 2 m/s for 1.5 s is 3 units. The second spent waiting must not count, or it would stand at 5.
    EXPECT_NEAR(go->transform().Position().z, 3, 0.1f);
}

TEST_F(ObstaclesTest, RotateTurnsAboutItsOwnAxes) {
    auto* spin = Prop<Rotate>("Spinner");
    spin->transform().SetEulerAngles({90, 0, 0});  // its own y axis now lies along world -z
    spin->RotateAm = {0, 45, 0};
    // At 45 degrees a second, 2 s make 90 degrees.
    RunFor(2);
    // A quarter turn about its own up axis.
    Quat expected = Quat::Euler(90, 0, 0) * Quat::Euler(0, 90, 0);
    // In the expected product the start pose stands on the left and the turn on the right, which
    // applies the turn about the spinner's own axes. The other order would turn it about the
    // world's y.
    EXPECT_LT(Quat::Angle(spin->transform().Rotation(), expected), 1.5f);
}

// ---- set-up components ----

TEST_F(ObstaclesTest, SetUpComponentsTuneTheirBodiesOnce) {
    // Rocking chair: centre of mass at its child.
    GameObject* chair = world.CreateObject("Chair");
    chair->AddComponent<BoxCollider>();
    auto* chairBody = chair->AddComponent<Rigidbody>();
    GameObject* com = world.CreateObject("COM", &chair->transform());
    com->transform().SetLocalPosition({0, -0.4f, 0.1f});
    {
        World::DeferAwakeScope defer(world);
        Add<RockingChair>(*chair)->COM = &com->transform();
    }
    // No frame has run yet, so the centre of mass must have been set as the chair woke.
    EXPECT_NEAR(chairBody->CenterOfMass().y, -0.4f, 1e-5f);
    EXPECT_NEAR(chairBody->CenterOfMass().z, 0.1f, 1e-5f);

    // Solver iterations at start.
    auto* iterations = Add<RigidIterations>(*chair);
    iterations->SolverIterations = 20;
    iterations->SolverVelocityIterations = 4;
    // The iteration counts are filled in after the component was added, so it must read them in
    // its first frame, not as it wakes.
    RunFor(kFrame);
    EXPECT_EQ(chairBody->SolverIterations(), 20);
    EXPECT_EQ(chairBody->SolverVelocityIterations(), 4);

    // Masses, authoring only.
    GameObject* stack = world.CreateObject("Stack");
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < 3; ++i) {
        GameObject* crate = world.CreateObject("Crate", &stack->transform());
        crate->transform().SetLocalPosition({0, 0.5f + i * 1.0f, 10});
        crate->AddComponent<BoxCollider>();
        bodies.push_back(crate->AddComponent<Rigidbody>());
    }
    auto* masses = Add<SetProperties>(*stack);
    masses->Mass = 7;
    // Called by hand, as an editor would; one call reaches the bodies of the children, though the
    // stack itself has none.
    masses->SetRigidProperties();
    for (auto* b : bodies) EXPECT_FLOAT_EQ(b->Mass(), 7);
}

TEST_F(ObstaclesTest, WakeRigidsHoldsAStackStillUntilTheLevelStarts) {
    Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    GameObject* stack = world.CreateObject("Stack");
    GameObject* crate = world.CreateObject("Crate", &stack->transform());
    crate->transform().SetPosition({0, 0.5f, 0});
    crate->AddComponent<BoxCollider>();
    auto* body = crate->AddComponent<Rigidbody>();
    {
        World::DeferAwakeScope defer(world);
        Add<WakeRigids>(*stack);
    }
    RunFor(0.5f);
    // Gives the crate 4 m/s and returns how far it got in 1 s, so that the same shove can be
    // compared before and after the start.
    auto shoveMoves = [&] {
        const float before = crate->transform().Position().x;
        body->SetVelocity({4, 0, 0});
        RunFor(1);
        return crate->transform().Position().x - before;
    };
    EXPECT_LT(shoveMoves(), 0.05f);
    StartLevel();
    // Read before another frame runs, so the new drag must be set while the start signal is being
    // handled.
    EXPECT_FLOAT_EQ(body->Drag(), WakeRigids::kFreeDrag);
    EXPECT_FLOAT_EQ(body->AngularDrag(), WakeRigids::kFreeAngularDrag);
    EXPECT_GT(shoveMoves(), 0.5f);
}

TEST_F(ObstaclesTest, LowerFrictionMakesTheRampSlipperyWhenTheCharacterEnters) {
    BoxCollider* ramp = Box("Ramp", {0, -0.5f, 0}, {4, 1, 4});
    BoxCollider* sensor = Box("Sensor", {0, 0.5f, 0}, {4, 1, 4}, true);
    auto* lower = Add<LowerFriction>(sensor->gameObject());
    lower->RampCollider = ramp;
    lower->PhysicMat = PhysicMaterial::Make(0.01f, 0.01f);
    Ball({0, 2, 0}, 0.2f, layers::kDefault);
    RunFor(1);
    EXPECT_EQ(ramp->SharedMaterial(), nullptr);
    // Dropped at x = 1 to keep clear of the stray ball, which came down at 0 and may still lie
    // there.
    Ball({1, 2, 0}, 0.2f);
    RunFor(1);
    // The pointers are compared: the ramp must share the very material given to the prop.
    EXPECT_EQ(ramp->SharedMaterial(), lower->PhysicMat);
}

TEST_F(ObstaclesTest, AuthoringToolsBuildARingAndScatterObjects) {
    world.scenes().RegisterTemplate("test_post", nlohmann::json::parse(R"({"name": "Post"})"));
    auto* ngon = Prop<NGon>("Maker");
    ngon->Template = "test_post";
    ngon->BuildNGon(6);
    GameObject* ring = world.Find("6-gon");
    // The ring is found by the name built from the number of sides, and the next line uses the
    // pointer, so a missing ring has to end the test here.
    ASSERT_NE(ring, nullptr);
    ASSERT_EQ(ring->transform().ChildCount(), 6);
    for (Transform* post : ring->transform().Children()) {
        Vec3 p = post->Position();
        EXPECT_NEAR(std::sqrt(p.x * p.x + p.z * p.z), 2, 1e-3f);
        // Each faces outwards.
        EXPECT_GT(Vec3::Dot(post->Forward(), p.Normalized()), 0.999f);
    }

    auto* scatter = Prop<RandomizeRotations>("Scatter");
    for (int i = 0; i < 10; ++i) world.CreateObject("Bit", &scatter->transform());
    scatter->Randomize();
    for (Transform* bit : scatter->transform().Children()) {
        Vec3 p = bit->Position();
        EXPECT_NEAR(p.y, 0.2f, 1e-4f);
        // The scatterer stands at the origin, so world positions can be checked against its local
        // box.
        EXPECT_TRUE(p.x >= -0.5f && p.x <= 0.5f && p.z >= -5 && p.z <= 0) << p.x << "," << p.z;
    }
}

// ---- the prop pack ----

TEST_F(ObstaclesTest, PackUpdaterStepsThePhysicsOnlyWhenItDoesNotStepItself) {
    Rigidbody* ball = Ball({0, 10, 0}, 0.2f, layers::kDefault);
    auto& physics = world.GetSystem<PhysicsWorld>();
    Prop<quenby::puffcourse::QuenbyPhysicsUpdater>("Updater");
    RunFor(0.5f);
    const int64_t automatic = physics.StepCount();
    const float fell = 10 - ball->Position().y;
    // From here the world no longer steps the physics itself, and the updater has to do it.
    physics.autoSimulation = false;
    RunFor(0.5f);
    // One step a frame, by hand now, at the same pace.
    EXPECT_EQ(physics.StepCount() - automatic, 30);
    // A fall grows with the square of time: about 1.2 after half a second and 4.9 after a whole
    // one, four times as far. Had the updater also stepped during the first half, that half would
    // count double, and the ratio would be only 1.5 squared, or 2.25.
    EXPECT_GT(10 - ball->Position().y, fell * 3);
    // With time stopped the frames go on but the step count must not, even though the updater is
    // in charge.
    world.time().timeScale = 0;
    const int64_t paused = physics.StepCount();
    RunFor(0.2f);
    EXPECT_EQ(physics.StepCount(), paused);
}

TEST_F(ObstaclesTest, PackSurfacesKeepTheirSetUp) {
    using namespace quenby::puffcourse;
    GameObject* track = world.CreateObject("Track");
    GameObject* platform = world.CreateObject("Balance", &track->transform());
    GameObject* axis = world.CreateObject("Axis", &platform->transform());
    auto* balance = Add<BalancingPlatformAxes>(*platform);
    balance->balanceAxis = &axis->transform();
    auto* rigid = Add<RigidbodyObstacle>(*platform);
    auto* trampoline = Add<TrampolineSurface>(*platform);
    RunFor(kFrame);
    // The axis began as a child of the platform and was moved up to the track, so it no longer
    // follows the platform.
    EXPECT_EQ(axis->transform().Parent(), &track->transform());  // stays when the platform moves
    // Nobody set this field; left empty, it falls back to the surface's own transform.
    EXPECT_EQ(trampoline->up, &platform->transform());
    platform->transform().SetPosition({0, 0, 0.5f});
    RunFor(kFrame);
    EXPECT_NEAR(rigid->DeltaPosition().z, 0.5f, 1e-5f);
    RunFor(kFrame);
    // The delta covers one frame, not the whole way since the start, so a platform that stands
    // still reports zero.
    EXPECT_NEAR(rigid->DeltaPosition().z, 0, 1e-5f);
}

TEST(SunkenPropsTest, APropUnderTheSeaSleepsThereUntilBroughtBackAndTheCharacterFallsOn) {
    PropWorld w;
    w.Prop<stumbrix::SunkenProps>("Water", {0, -3, 0});
    // The walkway reaches only to x = 1 on either side, so the balls at 5 and -5 fall past it.
    w.Box("Walkway", {0, -0.5f, 0}, {2, 1, 2});
    Rigidbody* resting = w.Ball({0, 0.5f, 0});
    Rigidbody* sinking = w.Ball({5, 0.5f, 0});  // over the sea
    Rigidbody* bone = w.Ball({-5, 0.5f, 0});    // the character's bones never sleep
    bone->SetNeverSleep(true);
    w.RunFor(2);
    EXPECT_TRUE(sinking->IsSleeping());
    const float sunk = sinking->transform().Position().y;
    // Sleep has to begin between 1 and 1.5 units below the water's height of -3. Free fall for 2 s
    // would reach about -19, as the bone shows by passing -10.
    EXPECT_LT(sunk, -4.0f);
    EXPECT_GT(sunk, -4.5f) << "it went on falling under the sea";
    EXPECT_LT(bone->transform().Position().y, -10.0f);
    EXPECT_NEAR(resting->transform().Position().y, 0.25f, 0.02f);

    sinking->transform().SetPosition({5, 0.5f, 0});  // as a pool brings a prop back
    w.RunFor(0.5f);
    EXPECT_FALSE(sinking->IsSleeping());
    // Half a second of falling covers about 1.2, from 0.5 to roughly -0.7.
    EXPECT_LT(sinking->transform().Position().y, -0.5f) << "it falls again";
}
