// The props that deal with the real character: a standing character on a flat course, the
// level container as the game makes it, and each view placed beside it.

#include <gtest/gtest.h>

#include "game/flow/camera_controller.h"
#include "game/props/collider_relay.h"
#include "game/props/prop_views.h"
#include "library/camera/abstract_camera_controller.h"
#include "platform/audio/sound_bank.h"
#include "platform/physics/cloth.h"
#include "platform/physics/collision.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "player/walking_course.h"
#include "props/props_fixture.h"

using namespace platform;
using stumbrix::PlayerController;

namespace {

// Places one view at a time near a real, standing character and checks how it answers contacts and
// the level start. View builds the object and injects it from the level container; TouchedBy makes
// a contact to hand over directly, with a collider from the character or from a stranger on the
// same layer. Other tests let the physics bring the two together with Settle. Fields set on a view
// after View returns are set after it woke but before a frame has run.
class PropViewsTest : public ::testing::Test {
protected:
    // The signal and the player have to be in the container before View injects a view, since that
    // is where it gets what it depends on.
    PropViewsTest() {
        course.level->Signals().Declare<corvane::LevelStartSignal>(true);
        course.level->Bind<PlayerController>().FromInstance(*course.player);
    }
    template <class T>
    T* View(const char* name, Vec3 at, const std::function<void(GameObject&)>& build = {}) {
        GameObject* go = course.world.CreateObject(name);
        go->transform().SetPosition(at);
        // Waking is put off until the function returns. By then the colliders and bodies made by
        // build are there and the view is injected; it would otherwise wake inside AddComponent
        // with its dependencies missing.
        World::DeferAwakeScope defer(course.world);
        // Calling an empty std::function throws, so a view that needs no extra parts skips this.
        if (build) build(*go);
        T* view = go->AddComponent<T>();
        course.level->Inject(*view);
        return view;
    }
    // A collider of the character's head, as a contact would report it.
    Collider* HeadCollider() const {
        return course.player->Head()->gameObject().GetComponent<Collider>();
    }
    // As with a real contact, the object reported is the one that holds the body, and the
    // collider's own object only if there is no body. The relative velocity is left for the caller
    // to fill in.
    Collision TouchedBy(Collider* other, Vec3 impulse = {}) {
        Collision c;
        c.collider = other;
        c.rigidbody = other->AttachedRigidbody();
        c.gameObject = c.rigidbody ? &c.rigidbody->gameObject() : &other->gameObject();
        c.transform = &c.gameObject->transform();
        c.impulse = impulse;
        return c;
    }
    Collider* Stranger() {
        GameObject* go = course.world.CreateObject("Stranger");
        go->SetLayer(layers::kPlayer);  // on the character's layer, yet not the character
        go->transform().SetPosition({5, 5, 5});
        auto* c = go->AddComponent<SphereCollider>();
        go->AddComponent<Rigidbody>()->SetUseGravity(false);
        return c;
    }
    void Start() { course.level->Signals().TryFire(corvane::LevelStartSignal{}); }
    RecordingAudioBackend& Listen() { return props_testing::Listen(course.world); }
    int Heard(const RecordingAudioBackend& speaker, const std::string& sound) {
        return props_testing::Heard(course.world, speaker, sound);
    }

    // Built before the constructor's body runs, which already uses its level and its player.
    stumbrix::testing::WalkingCourse course;
};

}  // namespace

