/*
 * Checks how components in a scene get their dependency container: from a context object in the
 * scene, from a container that instantiates a template, or from a container that loads a scene
 * file. WiredView records the container injected into it and what it could resolve there, and
 * LevelThing counts how many were made. Scene data names components and installers as strings, so
 * the fixture registers both before a test loads anything. Its world is new for each test, while
 * the registries are shared.
 */
#include "platform/di/scene_context.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/world.h"
#include "store/temp_folder.h"

using namespace platform;
using platform::di::Container;

namespace {

struct GameService {
    int value = 1;
};

// Wired from whichever container answers for its scene.
class WiredView : public Component {
public:
    // Asks with TryResolve, so a container without these bindings leaves the service null and the
    // id empty. That lets the same view serve in tests that bind neither.
    void Inject(Container& c) override {
        container = &c;
        service = c.TryResolve<GameService>();
        if (auto* id = c.TryResolve<std::string>("Id")) levelId = *id;
    }
    // Stays false if Awake comes before Inject, which makes the order visible to the tests after
    // loading.
    void Awake() override { injectedBeforeAwake = container != nullptr; }
    Container* container = nullptr;
    GameService* service = nullptr;
    std::string levelId;
    bool injectedBeforeAwake = false;
};

// Made eagerly by the scene's installer.
class LevelThing : public Component {
public:
    // Static and so shared by all worlds in the process; SetUp sets it back to 0 for each test.
    static inline int made = 0;
    void Awake() override { ++made; }
};

struct TestLevelInstaller {
    int eagerCount = 0;
    // NonLazy creates the objects without anyone asking for them. Each gets its own id, so a count
    // of 2 binds the type twice, under "0" and "1".
    void InstallBindings(Container& c) {
        for (int i = 0; i < eagerCount; ++i)
            c.Bind<LevelThing>().WithId(std::to_string(i)).AsCached().NonLazy();
    }
};

class SceneContextTest : public ::testing::Test {
protected:
    void SetUp() override {
        ComponentRegistry::Instance().Register<WiredView>("WiredView");
        di::InstallerRegistry::Instance().Register<TestLevelInstaller>(
            "TestLevelInstaller", [](TestLevelInstaller& i, const FieldReader& f) {
                // Filled from the installer's entry in the scene; without the key the count is 0
                // and nothing is bound.
                i.eagerCount = f.Int("eagerCount", 0);
            });
        di::InstallSceneWiring(world);
        LevelThing::made = 0;
    }
    World world;
};

TEST_F(SceneContextTest, SceneWithAContextIsInstalledInjectedAndStartedBeforeItWakes) {
    nlohmann::json doc = {
        {"objects",
         {{{"name", "Context"},
           {"components",
            {{{"type", "SceneContext"},
              {"installers", {{{"type", "TestLevelInstaller"}, {"eagerCount", 2}}}}}}}},
          {{"name", "View"}, {"components", {{{"type", "WiredView"}}}}}}}};
    // Loads within the call, so the checks below need no tick: installing, injecting and waking
    // are over when it returns.
    Scene* scene = world.scenes().LoadSceneFromJson(doc, "Level");
    Container* container = di::ContainerOfScene(scene);
    ASSERT_NE(container, nullptr);
    // One for each unit of eagerCount, though nothing in the scene asks for a LevelThing.
    EXPECT_EQ(LevelThing::made, 2);
    auto views = world.FindObjectsOfType<WiredView>();
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0]->container, container);
    EXPECT_TRUE(views[0]->injectedBeforeAwake);
}

TEST_F(SceneContextTest, UnknownInstallerIsLoggedAndTheSceneStillWired) {
    // Keeps the expected error off the console; the capture still receives it.
    Log::SetStderrEnabled(false);
    LogCapture log;
    nlohmann::json doc = {
        {"objects",
         {{{"name", "Context"},
           {"components", {{{"type", "SceneContext"}, {"installers", {"NoSuchInstaller"}}}}}},
          {{"name", "View"}, {"components", {{{"type", "WiredView"}}}}}}}};
    world.scenes().LoadSceneFromJson(doc, "Broken");
    Log::SetStderrEnabled(true);
    EXPECT_TRUE(log.Contains("NoSuchInstaller", LogLevel::Error));
    // A failing installer costs only its own bindings: the scene keeps its container and the view
    // is still injected.
    EXPECT_NE(world.FindObjectOfType<WiredView>()->container, nullptr);
}

TEST_F(SceneContextTest, TemplateInstantiatedThroughAContainerIsInjectedFromIt) {
    world.scenes().RegisterTemplate(
        "view", {{"name", "View"},
                 {"components", {{{"type", "WiredView"}}}},
                 {"children", {{{"name", "Inner"}, {"components", {{{"type", "WiredView"}}}}}}}});
    Container c(world);
    c.Bind<GameService>().AsSingle();
    GameObject* root = c.Instantiate("view");
    // Covers the root and its nested child, so injection must reach the whole tree and not just
    // the top object.
    for (auto* v : root->GetComponentsInChildren<WiredView>()) {
        EXPECT_EQ(v->container, &c);
        EXPECT_EQ(v->service, &c.Resolve<GameService>());
        EXPECT_TRUE(v->injectedBeforeAwake);
    }
    // Without this count the loop above would also pass on an empty list.
    EXPECT_EQ(root->GetComponentsInChildren<WiredView>().size(), 2u);
}

TEST_F(SceneContextTest, SceneLoadedThroughAContainerGetsAChildWithItsExtraBindings) {
    TempFolder temp("stx-services-scene");
    const auto& dir = temp.Path();
    auto path = (dir / "level.json").string();
    {
        nlohmann::json doc = {
            {"name", "Level 1"},
            {"objects", {{{"name", "View"}, {"components", {{{"type", "WiredView"}}}}}}}};
        std::ofstream(path) << doc.dump();
    }
    Container game(world);
    game.Bind<GameService>().AsSingle();
    // The callback adds bindings to the child container made for the scene. They must be in place
    // before injection, or the view would find no id.
    auto op = game.LoadSceneAsync(path, [](Container& level) {
        level.Bind<std::string>().WithId("Id").FromValue(std::string("Level 1 12.5"));
    });
    // Loading takes some frames; the limit of ten turns a load that never ends into a failure
    // instead of a hang.
    for (int i = 0; i < 10 && !op->IsDone(); ++i) world.Tick(1.0f / 60);
    ASSERT_TRUE(op->IsDone());
    ASSERT_FALSE(op->Failed()) << op->Error();
    auto* view = world.FindObjectOfType<WiredView>();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->container, nullptr);
    EXPECT_EQ(view->container->Parent(), &game);
    EXPECT_EQ(view->levelId, "Level 1 12.5");
    // Bound in the parent only, so the child passes the request up and gets the same object, not a
    // second one.
    EXPECT_EQ(view->service, &game.Resolve<GameService>());

    // Unloading the scene ends its container.
    Scene* scene = op->GetScene();
    auto unload = world.scenes().UnloadSceneAsync(scene);
    for (int i = 0; i < 10 && !unload->IsDone(); ++i) world.Tick(1.0f / 60);
    world.Tick(1.0f / 60);
    EXPECT_EQ(di::ContainerOfScene(scene), nullptr);
}

}  // namespace
