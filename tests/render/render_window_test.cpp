// Draws the demo scene in a real window (a private Xvfb when there is no display) and checks
// the picture: sun on the walkway, the slab's shadow, the Play button and the sky.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

#include "platform/core/quality_settings.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/render/demo_scene.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_backend.h"
#include "platform/render/render_scene.h"
#include "platform/render/shadow_cache.h"
#include "platform/ui/ui_system.h"
#include "platform/window/app_host.h"
#include "xvfb.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace {

using namespace platform;

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    // Screen point (origin bottom-left) to the pixel, averaged over a small square.
    Color At(Vec2 screen, int radius = 2) const {
        int cx = static_cast<int>(screen.x), cy = height - 1 - static_cast<int>(screen.y);
        float r = 0, g = 0, b = 0;
        int n = 0;
        for (int y = cy - radius; y <= cy + radius; ++y)
            for (int x = cx - radius; x <= cx + radius; ++x) {
                if (x < 0 || y < 0 || x >= width || y >= height) continue;
                const uint8_t* p = &rgba[static_cast<size_t>((y * width + x) * 4)];
                r += p[0];
                g += p[1];
                b += p[2];
                ++n;
            }
        return n ? Color{r / n, g / n, b / n, 255} : Color{};
    }
};

float Luma(Color c) {
    return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
}

std::string OutPath(const std::string& name) {
    const char* dir = std::getenv("STX_BUILD_DIR");
    std::filesystem::path base = dir && *dir ? dir : STX_BINARY_DIR;
    return (base / name).string();
}

Image ReadPng(const std::string& path) {
    Image img;
    int n = 0;
    unsigned char* data = stbi_load(path.c_str(), &img.width, &img.height, &n, 4);
    if (!data) return img;
    img.rgba.assign(data, data + static_cast<size_t>(img.width) * img.height * 4);
    stbi_image_free(data);
    return img;
}

class RenderWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!render_test::EnsureDisplay()) GTEST_SKIP() << "no display and no Xvfb binary";
    }
    // The ground and the slab whose shadow the checks read, with nothing else about.
    static DemoSceneOptions SlabOnly() {
        DemoSceneOptions so;
        so.shadowSlab = true;
        so.confetti = false;
        so.props = 0;
        return so;
    }
};

TEST_F(RenderWindowTest, DemoSceneShowsSunShadowUiAndSky) {
    World world;
    HostOptions options;
    options.width = 540;
    options.height = 960;
    options.frames = 3;
    options.screenshotPath = OutPath("render_test_scene.png");
    std::filesystem::remove(options.screenshotPath);
    AppHost host(world, options);
    ASSERT_TRUE(host.Open()) << "the window did not open";
    ASSERT_FALSE(host.renderer().IsNull());

    DemoSceneOptions so;
    so.shadowSlab = true;
    so.confetti = false;
    so.props = 20;
    DemoScene scene = BuildDemoScene(world, so);
    ASSERT_EQ(host.Run(), 0);

    Image img = ReadPng(options.screenshotPath);
    ASSERT_EQ(img.width, 540);
    ASSERT_EQ(img.height, 960);

    Vec3 lit3 = scene.camera->WorldToScreenPoint(scene.litGroundPoint);
    Vec3 shadow3 = scene.camera->WorldToScreenPoint(scene.slabShadowCentre);
    ASSERT_GT(lit3.z, 0);
    ASSERT_GT(shadow3.z, 0);
    Color lit = img.At({lit3.x, lit3.y});
    Color shadow = img.At({shadow3.x, shadow3.y});
    // The walkway in the sun is warm and bright; under the slab it is clearly darker.
    EXPECT_GT(Luma(lit), 150) << lit.r << "," << lit.g << "," << lit.b;
    EXPECT_GT(lit.r, lit.b + 40) << "walkway should read warm";
    EXPECT_LT(Luma(shadow), Luma(lit) - 35)
        << "shadow " << shadow.r << "," << shadow.g << "," << shadow.b;

    // The Play button is green where its label does not cover it.
    auto rect = world.GetSystem<UiSystem>().ScreenRectOf(*scene.playButton);
    ASSERT_TRUE(rect.has_value());
    Color button = img.At({rect->x + rect->width * 0.1f, rect->Center().y});
    EXPECT_GT(button.g, button.r + 50) << button.r << "," << button.g << "," << button.b;
    EXPECT_GT(button.g, button.b + 50);

    // The sky at the top corner is a light blue gradient, never black.
    Color sky = img.At({5, 955});
    EXPECT_GT(sky.b, sky.r + 20);
    EXPECT_GT(Luma(sky), 100);
}