TEST_F(PropViewsTest, AmbulanceStaysParkedUntilTheLevelStartsThenRunsTheCharacterDown) {
    auto* ambulance =
        View<stumbrix::AmbulanceView>("Ambulance", {0, 0.6f, -1.9f}, [](GameObject& go) {
            // The box is 2 long and centred at z = -1.9, so its front waits at -0.9, just short of
            // the character.
            go.AddComponent<BoxCollider>()->SetSize({1.6f, 1.2f, 2.0f});
            go.AddComponent<Rigidbody>()->SetMass(50);
        });
    ambulance->force = 1500;
    ambulance->sirenSound = "AmbulanceSiren";
    RecordingAudioBackend& speaker = Listen();
    course.Settle(2);
    EXPECT_FALSE(ambulance->Driving());
    EXPECT_EQ(Heard(speaker, "AmbulanceSiren"), 0);
    EXPECT_NEAR(ambulance->transform().Position().z, -1.9f, 0.05f);
    EXPECT_FALSE(course.player->IsStaggerStarted());

    Start();
    // Checked before another frame, so the drive must begin while the signal is being handled.
    EXPECT_TRUE(ambulance->Driving());
    EXPECT_EQ(Heard(speaker, "AmbulanceSiren"), 1);  // it sets off with its call
    course.Settle(3);
    EXPECT_GT(ambulance->transform().Position().z, -1);
    EXPECT_TRUE(course.player->IsStaggerStarted());
    EXPECT_EQ(course.staggerStarts, 1);  // killed once, however long it kept touching
    // A second start (a level that fires it again) keeps it driving without a second call.
    course.Settle(1.5f);
    // 1.5 s were let pass first, so silence here means that no second call was made, not that the
    // sound's repeat interval hid one.
    Start();
    EXPECT_EQ(Heard(speaker, "AmbulanceSiren"), 1);
}

TEST_F(PropViewsTest, AmbulanceTouchingAnythingButTheCharacterDoesNothing) {
    // Far down the course at z = 20, away from the character. Its front is at 21.2 and the crate's
    // near face at 22.5, so it has a short run before they meet.
    auto* ambulance = View<stumbrix::AmbulanceView>("Ambulance", {0, 0.6f, 20}, [](GameObject& go) {
        go.AddComponent<BoxCollider>()->SetSize({1.6f, 1.2f, 2.4f});
        go.AddComponent<Rigidbody>();
    });
    GameObject* crate = course.world.CreateObject("Crate");
    crate->transform().SetPosition({0, 0.5f, 23});
    crate->AddComponent<BoxCollider>();
    crate->AddComponent<Rigidbody>();
    Start();
    course.Settle(2);
    // Without proof that they touched, the check that the character is unharmed would say nothing.
    EXPECT_GT(crate->transform().Position().z, 23.2f);  // it was pushed
    EXPECT_FALSE(course.player->IsStaggerStarted());
    (void)ambulance;
}

TEST_F(PropViewsTest, AxeKillsOnlyAtItsMinimumImpactAndFadesWithTheCameraDistance) {
    auto* rig = course.world.CreateObject("Rig")->AddComponent<stumbrix::CameraController>();
    // Bound before the axe is made, because the axe receives the camera controller when it is
    // injected.
    course.level->Bind<corvane::camera::AbstractCameraController>().FromInstance(*rig);
    MeshRenderer* blade = nullptr;
    auto* axe = View<stumbrix::AxeView>("Axe", {0, 3, 6}, [&](GameObject& go) {
        go.AddComponent<BoxCollider>();
        auto* body = go.AddComponent<Rigidbody>();
        body->SetUseGravity(false);
        GameObject* b = course.world.CreateObject("Blade", &go.transform());
        blade = b->AddComponent<MeshRenderer>();
    });
    axe->block = blade;
    axe->velocity = {0, 0, 2};
    axe->minimumImpact = 4;
    axe->transparencyToCamera.SetX(10);  // transparent next to the camera, opaque from 10 away
    course.Settle(0.1f);
    EXPECT_NEAR(axe->GetComponent<Rigidbody>()->AngularVelocity().z, 2, 0.1f);

    // The blade sits at the axe's centre, so these camera places are 0, 5, about 7.8 and 24 away:
    // both ends of the curve, two points between, and one approach that is not along z.
    for (Vec3 camera : {Vec3{0, 3, 6}, Vec3{0, 3, 1}, Vec3{0, 8, 0}, Vec3{0, 3, 30}}) {
        rig->transform().SetPosition(camera);
        course.Settle(2 * props_testing::kFrame);
        float distance = (blade->transform().Position() - camera).Length();
        EXPECT_NEAR(blade->material()->alpha(), axe->transparencyToCamera.Evaluate(distance), 1e-4f)
            << distance;
    }

    // 3.99 is just under the minimum of 4. The blow that kills comes last, since the stagger stays
    // started and would spoil the two checks before it.
    axe->OnCollisionEnter(TouchedBy(HeadCollider(), {0, 3.99f, 0}));
    EXPECT_FALSE(course.player->IsStaggerStarted());
    axe->OnCollisionEnter(TouchedBy(Stranger(), {0, 9, 0}));
    EXPECT_FALSE(course.player->IsStaggerStarted());
    // Exactly the minimum is enough, and the push is along z rather than y: the length of the
    // impulse counts, not its direction.
    axe->OnCollisionEnter(TouchedBy(HeadCollider(), {0, 0, 4}));
    EXPECT_TRUE(course.player->IsStaggerStarted());
}

