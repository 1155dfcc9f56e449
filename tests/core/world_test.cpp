/*
 * Checks the world's frame loop and object model: when component callbacks, systems and routines
 * run within a tick, what creating, disabling, destroying or throwing does to that order, and how
 * lookups, transforms, scene loading and logging answer. The tests build their own World where
 * they need one and tick it by hand, so frame times are exact. Order is checked through text
 * events that components and local systems push to the list behind g_events. The WorldTest fixture
 * must have set that pointer before such a callback runs, and tests clear the list between steps
 * to look at one step alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/world.h"

using namespace platform;

namespace {

// Components and systems are made by the world without arguments, so they reach the test's list
// through this pointer. It is null outside a WorldTest, where a Recorder must not be used.
std::vector<std::string>* g_events = nullptr;

// Logs its callbacks as "tag:callback". The tag is read at the time of the call, so events from
// before a test renames the component carry the default "r".
class Recorder : public Component {
public:
    std::string tag = "r";
    void Awake() override { g_events->push_back(tag + ":awake"); }
    void OnEnable() override { g_events->push_back(tag + ":enable"); }
    void Start() override { g_events->push_back(tag + ":start"); }
    void Update() override { g_events->push_back(tag + ":update"); }
    void LateUpdate() override { g_events->push_back(tag + ":late"); }
    void FixedUpdate() override { g_events->push_back(tag + ":fixed"); }
    void OnDisable() override { g_events->push_back(tag + ":disable"); }
    void OnDestroy() override { g_events->push_back(tag + ":destroy"); }
};

// Overrides Update alone, which makes its count the number of update passes that reached it.
class Counter : public Component {
public:
    int updates = 0;
    void Update() override { ++updates; }
};

// The worlds are locals of the test bodies and are gone before TearDown runs, so callbacks fired
// while a world is destroyed still find the list.
class WorldTest : public ::testing::Test {
protected:
    void SetUp() override { g_events = &events; }
    void TearDown() override { g_events = nullptr; }
    std::vector<std::string> events;
};

TEST_F(WorldTest, CallbackOrderAcrossFramesAndDeferredDestroy) {
    World world;
    GameObject* go = world.CreateObject("A");
    go->AddComponent<Recorder>();
    // On an active object AddComponent runs Awake and OnEnable before it returns; Start waits for
    // the next tick.
    EXPECT_EQ(events, (std::vector<std::string>{"r:awake", "r:enable"}));
    events.clear();
    world.Tick(1.0f / 60);
    EXPECT_EQ(events, (std::vector<std::string>{"r:start", "r:fixed", "r:update", "r:late"}));
    events.clear();
    // OnDisable and OnDestroy run inside this call, but the object is freed only by the next tick.
    // Until then the pointer may still be read; after that tick it dangles.
    world.Destroy(go);
    EXPECT_TRUE(go->IsDestroyed());
    EXPECT_EQ(events, (std::vector<std::string>{"r:disable", "r:destroy"}));
    EXPECT_EQ(world.Objects().size(), 1u);  // memory lives until the end of the frame
    world.Tick(1.0f / 60);
    EXPECT_TRUE(world.Objects().empty());
}

// Activity is inherited: the child is active itself but its parent is not, so the component gets
// no callback at all. Activating the parent runs the delayed Awake and OnEnable at once, without a
// tick, and hiding it again disables without destroying.
TEST_F(WorldTest, InactiveParentHoldsBackAwakeUntilActivated) {
    World world;
    GameObject* parent = world.CreateObject("P");
    parent->SetActive(false);
    GameObject* child = world.CreateObject("C", &parent->transform());
    child->AddComponent<Recorder>();
    EXPECT_FALSE(child->ActiveInHierarchy());
    EXPECT_TRUE(events.empty());
    parent->SetActive(true);
    EXPECT_EQ(events, (std::vector<std::string>{"r:awake", "r:enable"}));
    events.clear();
    parent->SetActive(false);
    EXPECT_EQ(events, (std::vector<std::string>{"r:disable"}));
}

TEST_F(WorldTest, DeferredAwakeLetsFieldsBeSetFirst) {
    World world;
    Recorder* r = nullptr;
    {
        // The inner braces matter: Awake runs when the scope object is destroyed, after the tag
        // has been set. Without the scope the first event would be "r:awake".
        World::DeferAwakeScope defer(world);
        r = world.CreateObject("A")->AddComponent<Recorder>();
        r->tag = "filled";
        EXPECT_TRUE(events.empty());
    }
    EXPECT_EQ(events.front(), "filled:awake");
}

// The first and third ticks count and the second falls in the disabled stretch, which gives 2.
TEST_F(WorldTest, OnlyOverriddenCallbacksAreVisitedAndDisabledSkipped) {
    World world;
    auto* c = world.CreateObject("A")->AddComponent<Counter>();
    world.Tick(0.016f);
    c->SetEnabled(false);
    world.Tick(0.016f);
    c->SetEnabled(true);
    world.Tick(0.016f);
    EXPECT_EQ(c->updates, 2);
}

// Start comes once, before a component's first Update, however long it waited disabled, and
// in the pass that enabled it: a Start that adds a component, or a fixed step that enables one.
TEST_F(WorldTest, StartWaitsForAnEnableAndComesBeforeTheFirstUpdate) {
    class Spawner : public Component {
    public:
        void Start() override {
            g_events->push_back("spawner:start");
            // AddComponent runs Awake and OnEnable before the tag is assigned, so those two events
            // still read "r" and only Start shows "spawned".
            gameObject().AddComponent<Recorder>()->tag = "spawned";
        }
    };
    class Enabler : public Component {
    public:
        Component* target = nullptr;
        void FixedUpdate() override {
            // The check on Enabled keeps later fixed steps from enabling the target again.
            if (target && !target->Enabled()) target->SetEnabled(true);
        }
    };
    World world;
    auto* late = world.CreateObject("A")->AddComponent<Recorder>();
    late->tag = "late";
    // Awake and OnEnable have already run in AddComponent, so only Start is still owed when the
    // component is disabled.
    late->SetEnabled(false);
    for (int i = 0; i < 3; ++i) world.Tick(1.0f / 60);
    auto has = [&](const std::string& e) {
        return std::find(events.begin(), events.end(), e) != events.end();
    };
    EXPECT_FALSE(has("late:start"));
    events.clear();
    late->SetEnabled(true);
    world.Tick(1.0f / 60);
    EXPECT_EQ(events, (std::vector<std::string>{"late:enable", "late:start", "late:fixed",
                                                "late:update", "late:late"}));

    events.clear();
    world.CreateObject("S")->AddComponent<Spawner>();
    world.Tick(1.0f / 60);
    // Guards the range below: begin() + 4 is undefined on a shorter list.
    ASSERT_GE(events.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(events.begin(), events.begin() + 4),
              (std::vector<std::string>{"spawner:start", "r:awake", "r:enable", "spawned:start"}));

    events.clear();
    auto* woken = world.CreateObject("W")->AddComponent<Recorder>();
    woken->tag = "woken";
    woken->SetEnabled(false);
    // Lets a whole tick pass while the component is disabled, so its Start is already overdue when
    // the Enabler wakes it in the middle of the next tick.
    world.Tick(1.0f / 60);
    world.CreateObject("E")->AddComponent<Enabler>()->target = woken;
    events.clear();
    world.Tick(1.0f / 60);
    // Gives the event's position as an iterator, so an earlier event compares as less.
    auto at = [&](const std::string& e) { return std::find(events.begin(), events.end(), e); };
    ASSERT_TRUE(has("woken:start"));
    EXPECT_LT(at("woken:enable"), at("woken:start"));
    EXPECT_LT(at("woken:start"), at("woken:update"));
    // That component started several ticks ago and the list was cleared since; a count above zero
    // would mean Start ran twice.
    EXPECT_EQ(std::count(events.begin(), events.end(), "late:start"), 0);
}

// A system made while the systems update (asked for the first time) joins from the next pass,
// in its order; the pass that made it goes on over the list it began with.
TEST_F(WorldTest, ASystemAddedDuringAPassJoinsFromTheNextPassInOrder) {
    struct Late : System {
        int Order() const override { return 10; }
        void Update(World&) override { g_events->push_back("late"); }
    };
    struct Early : System {
        int Order() const override { return -10; }
        void Update(World&) override { g_events->push_back("early"); }
    };
    // Keeps the default order, which sorts between -10 and 10. GetSystem creates a system on the
    // first request and returns the same one afterwards, so asking again in the second tick adds
    // no further systems.
    struct Maker : System {
        void Update(World& w) override {
            g_events->push_back("maker");
            w.GetSystem<Late>();
            w.GetSystem<Early>();
        }
    };
    World world;
    world.GetSystem<Maker>();
    world.Tick(1.0f / 60);
    // The pass began with Maker alone, so neither new system runs yet, not even Late, whose order
    // places it after Maker.
    EXPECT_EQ(events, (std::vector<std::string>{"maker"}));
    events.clear();
    world.Tick(1.0f / 60);
    EXPECT_EQ(events, (std::vector<std::string>{"early", "maker", "late"}));
}

// Objects destroyed in any order leave at the frame's end in the order they were made (the
// systems hear of them so), out of their parents' children; the rest keep their order.
TEST_F(WorldTest, DestroyedObjectsLeaveInCreationOrderAndTheRestKeepTheirs) {
    // The hook receives the object while it is still intact, so its name can be read.
    struct Removals : System {
        void OnObjectRemoved(GameObject& go) override { g_events->push_back(go.Name()); }
    };
    World world;
    world.GetSystem<Removals>();
    auto* a = world.CreateObject("A");
    world.CreateObject("B", &a->transform());
    auto* c = world.CreateObject("C");
    auto* d = world.CreateObject("D", &c->transform());
    world.CreateObject("E");
    auto names = [&] {
        std::vector<std::string> out;
        for (const auto& go : world.Objects()) out.push_back(go->Name());
        return out;
    };
    // The child D goes first and A second, yet the removals are reported as A, B, D, which is the
    // order of creation.
    world.Destroy(d);
    world.Destroy(a);  // and B with it
    world.Tick(1.0f / 60);
    EXPECT_EQ(events, (std::vector<std::string>{"A", "B", "D"}));
    EXPECT_EQ(names(), (std::vector<std::string>{"C", "E"}));
    // The surviving parent must not keep a pointer to the freed D.
    EXPECT_EQ(c->transform().ChildCount(), 0);
    events.clear();
    world.CreateObject("F");
    // F was created after C, so taking C out of the front must leave E before F.
    world.Destroy(c);
    world.Tick(1.0f / 60);
    EXPECT_EQ(events, (std::vector<std::string>{"C"}));
    EXPECT_EQ(names(), (std::vector<std::string>{"E", "F"}));
}

// Each pass calls the systems whose type has that hook, in the systems' order, including hooks
// inherited from a base system and those of a system set as a type derived from the one asked
// for.
TEST_F(WorldTest, EachPassCallsTheSystemsWithItsHookInOrder) {
    struct Base : System {
        int Order() const override { return 5; }
        void EarlyUpdate(World&) override { g_events->push_back("base:early"); }
    };
    struct Inherits : Base {
        int Order() const override { return -5; }
        void FixedStep(World&, float) override { g_events->push_back("inherits:fixed"); }
    };
    struct Plain : System {
        void Update(World&) override { g_events->push_back("plain:update"); }
    };
    struct Mock : Plain {
        int Order() const override { return 1; }
        void LateUpdate(World&) override { g_events->push_back("mock:late"); }
    };
    World world;
    // With the fixed step as long as the tick, one tick makes exactly one fixed step and each
    // event has a predictable count.
    world.time().fixedDeltaTime = 1.0f / 60;
    world.GetSystem<Base>();
    world.GetSystem<Inherits>();
    // Stored under Plain but built as Mock, so the passes must look at the real type: it runs the
    // Update inherited from Plain and its own LateUpdate, which Plain does not override.
    world.SetSystem<Plain>(std::make_unique<Mock>());
    world.Tick(1.0f / 60);
    // Inherits (order -5) runs Base's EarlyUpdate before Base itself does.
    EXPECT_EQ(events, (std::vector<std::string>{"base:early", "base:early", "inherits:fixed",
                                                "plain:update", "mock:late"}));
}

// A tick of 0.1 s holds five steps of 0.02 s. The second tick checks only an upper bound, so the
// test does not depend on the configured limits.
TEST_F(WorldTest, FixedStepsCatchUpButAreBounded) {
    World world;
    world.CreateObject("A")->AddComponent<Recorder>();
    world.time().fixedDeltaTime = 0.02f;
    world.Tick(0.1f);  // five steps
    EXPECT_EQ(std::count(events.begin(), events.end(), "r:fixed"), 5);
    events.clear();
    world.Tick(10.0f);  // clamped to maximumDeltaTime, then bounded by maxFixedStepsPerFrame
    EXPECT_LE(std::count(events.begin(), events.end(), "r:fixed"),
              world.time().maxFixedStepsPerFrame);
}

TEST_F(WorldTest, RoutinesWaitAndStopWithTheirOwner) {
    World world;
    auto* c = world.CreateObject("A")->AddComponent<Counter>();
    int fired = 0;
    c->StartRoutine(routines::WaitFrames(3, [&] { ++fired; }));
    c->StartRoutine(routines::WaitSeconds(0.05f, false, [&] { fired += 10; }));
    for (int i = 0; i < 2; ++i) world.Tick(0.01f);
    EXPECT_EQ(fired, 0);
    world.Tick(0.01f);
    EXPECT_EQ(fired, 1);
    c->StartRoutine(routines::WaitFrames(1, [&] { fired += 100; }));
    c->SetEnabled(false);  // stops every routine of the component
    for (int i = 0; i < 10; ++i) world.Tick(0.01f);
    EXPECT_EQ(fired, 1);
}

// Throws from the one callback it is told to; everything else it only counts.
class Faulty : public Component {
public:
    std::string failIn;
    int updates = 0;
    // The comparison is by text, so a name that matches no callback, such as "a routine", makes
    // none of them throw.
    void Fail(const char* callback) {
        if (failIn == callback) throw std::runtime_error("Cannot subscribe to signal Nope");
    }
    void Awake() override { Fail("Awake"); }
    void OnEnable() override { Fail("OnEnable"); }
    void Start() override { Fail("Start"); }
    void Update() override {
        // Counted before the throw, so an Update that fails still shows as one update.
        ++updates;
        Fail("Update");
    }
    void LateUpdate() override { Fail("LateUpdate"); }
    void FixedUpdate() override { Fail("FixedUpdate"); }
    void OnDisable() override { Fail("OnDisable"); }
    void OnDestroy() override { Fail("OnDestroy"); }
    void OnApplicationQuit() override { Fail("OnApplicationQuit"); }
};

// A component that throws in any callback is logged with its object, scene and type, and is
// disabled; the frame loop and every other component carry on.
TEST_F(WorldTest, AComponentThatThrowsIsLoggedAndDisabledAndTheLoopGoesOn) {
    // Each name gets its own world and log capture, so the error count and the scene's count of
    // failed components start from zero.
    for (std::string callback :
         {"Awake", "OnEnable", "Start", "Update", "LateUpdate", "FixedUpdate", "a routine",
          "OnDisable", "OnDestroy", "OnApplicationQuit"}) {
        SCOPED_TRACE(callback);
        LogCapture log;
        // Keeps the expected error out of the test output. It is turned on again before the first
        // check, so a failed ASSERT cannot leave it off for later tests.
        Log::SetStderrEnabled(false);
        World world;
        Scene* scene = world.scenes().CreateScene("Level");
        world.scenes().SetActiveScene(scene);
        GameObject* parent = world.CreateObject("Level");
        GameObject* go = world.CreateObject("Broken", &parent->transform());
        auto* healthy = world.CreateObject("Healthy")->AddComponent<Counter>();
        Faulty* faulty = nullptr;
        {
            // Awake and OnEnable have to wait until failIn is set, or those two cases would never
            // throw.
            World::DeferAwakeScope defer(world);
            faulty = go->AddComponent<Faulty>();
            faulty->failIn = callback;
        }
        // The lambda needs its bool return type spelled out, since a body that only throws would
        // be deduced as void. Its message is the beginning of the one Fail throws, so a single
        // expected text fits all the cases.
        if (callback == "a routine")
            faulty->StartRoutine([]() -> bool { throw std::runtime_error("Cannot subscribe"); });
        for (int i = 0; i < 3; ++i) world.Tick(1.0f / 60);
        // These three callbacks do not occur in ordinary ticks and have to be provoked by hand.
        if (callback == "OnDisable") faulty->SetEnabled(false);
        if (callback == "OnDestroy") world.Destroy(go);
        if (callback == "OnApplicationQuit") world.Quit();
        world.Tick(1.0f / 60);
        Log::SetStderrEnabled(true);

        // Three ticks in the loop and one after it; the last still updates components when Quit
        // was called before it.
        EXPECT_EQ(healthy->updates, 4) << "the loop stopped for a broken component";
        ASSERT_EQ(log.Count(LogLevel::Error), 1);
        const std::string line = log.Lines().back().text;
        // The object is named by its path from the root. Its parent has the same name as the
        // scene, so "Level" appears twice in the line.
        EXPECT_NE(line.find("[Faulty] " + callback +
                            " of Faulty on \"Level/Broken\" in scene "
                            "\"Level\" failed: Cannot subscribe"),
                  std::string::npos)
            << line;
        EXPECT_EQ(scene->FailedComponents(), 1);
        // In the OnDestroy case the last tick has freed the object and its component, so the
        // pointer must not be touched.
        if (callback != "OnDestroy") {
            EXPECT_FALSE(faulty->Enabled());
        }
        // Disabled before its first frame, or right at the one that failed.
        if (callback == "Update") {
            EXPECT_EQ(faulty->updates, 1);
        }
        if (callback == "Awake" || callback == "OnEnable" || callback == "Start") {
            EXPECT_EQ(faulty->updates, 0);
        }
    }
}

// Has no tie to Component, so reaching it from a component takes a cross cast, which needs a
// polymorphic type. Reading the mark shows that the pointer leads to a real Tag.
struct Tag {
    virtual ~Tag() = default;
    int mark = 7;
};
// A second base puts the Tag at an offset inside the component, as UI handler interfaces are.
class Tagged : public Counter, public Tag {};
// Neither a Counter nor a Tag, so both lookups have to pass over it on object A.
class Plain : public Component {};

TEST(ComponentLookupTest, CastsAndPerTypeListsAnswerAsASearchOfTheWorldWould) {
    World world;
    GameObject* a = world.CreateObject("A");
    GameObject* b = world.CreateObject("B");
    GameObject* c = world.CreateObject("C");
    auto* taggedB = b->AddComponent<Tagged>();
    a->AddComponent<Plain>();
    EXPECT_EQ(world.FindObjectsOfType<Counter>(), (std::vector<Counter*>{taggedB}));
    // Added later, but on an earlier object: found first, as the world's order has it.
    auto* counterA = a->AddComponent<Counter>();
    auto* taggedC = c->AddComponent<Tagged>();
    // Results follow the creation order of the objects, not the order in which the components were
    // added, and a Tagged counts as a Counter because it derives from it.
    EXPECT_EQ(world.FindObjectsOfType<Counter>(),
              (std::vector<Counter*>{counterA, taggedB, taggedC}));
    // Cross casts land on the right sub-object every time, cached or not.
    for (int i = 0; i < 2; ++i) {
        Tag* tag = b->GetComponent<Tag>();
        ASSERT_EQ(tag, static_cast<Tag*>(taggedB));
        EXPECT_EQ(tag->mark, 7);
        EXPECT_EQ(a->GetComponent<Tag>(), nullptr);
        // The object really is a plain Counter, so the cast down to the derived type must give
        // null, also when the answer is asked for again.
        EXPECT_EQ(ComponentCast<Tagged>(static_cast<Component*>(counterA)), nullptr);
    }
    // Gone at once when destroyed or hidden, back when shown.
    world.Destroy(taggedB);
    c->SetActive(false);
    // No tick has run since the destroy and the hide, so the per-type lists must already leave
    // both out.
    EXPECT_EQ(world.FindObjectsOfType<Tag>(), std::vector<Tag*>{});
    EXPECT_EQ(world.FindObjectOfType<Counter>(), counterA);
    // Passing true brings back the component on the hidden C, but not the destroyed one on B.
    EXPECT_EQ(world.FindObjectsOfType<Counter>(true), (std::vector<Counter*>{counterA, taggedC}));
    world.Tick(0.016f);
    c->SetActive(true);
    EXPECT_EQ(world.FindObjectsOfType<Tag>(), std::vector<Tag*>{taggedC});
    world.Destroy(a);
    world.Tick(0.016f);
    // Destroying the whole object must also take its Counter out of the list, even though that
    // component was never destroyed by itself.
    EXPECT_EQ(world.FindObjectsOfType<Counter>(), (std::vector<Counter*>{taggedC}));
}

TEST(TransformTest, EulerConventionAndReparenting) {
    World world;
    // A positive turn about y carries +z towards +x (left-handed, seen from above: clockwise).
    Vec3 f = Quat::Euler(0, 90, 0) * Vec3::Forward();
    EXPECT_NEAR(f.x, 1, 1e-5);
    EXPECT_NEAR(f.z, 0, 1e-5);
    // z applies first, then x, then y.
    Quat q = Quat::Euler(30, 40, 50);
    // The rightmost factor acts first on a vector, so z stands last in the product.
    Quat composed = Quat::Euler(0, 40, 0) * Quat::Euler(30, 0, 0) * Quat::Euler(0, 0, 50);
    EXPECT_NEAR(Quat::Angle(q, composed), 0, 1e-3);
    Vec3 e = q.EulerAngles();
    EXPECT_NEAR(e.x, 30, 1e-3);
    EXPECT_NEAR(e.y, 40, 1e-3);
    EXPECT_NEAR(e.z, 50, 1e-3);

    GameObject* a = world.CreateObject("A");
    GameObject* b = world.CreateObject("B");
    a->transform().SetPosition({1, 2, 3});
    a->transform().SetRotation(Quat::Euler(0, 90, 0));
    b->transform().SetPosition({1, 2, 4});
    // True keeps the world position. B lies one unit along +z from A, and undoing A's turn of 90
    // degrees maps +z to -x, so the local position becomes (-1, 0, 0).
    b->transform().SetParent(&a->transform(), true);
    EXPECT_NEAR(b->transform().Position().z, 4, 1e-5);
    EXPECT_NEAR(b->transform().LocalPosition().x, -1, 1e-5);
    // False keeps the local values instead: without a parent, (-1, 0, 0) is now the world
    // position.
    b->transform().SetParent(nullptr, false);
    EXPECT_NEAR(b->transform().Position().x, -1, 1e-5);
}

TEST(SceneTest, LoadsAsyncAcrossFramesWithReferencesAndReportsBadFiles) {
    struct Link : Component {
        GameObject* target = nullptr;
    };
    // The registry is a singleton shared by all worlds, and the type has to be registered before a
    // scene that names "TestLink" is loaded.
    ComponentRegistry::Instance().Register<Link>("TestLink", [](Link& l, const FieldReader& f) {
        f.ObjectRef("target", [&l](GameObject* go) { l.target = go; });
    });
    World world;
    // The reference is a path from the scene's root, and Root's own component points down to its
    // child, so the target must be resolved to an object of the same scene. The layer is given by
    // name and turned into its number.
    nlohmann::json doc = {{"name", "Test Scene"},
                          {"objects",
                           {{{"name", "Root"},
                             {"layer", "Water"},
                             {"children", {{{"name", "Leaf"}, {"position", {0, 1, 2}}}}},
                             {"components", {{{"type", "TestLink"}, {"target", "Root/Leaf"}}}}}}}};
    Scene* scene = world.scenes().LoadSceneFromJson(doc, "Test Scene");
    ASSERT_EQ(scene->RootObjects().size(), 1u);
    GameObject* root = scene->RootObjects()[0];
    EXPECT_EQ(root->Layer(), layers::kWater);
    ASSERT_NE(root->GetComponent<Link>()->target, nullptr);
    EXPECT_EQ(root->GetComponent<Link>()->target->Name(), "Leaf");

    LogCapture log;
    // Even a load bound to fail only reports in the next tick; the caller learns of it from the
    // operation as well as from the log.
    auto op = world.scenes().LoadSceneAsync("no/such/scene.json");
    EXPECT_FALSE(op->IsDone());
    world.Tick(0.016f);
    ASSERT_TRUE(op->IsDone());
    EXPECT_TRUE(op->Failed());
    EXPECT_NE(op->Error().find("no/such/scene.json"), std::string::npos);
    EXPECT_TRUE(log.Contains("no/such/scene.json", LogLevel::Error));

    // The object X is well formed and only its component type is unknown, so the load throws and X
    // must not remain in the world.
    nlohmann::json broken = {{"objects", {{{"name", "X"}, {"components", {{{"type", "Nope"}}}}}}}};
    EXPECT_THROW(world.scenes().LoadSceneFromJson(broken, "Broken"), std::runtime_error);
    EXPECT_EQ(world.Find("X"), nullptr);  // a broken scene leaves nothing behind
}

// An object passed as sender is logged under the bare name of its type, here without the enclosing
// function or namespace. The captured text has no level in front, unlike a line in the log file.
TEST(LogTest, WritesSenderTypeAndMessage) {
    struct GameController {};
    LogCapture log;
    Log::Warning(GameController{}, "hello");
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text, "[GameController] hello");
}

}  // namespace

// A text sender stands for itself: its characters go between the brackets, not the name of its C++
// type.
TEST(LogTest, TextSendersAreUsedAsTheyStand) {
    LogCapture log;
    Log::Error("SceneLoader", "broken");
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text, "[SceneLoader] broken");
}