// The quality level buys the shadow: none at Very Low, a filtered one from Low up, read afresh
// every frame. A software rasteriser starts lower, as nothing chose a level before.
TEST_F(RenderWindowTest, QualityLevelsDecideTheShadowAndSoftwareStartsLower) {
    World world;
    HostOptions options;
    options.width = 540;
    options.height = 960;
    AppHost host(world, options);
    ASSERT_TRUE(host.Open());
    auto& quality = world.GetSystem<QualitySettings>();
    if (host.renderer().IsSoftware()) {
        EXPECT_EQ(quality.Level(), kSoftwareQualityLevel);
    }
    DemoScene scene = BuildDemoScene(world, SlabOnly());
    struct Case {
        int level;
        bool shadow;
    } cases[] = {{quality.Level(), true}, {0, false}, {1, true}, {2, true}, {4, true}};
    for (const Case& c : cases) {
        quality.SetQualityLevel(c.level);
        host.Step();
        Image img;
        ASSERT_TRUE(host.renderer().ReadPixels(img.rgba, img.width, img.height));
        Vec3 lit3 = scene.camera->WorldToScreenPoint(scene.litGroundPoint);
        Vec3 shadow3 = scene.camera->WorldToScreenPoint(scene.slabShadowCentre);
        float drop = Luma(img.At({lit3.x, lit3.y})) - Luma(img.At({shadow3.x, shadow3.y}));
        if (c.shadow)
            EXPECT_GT(drop, 35) << "level " << c.level;
        else
            EXPECT_LT(std::abs(drop), 20) << "level " << c.level;
    }
}

// A small window over the slab scene without UI, read back frame by frame.
struct SlabWindow {
    World world;
    AppHost host;
    DemoScene scene;
    Image frame;

    explicit SlabWindow(HostOptions options = Options()) : host(world, std::move(options)) {}

    static HostOptions Options() {
        HostOptions o;
        o.width = 270;
        o.height = 480;
        return o;
    }
    // False when no window opens (the caller's ASSERT reports it).
    bool Open(int props = 0) {
        if (!host.Open()) return false;
        DemoSceneOptions so;
        so.shadowSlab = true;
        so.confetti = false;
        so.props = props;
        so.ui = false;
        scene = BuildDemoScene(world, so);
        return true;
    }
    GlRenderer* Gl() { return dynamic_cast<GlRenderer*>(&host.renderer()); }
    // Steps n frames and reads the last one back.
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) host.Step();
        EXPECT_TRUE(host.renderer().ReadPixels(frame.rgba, frame.width, frame.height));
    }
    Color At(Vec3 worldPoint) const {
        Vec3 p = scene.camera->WorldToScreenPoint(worldPoint);
        return frame.At({p.x, p.y});
    }
    float LumaAt(Vec3 worldPoint) const { return Luma(At(worldPoint)); }
};

// Each pass draws only what its own volume holds: a caster behind the camera still puts its
// shadow on the walkway in view.
TEST_F(RenderWindowTest, ACasterOutOfViewStillShadowsTheView) {
    SlabWindow w;
    ASSERT_TRUE(w.Open());
    DemoScene& scene = w.scene;
    Transform& eye = scene.camera->transform();
    eye.SetPosition(scene.slabShadowCentre + Vec3{0, 1.2f, -0.3f});
    eye.LookAt(scene.slabShadowCentre);
    const Mat4 vp = Mat4::Perspective(scene.camera->fieldOfView, 270.0f / 480.0f,
                                      scene.camera->nearClip, scene.camera->farClip) *
                    scene.camera->ViewMatrix();
    auto slabBounds = scene.slab->GetComponent<MeshRenderer>()->WorldBounds();
    ASSERT_TRUE(slabBounds);
    ASSERT_FALSE(IntersectsClipVolume(vp, *slabBounds)) << "the slab must be out of view";

    w.Step();
    const float shadowed = w.LumaAt(scene.slabShadowCentre);
    scene.slab->SetActive(false);
    w.Step();
    const float open = w.LumaAt(scene.slabShadowCentre);
    EXPECT_LT(shadowed, open - 35) << "shadowed " << shadowed << ", open " << open;
}