TEST_F(PropViewsTest, BreakableBreaksForTheCharacterOnly) {
    GameObject* pieces = nullptr;
    auto* view = View<stumbrix::BreakableView>("Crate", {0, 0.5f, 3}, [&](GameObject& go) {
        go.AddComponent<BoxCollider>();
        go.AddComponent<MeshRenderer>();
        go.AddComponent<Rigidbody>();
        // The pieces begin hidden under the crate. The Breakable that knows them is added before
        // the view, so the view can find it on the same object.
        pieces = course.world.CreateObject("Pieces", &go.transform());
        pieces->SetActive(false);
        auto* breakable = go.AddComponent<stumbrix::Breakable>();
        breakable->pieces = pieces;
        breakable->breakSound = "CrateBreak";
    });
    RecordingAudioBackend& speaker = Listen();
    GameObject& crate = view->gameObject();
    view->OnCollisionEnter(TouchedBy(Stranger()));
    EXPECT_FALSE(view->IsBroken());
    EXPECT_TRUE(crate.GetComponent<MeshRenderer>()->Enabled());

    view->OnCollisionEnter(TouchedBy(HeadCollider()));
    EXPECT_TRUE(view->IsBroken());
    EXPECT_FALSE(crate.GetComponent<MeshRenderer>()->Enabled());
    EXPECT_FALSE(crate.GetComponent<BoxCollider>()->Enabled());
    EXPECT_TRUE(crate.GetComponent<Rigidbody>()->IsKinematic());
    EXPECT_TRUE(pieces->ActiveInHierarchy());
    // The pieces are moved out from under the crate, whose own body has just been made kinematic.
    EXPECT_NE(pieces->transform().Parent(), &crate.transform());
    // Heard once: a second hit on the broken crate is silent.
    course.Settle(0.5f);
    view->OnCollisionEnter(TouchedBy(HeadCollider()));
    // Counting the starts of every sound also rules out a second hit that plays something else.
    EXPECT_EQ(speaker.Starts().size(), 1u);
    EXPECT_EQ(Heard(speaker, "CrateBreak"), 1);
}

// A hit needs both things, the character and enough speed. The case at exactly 1.5 shows that
// minSpeed itself is enough, unlike the panes' BreakForce, which has to be exceeded.
TEST_F(PropViewsTest, HitSoundIsHeardForTheCharacterHitHardEnoughOnly) {
    auto* bat = View<stumbrix::HitSoundView>("Bat", {0, 1, 4}, [](GameObject& go) {
        go.AddComponent<BoxCollider>();
        go.AddComponent<Rigidbody>()->SetIsKinematic(true);
    });
    bat->sound = "BatWhack";
    bat->minSpeed = 1.5f;
    RecordingAudioBackend& speaker = Listen();
    struct Case {
        const char* what;
        bool character;
        float speed;
        bool heard;
    };
    for (const Case& c : {Case{"the character leaning on it", true, 0.5f, false},
                          Case{"a stranger swept fast", false, 6, false},
                          Case{"the character swept just at the speed", true, 1.5f, true},
                          Case{"the character swept hard", true, 6, true}}) {
        SCOPED_TRACE(c.what);
        speaker.ClearStarts();
        Collision hit = TouchedBy(c.character ? HeadCollider() : Stranger());
        hit.relativeVelocity = {c.speed, 0, 0};
        bat->OnCollisionEnter(hit);
        EXPECT_EQ(Heard(speaker, "BatWhack"), c.heard ? 1 : 0);
        course.Settle(0.5f);  // past the sound's repeat interval
    }
    // Against the real body: swept into the character, heard once for a burst of contacts.
    speaker.ClearStarts();
    bat->GetComponent<Rigidbody>()->SetIsKinematic(false);
    bat->GetComponent<Rigidbody>()->SetUseGravity(false);
    // The bat starts 2 to the side at hip height. At 8 m/s, with half its width already 0.5, it
    // meets the body in under 0.2 s, so the 0.25 s run holds the first contacts.
    bat->transform().SetPosition(course.player->Hip()->Position() + Vec3{-2, 0, 0});
    bat->GetComponent<Rigidbody>()->SetVelocity({8, 0, 0});
    course.Settle(0.25f);
    EXPECT_EQ(Heard(speaker, "BatWhack"), 1);
}

