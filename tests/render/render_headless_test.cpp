// Headless runs: the same world with the null renderer, fixed frame times, and no SDL video.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <chrono>

#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/render/demo_scene.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_backend.h"
#include "platform/window/app_host.h"

namespace {

using namespace platform;

// Adds one to the test's own counter through a raw pointer, which has to be set before the world
// quits because the callback dereferences it unchecked.
struct QuitCounter : Component {
    int* quits = nullptr;
    void OnApplicationQuit() override { ++*quits; }
};

TEST(HeadlessHost, RunsTheWorldAtFixedStepsWithoutVideoOrWaiting) {
    World world;
    HostOptions options;
    options.headless = true;
    options.frames = 600;  // ten seconds of game time
    AppHost host(world, options);
    ASSERT_TRUE(host.Open());
    BuildDemoScene(world);
    int hooks = 0;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(host.Run([&] { ++hooks; }), 0);
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    EXPECT_EQ(hooks, 600);
    EXPECT_EQ(world.time().frameCount, 600);
    // 600 frames of 1/60 s add up to 10 s; the tolerance absorbs the rounding of the summed steps.
    EXPECT_NEAR(world.time().unscaledTime, 10.0, 1e-3);
    // Keeping real time would take about ten seconds, so a limit of eight tells a free-running
    // loop from a paced one.
    EXPECT_LT(wall, 8.0) << "headless frames must not wait on the wall clock";
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

TEST(HeadlessHost, NullRendererSeesTheSceneAndTheUiOnlyWhenAskedToDraw) {
    // Each pass builds its own world and host, so nothing counted in one can show up in the other.
    for (bool draw : {false, true}) {
        World world;
        HostOptions options;
        options.headless = true;
        options.frames = 2;
        options.drawHeadless = draw;
        AppHost host(world, options);
        ASSERT_TRUE(host.Open());
        EXPECT_TRUE(host.renderer().IsNull());
        BuildDemoScene(world);
        host.Step();
        host.Step();
        const RenderStats& s = host.renderer().Stats();
        if (!draw) {
            // A headless frame shows nothing, so it gathers nothing either.
            EXPECT_EQ(s.meshInstances + s.sprites + s.particles + s.uiQuads, 0);
            continue;
        }
        EXPECT_GT(s.meshInstances, 50);
        EXPECT_GT(s.sprites, 0);
        EXPECT_GT(s.particles, 0);
        EXPECT_GT(s.uiQuads, 0);
        // The options leave width and height alone, so this is the default size reaching the input
        // system without a window.
        EXPECT_EQ(world.GetSystem<Input>().ScreenSize(), (Vec2{540, 960}));
    }
}

TEST(HeadlessHost, QuitEndsTheLoopAndRunsQuitCallbacks) {
    World world;
    int quits = 0;
    world.CreateObject("q")->AddComponent<QuitCounter>()->quits = &quits;
    HostOptions options;
    options.headless = true;  // frames 0: until the world quits
    int frames = 0;
    EXPECT_EQ(RunHost(world, options,
                      [&] {
                          // Quit comes from inside the seventh hook call; the count staying at 7
                          // below shows that no further frame calls the hook.
                          if (++frames == 7) world.Quit();
                      }),
              0);
    EXPECT_EQ(frames, 7);
    EXPECT_EQ(quits, 1);
}

TEST(HeadlessHost, ParticlesSimulateAsGameState) {
    World world;
    HostOptions options;
    options.headless = true;
    AppHost host(world, options);
    ASSERT_TRUE(host.Open());
    auto* go = world.CreateObject("Burst");
    auto* ps = go->AddComponent<ParticleSystem>();
    // Without this the first step could start the burst, and the idle check before Play would
    // fail.
    ps->playOnAwake = false;
    ps->bursts = {{0, 50}};
    // Both ends are equal, so the 50 particles share one lifetime and expire together.
    ps->startLifetime = {1.0f, 1.0f};
    ps->duration = 0.5f;
    host.Step();
    EXPECT_FALSE(ps->isPlaying());
    ps->Play();
    host.Step();
    EXPECT_EQ(ps->particleCount(), 50);
    EXPECT_TRUE(ps->isPlaying());
    // 70 steps of 1/60 s are about 1.17 s, past both the 0.5 s duration and the 1 s lifetime.
    for (int i = 0; i < 70; ++i) host.Step();
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

}  // namespace