// A see-through mesh is drawn over what lies behind it, tinting it.
TEST_F(RenderWindowTest, ASeeThroughMeshTintsWhatIsBehindIt) {
    SlabWindow w;
    ASSERT_TRUE(w.Open());
    const Vec3 slab = w.scene.slab->transform().Position();
    w.scene.slab->GetComponent<MeshRenderer>()->material()->SetColor(Color{0.1f, 0.2f, 1.0f, 0.5f});
    w.Step();
    const Color tinted = w.At(slab);
    w.scene.slab->SetActive(false);
    w.Step();
    const Color behind = w.At(slab);
    EXPECT_GT(tinted.b - tinted.r, behind.b - behind.r + 40)
        << "tinted " << tinted.r << "," << tinted.g << "," << tinted.b << " behind " << behind.r
        << "," << behind.g << "," << behind.b;
}

// Still casters come from the cached map once they have kept still, and the map is kept up by
// parts, never filled again: the picture is the one drawing every caster each frame gives,
// after the camera moved within the map, after it went far enough to shift the map, and after
// a cached caster moved (the map mended under it) and came to rest again (added to the map).
TEST_F(RenderWindowTest, StillCastersFromTheCachedMapDrawTheSamePicture) {
    using Counts = GlRenderer::ShadowCacheCounts;
    struct Case {
        const char* what;
        void (*change)(SlabWindow&);
        int frames;
        int64_t Counts::*grows;  // the work the change needs; null: none
    } cases[] = {
        {"a few metres on",
         [](SlabWindow& w) {
             Transform& eye = w.scene.camera->transform();
             eye.SetPosition(eye.Position() + Vec3{1.3f, 0, 2.7f});
         },
         1, nullptr},
        {"far enough to shift the map",
         [](SlabWindow& w) {
             Transform& eye = w.scene.camera->transform();
             eye.SetPosition(eye.Position() + Vec3{0, 0, 12});
         },
         1, &Counts::shifts},
        {"a caster moved and at rest again",
         [](SlabWindow& w) {
             Transform& slab = w.scene.slab->transform();
             slab.SetPosition(slab.Position() + Vec3{0.8f, 0, 1.5f});
         },
         2 * ShadowCasterCache::kStillFrames + 2, &Counts::additions},
    };
    // One window for every case (each from the same camera, the map filled afresh).
    SlabWindow w;
    ASSERT_TRUE(w.Open(30));
    GlRenderer* gl = w.Gl();
    ASSERT_NE(gl, nullptr);
    Transform& eye = w.scene.camera->transform();
    Transform& slab = w.scene.slab->transform();
    const Vec3 start = eye.Position(), slabStart = slab.Position();
    for (const Case& k : cases) {
        eye.SetPosition(start);
        slab.SetPosition(slabStart);
        gl->SetShadowCasterCache(true);
        w.Step(ShadowCasterCache::kStillFrames + 2);
        const Counts before = gl->CountShadowCacheWork();
        EXPECT_GT(before.fills, 0) << k.what << ": the still casters were never cached";
        k.change(w);
        w.Step(k.frames);
        const Counts after = gl->CountShadowCacheWork();
        EXPECT_EQ(after.fills, before.fills) << k.what << ": the map was filled again";
        if (k.grows) {
            EXPECT_GT(after.*k.grows, before.*k.grows) << k.what;
        }
        const Image withCache = w.frame;
        gl->SetShadowCasterCache(false);
        w.Step();
        const Image& without = w.frame;
        ASSERT_EQ(withCache.rgba.size(), without.rgba.size());
        int differ = 0;
        for (size_t i = 0; i < without.rgba.size(); ++i)
            differ += std::abs(withCache.rgba[i] - without.rgba[i]) > 6;
        EXPECT_LE(differ, 20) << k.what << ": of " << without.rgba.size() << " channels";
    }
    // The slab's shadow is in the pictures compared.
    eye.SetPosition(start);
    slab.SetPosition(slabStart);
    gl->SetShadowCasterCache(true);
    w.Step(ShadowCasterCache::kStillFrames + 2);
    EXPECT_LT(w.LumaAt(w.scene.slabShadowCentre), w.LumaAt(w.scene.litGroundPoint) - 35);
}