TEST_F(PropViewsTest, StickyObjectRidesWithTheFirstBodyPartThatTouchesIt) {
    int stuck = 0;
    auto* sticky = View<stumbrix::StickyObjectView>(
        "Goo", course.player->Head()->Position() + Vec3{0, 1.2f, 0}, [](GameObject& go) {
            go.AddComponent<SphereCollider>()->SetRadius(0.15f);
            go.AddComponent<Rigidbody>();
        });
    sticky->onTrigger.Add([&] { ++stuck; });
    sticky->stickSound = "GumStick";
    RecordingAudioBackend& speaker = Listen();
    course.Settle(1.5f);  // it falls on the head
    ASSERT_TRUE(sticky->IsTriggered());
    EXPECT_EQ(stuck, 1);
    EXPECT_EQ(Heard(speaker, "GumStick"), 1);
    // Sticking is done by parenting: the touched part becomes the parent. The check below makes
    // sure that the part belongs to the character, not merely to something on its way down.
    Transform* part = sticky->transform().Parent();
    ASSERT_NE(part, nullptr);
    EXPECT_TRUE(PlayerController::GetFromCollider(*part->gameObject().GetComponent<Collider>()));
    EXPECT_FALSE(sticky->GetComponent<Collider>()->Enabled());
    EXPECT_TRUE(sticky->GetComponent<Rigidbody>()->IsKinematic());

    // It keeps its place on that part as the character walks.
    const Vec3 offset = part->InverseTransformPoint(sticky->transform().Position());
    course.Activate();
    course.touches->Down();
    course.RunSeconds(2);
    // The place is measured in the part's own space, so the part may swing and turn as it walks
    // while the offset must stay within a millimetre.
    EXPECT_LT((part->InverseTransformPoint(sticky->transform().Position()) - offset).Length(),
              1e-3f);

    // A second part touching later changes nothing.
    sticky->OnCollisionEnter(
        TouchedBy(course.player->Hip()->gameObject().GetComponent<Collider>()));
    EXPECT_EQ(sticky->transform().Parent(), part);
    EXPECT_EQ(stuck, 1);
    EXPECT_EQ(Heard(speaker, "GumStick"), 1);
}

TEST_F(PropViewsTest, HeapSpawnsItsPiecesOnceInsideItsBox) {
    course.world.scenes().RegisterTemplate("test_rubble",
                                           nlohmann::json::parse(R"({"name": "Rubble",
            "components": [{"type": "BoxCollider", "size": [0.3, 0.3, 0.3]},
                           {"type": "Rigidbody", "isKinematic": true}]})"));
    // Zero is tried as well: an empty heap must be left with no pieces. The heap has no
    // BoxCollider of its own, so the colliders found under it are the pieces.
    for (int count : {0, 6}) {
        SCOPED_TRACE(count);
        GameObject* go = course.world.CreateObject("Heap");
        go->transform().SetPosition({2, 1, 8});
        stumbrix::HeapView* heap = nullptr;
        {
            // Built by hand rather than through View, because count, templates and bounds must be
            // set before the heap wakes.
            World::DeferAwakeScope defer(course.world);
            heap = go->AddComponent<stumbrix::HeapView>();
            heap->count = count;
            heap->templates = {"test_rubble"};
            // A centre and half sizes, relative to the heap. Around (2, 1, 8) they give x from 1
            // to 3, y from 1 to 2 and z from 6 to 10, the limits checked below.
            heap->bounds = {{0, 0.5f, 0}, {1, 0.5f, 2}};
        }
        course.Settle(1);
        auto pieces = heap->gameObject().GetComponentsInChildren<BoxCollider>();
        ASSERT_EQ(pieces.size(), static_cast<size_t>(count));
        for (auto* p : pieces) {
            Vec3 at = p->transform().Position();
            EXPECT_TRUE(at.x >= 1 && at.x <= 3 && at.y >= 1 && at.y <= 2 && at.z >= 6 && at.z <= 10)
                << at.x << "," << at.y << "," << at.z;
        }
        course.world.Destroy(&heap->gameObject());
    }
}