// A caster the cached map holds that moves takes its shadow along at once, and one that goes
// takes it away.
void CachedSlabMovesOrGoes(bool hide) {
    SlabWindow w;
    ASSERT_TRUE(w.Open());
    GlRenderer* gl = w.Gl();
    ASSERT_NE(gl, nullptr);
    const Vec3 step{0, 0, 2.0f};
    const Vec3 oldShadow = w.scene.slabShadowCentre, newShadow = oldShadow + step;
    w.Step(ShadowCasterCache::kStillFrames + 2);
    ASSERT_GT(gl->ShadowCacheRedraws(), 0);
    const float oldShadowed = w.LumaAt(oldShadow), newOpen = w.LumaAt(newShadow);

    Transform& slab = w.scene.slab->transform();
    if (hide)
        w.scene.slab->SetActive(false);
    else
        slab.SetPosition(slab.Position() + step);
    w.Step();
    EXPECT_GT(w.LumaAt(oldShadow), oldShadowed + 35) << "the shadow stayed behind";
    if (hide) {
        EXPECT_NEAR(w.LumaAt(newShadow), newOpen, 8);
        return;
    }
    EXPECT_LT(w.LumaAt(newShadow), newOpen - 35) << "the shadow did not come along";
    // Moving on while the rest stays cached: where it was drawn is the still map's again.
    const int64_t redraws = gl->ShadowCacheRedraws();
    for (int i = 0; i < 3; ++i) {
        slab.SetPosition(slab.Position() + Vec3{0, 0.3f, 0});
        w.Step();
    }
    slab.SetPosition(slab.Position() + step);
    w.Step();
    EXPECT_EQ(gl->ShadowCacheRedraws(), redraws) << "the still casters' map was drawn again";
    EXPECT_NEAR(w.LumaAt(newShadow), newOpen, 8) << "the moving caster left its shadow behind";
}

TEST_F(RenderWindowTest, ACachedCasterThatMovesTakesItsShadowAlong) {
    CachedSlabMovesOrGoes(false);
}

TEST_F(RenderWindowTest, ACachedCasterThatGoesTakesItsShadowAway) {
    CachedSlabMovesOrGoes(true);
}

// The frame budget draws the 3D pass at its scale, stretched over the window (the slab's shadow
// where it was), while the window's picture keeps its full size; a screenshot run stays at full
// size whatever is asked, so a frame count gives the same picture.
TEST_F(RenderWindowTest, TheFrameBudgetScalesOnlyTheWorldAndNeverAScreenshot) {
    HostOptions o = SlabWindow::Options();
    o.frameBudget = {false, 0.5f};
    o.screenshotPath = OutPath("frame_budget_unused.png");  // a screenshot run: full size
    SlabWindow w(o);
    ASSERT_TRUE(w.Open());
    GlRenderer* gl = w.Gl();
    ASSERT_NE(gl, nullptr);
    struct Case {
        const char* what;
        std::optional<float> pin;  // none: as the host chose
        int worldWidth, worldHeight;
    } cases[] = {
        {"pinned at half in a screenshot run", std::nullopt, 270, 480},
        {"pinned at half", 0.5f, 135, 240},
        {"off", 1.0f, 270, 480},
    };
    for (const Case& c : cases) {
        if (c.pin) gl->Budget().Pin(*c.pin);
        w.Step(2);
        EXPECT_EQ(gl->WorldWidth(), c.worldWidth) << c.what;
        EXPECT_EQ(gl->WorldHeight(), c.worldHeight) << c.what;
        EXPECT_EQ(w.frame.width, 270) << c.what;
        EXPECT_EQ(w.frame.height, 480) << c.what;
        EXPECT_LT(w.LumaAt(w.scene.slabShadowCentre), w.LumaAt(w.scene.litGroundPoint) - 35)
            << c.what;
    }
}

TEST_F(RenderWindowTest, ClosingTheWorldEndsTheLoopAndQuitRunsOnce) {
    World world;
    HostOptions options;
    options.width = 200;
    options.height = 300;
    int frames = 0;
    AppHost host(world, options);
    ASSERT_TRUE(host.Open());
    EXPECT_EQ(host.Run([&] {
        if (++frames == 5) world.Quit();
    }),
              0);
    EXPECT_EQ(host.FramesRun(), 5);
    EXPECT_TRUE(world.QuitRequested());
}

TEST_F(RenderWindowTest, WindowedFramesArePacedToTheTargetRate) {
    World world;
    world.targetFrameRate = 30;
    HostOptions options;
    options.width = 120;
    options.height = 200;
    options.frames = 10;
    AppHost host(world, options);
    ASSERT_TRUE(host.Open());
    auto start = std::chrono::steady_clock::now();
    host.Run();
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Nine waits of 1/30 s between ten frames.
    EXPECT_GT(seconds, 0.25);
}

// Writes the demo picture used in the documentation to the build folder.
TEST_F(RenderWindowTest, DemoScreenshot) {
    World world;
    HostOptions options;
    options.frames = 40;  // the confetti burst is in the air by then
    options.msaaSamples = 4;
    options.screenshotPath = OutPath("render_demo.png");
    AppHost host(world, options);
    ASSERT_TRUE(host.Open());
    BuildDemoScene(world);
    ASSERT_EQ(host.Run(), 0);
    EXPECT_TRUE(std::filesystem::exists(options.screenshotPath));
}

}  // namespace