TEST_F(PropViewsTest, CarpetDrapesOverEveryCapsuleAndSphereOfTheCharacter) {
    auto* carpet = View<stumbrix::CarpetView>("Carpet", {0, 0.05f, 4},
                                              [](GameObject& go) { go.AddComponent<Cloth>(); });
    course.Settle(2 * props_testing::kFrame);
    auto* cloth = carpet->GetComponent<Cloth>();
    const auto capsules = course.player->gameObject().GetComponentsInChildren<CapsuleCollider>();
    ASSERT_FALSE(capsules.empty());
    // The vectors must match in order as well as content, so the cloth has to gather the capsules
    // the same way as the search above.
    EXPECT_EQ(cloth->CapsuleColliders(), capsules);
}

// ---- ColliderRelay ----

TEST(ColliderRelayTest, ForwardsTriggerAndContactEntryStayAndExitToItsListeners) {
    props_testing::PropWorld w;
    BoxCollider* gate = w.Box("Gate", {0, 2, 0}, {2, 0.5f, 2}, true);
    BoxCollider* floor = w.Box("Floor", {0, -0.5f, 0}, {4, 1, 4});
    auto* gateRelay = w.Add<stumbrix::ColliderRelay>(gate->gameObject());
    auto* floorRelay = w.Add<stumbrix::ColliderRelay>(floor->gameObject());
    std::vector<std::string> heard;
    int triggerStays = 0, contactStays = 0;
    // Entry and exit arrive through one event, told apart by the flag; staying has an event of its
    // own.
    gateRelay->Trigger.Add(
        [&](Collider&, bool entered) { heard.push_back(entered ? "trigger in" : "trigger out"); });
    gateRelay->TriggerStay.Add([&](Collider&) { ++triggerStays; });
    floorRelay->Collision.Add([&](const Collision& c, bool entered) {
        heard.push_back(entered ? "contact in" : "contact out");
    });
    floorRelay->CollisionStay.Add([&](const Collision&) { ++contactStays; });
    // A listener that was removed hears nothing.
    int removed = 0;
    auto id = floorRelay->Collision.Add([&](const Collision&, bool) { ++removed; });
    // Add returns an id, and that id is what takes the listener off again.
    floorRelay->Collision.Remove(id);

    Rigidbody* ball = w.Ball({0, 4, 0}, 0.2f, layers::kDefault);
    w.RunFor(2);
    // z = 8 is clear of both the gate and the floor. With no gravity and no speed the ball stays
    // there, so the only event left to come is the end of the floor contact.
    ball->transform().SetPosition({0, 8, 8});  // lifted clear of the floor
    ball->SetUseGravity(false);
    ball->SetVelocity({});
    w.RunFor(0.2f);
    // The whole sequence is compared, so a bounce or a repeated entry would fail too. The ball
    // leaves the gate at about y = 1.5, well before it lands.
    EXPECT_EQ(heard,
              (std::vector<std::string>{"trigger in", "trigger out", "contact in", "contact out"}));
    EXPECT_GT(triggerStays, 0);
    // The ball lands after about 0.9 s and then rests for over a second, which gives far more than
    // ten steps of contact.
    EXPECT_GT(contactStays, 10);
    EXPECT_EQ(removed, 0);
}
