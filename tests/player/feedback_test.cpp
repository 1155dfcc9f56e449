/*
 * Checks how feedback requests become haptics and camera shakes, how shake presets are read from
 * JSON, and how the camera rig follows a target. In the feedback tests a request enters through
 * FeedbackController; haptics come out at a process-wide listener, and shakes at a rig that notes
 * their strength before running them. Time moves only when a test ticks the world, so tweens,
 * loops and following advance by known steps. The preset test needs no world: it writes small
 * files and compares what the installer makes of them with its default settings.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "game/flow/camera_controller.h"
#include "library/feedback/feedback_controller.h"
#include "library/feedback/haptic_loop_controller.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/di/container.h"
#include "platform/haptics/haptics.h"
#include "platform/render/camera.h"
#include "platform/tween/tween_engine.h"
#include "store/temp_folder.h"

using namespace corvane::feedback;
using corvane::camera::CameraShakes;
using platform::haptics::Haptics;

namespace {

struct Invoker : IFeedbackObject {};
// Has a virtual function, so a dynamic_cast from it is legal, yet it has no relation to
// IFeedbackObject. The plain int in the same test covers a type that cannot be cast that way at
// all.
struct Stranger {
    virtual ~Stranger() = default;
};

// Declaring one Shake here would hide the base class's other overloads, such as the one taking a
// preset, so the using line brings them back.
class CountingRig : public stumbrix::CameraController {
public:
    using AbstractCameraController::Shake;
    // The strength is noted and the call passed on, so the real tween still runs and the tests can
    // watch it.
    platform::TweenPtr Shake(const corvane::camera::ShakeModel& m, bool scaled) override {
        shakes.push_back(m.Strength);
        return AbstractCameraController::Shake(m, scaled);
    }
    std::vector<float> shakes;
};

class FeedbackTest : public ::testing::Test {
protected:
    // The order matters. The rig is made by AddComponent, not by the container, so it has to be
    // injected by hand, and only after the installer has bound the camera settings. The controller
    // is resolved last, when the rig it shakes is already bound.
    FeedbackTest() : container(world) {
        Haptics::SetListener([this](HapticTypes t) { haptics.push_back(t); });
        auto* rigObject = world.CreateObject("Rig");
        auto* camObject = world.CreateObject("Camera", &rigObject->transform());
        camObject->AddComponent<platform::Camera>();
        rig = rigObject->AddComponent<CountingRig>();
        container.Bind<corvane::camera::AbstractCameraController>().FromInstance(*rig);
        corvane::camera::CameraInstaller{}.InstallBindings(container);
        container.Inject(*rig);
        container.Bind<FeedbackController>().FromNewComponentOnNewObject().AsSingle();
        feedback = &container.Resolve<FeedbackController>();
    }
    // The listener is static and holds this fixture's address, so it must be cleared before the
    // fixture goes away.
    ~FeedbackTest() override { Haptics::SetListener(nullptr); }
    platform::World world;
    // Built from world, so it has to stay declared after it: members are constructed in the order
    // of declaration.
    platform::di::Container container;
    CountingRig* rig = nullptr;
    FeedbackController* feedback = nullptr;
    std::vector<HapticTypes> haptics;
    Invoker invoker;
};

TEST_F(FeedbackTest, HapticsOffStillShakesTheCamera) {
    feedback->SetIsHapticEnabled(false);
    feedback->Feedback(invoker, HapticTypes::HeavyImpact, CameraShakes::Light, true, -1);
    EXPECT_TRUE(haptics.empty());
    // 0.2 is the strength of the default Light preset. It is recorded unchanged on its way to the
    // rig, so exact comparison works.
    EXPECT_EQ(rig->shakes, std::vector<float>{0.2f});
    feedback->Feedback(invoker, HapticTypes::LightImpact, -1);
    EXPECT_TRUE(haptics.empty());
}

// Tries both overloads, with and without a shake: an unsuitable invoker must stop the shake as
// well as the haptic.
TEST_F(FeedbackTest, AnInvokerThatIsNoFeedbackObjectGetsNothing) {
    Stranger stranger;
    feedback->Feedback(stranger, HapticTypes::HeavyImpact, CameraShakes::Medium, true, -1);
    int plain = 3;
    feedback->Feedback(plain, HapticTypes::LightImpact, -1);
    EXPECT_TRUE(haptics.empty());
    EXPECT_TRUE(rig->shakes.empty());
}

TEST_F(FeedbackTest, EachRequestIsLoggedAndAFilterCanVetoById) {
    platform::LogCapture log;
    feedback->Feedback(invoker, HapticTypes::MediumImpact, 7);
    // Without a filter the request goes through whatever its id is.
    EXPECT_EQ(haptics, std::vector<HapticTypes>{HapticTypes::MediumImpact});
    EXPECT_TRUE(log.Contains("[Haptics] Haptic MediumImpact", platform::LogLevel::Info));
    struct OnlySeven : IFeedbackFilter {
        bool ShouldApply(IFeedbackObject*, int id) override { return id == 7; }
    } filter;
    feedback->SetFilter(&filter);
    feedback->Feedback(invoker, HapticTypes::LightImpact, 3);
    feedback->Feedback(invoker, HapticTypes::LightImpact, 7);
    // One haptic dates from before the filter was set and one from the request with id 7; the
    // request with id 3 was vetoed.
    EXPECT_EQ(haptics.size(), 2u);
}

TEST_F(FeedbackTest, ShakesNeverStackTheFirstIsCompletedBackAtRest) {
    platform::Transform& cam = rig->Camera()->transform();
    cam.SetLocalPosition({0, 0, 0});
    auto first = rig->Shake(CameraShakes::Medium, true);
    // Lets the first shake get under way, so the camera may be off its rest position when the
    // second one starts. If the first were not completed back at rest, the second could take that
    // displaced position for its rest and leave the camera there.
    world.Tick(0.05f);
    auto second = rig->Shake(CameraShakes::ShortLight, true);
    EXPECT_FALSE(first->IsActive());
    EXPECT_TRUE(second->IsActive());
    world.Tick(1.0f);
    EXPECT_NEAR(cam.LocalPosition().x, 0, 1e-4f);
    EXPECT_NEAR(cam.LocalPosition().y, 0, 1e-4f);
}

TEST_F(FeedbackTest, AnUnscaledShakeRunsWhileTimeIsStopped) {
    world.time().timeScale = 0;
    // The second argument says whether the shake follows the time scale. With the scale at 0, the
    // unscaled shake still receives 3 * 0.15 = 0.45 s and ends, while the scaled one below
    // receives no time and stays active.
    auto shake = rig->Shake(CameraShakes::ShortLight, false);
    for (int i = 0; i < 3; ++i) world.Tick(0.15f);
    EXPECT_FALSE(shake->IsActive());
    auto scaled = rig->Shake(CameraShakes::ShortLight, true);
    for (int i = 0; i < 3; ++i) world.Tick(0.15f);
    EXPECT_TRUE(scaled->IsActive());
}

TEST_F(FeedbackTest, HapticLoopFiresOnTheFrameItReachesTheIntervalAndDropsTheRemainder) {
    container.Bind<HapticLoopController>().FromNewComponentOnNewObject().AsTransient();
    auto& loop = container.Resolve<HapticLoopController>();
    loop.SetModel({HapticTypes::LightImpact, 0.25f, true});
    loop.SetEnabled(true);
    // The summed time goes 0.1, 0.2, 0.3 and first reaches 0.25 on the third frame. Starting again
    // from zero each time, 12 frames give 12 / 3 = 4 haptics.
    for (int i = 0; i < 12; ++i) world.Tick(0.1f);  // fires at frames 3, 6, 9, 12
    EXPECT_EQ(haptics.size(), 4u);
}

// Shake presets are authored: the file's values where it has them, the built-in ones where it
// is silent or broken, with the file and the entry named in the log.
TEST(CameraInstallerTest, ReadsAuthoredShakesAndFallsBackPerEntry) {
    TempFolder temp("stx-camera-installer");
    const auto& folder = temp.Path();
    auto write = [&](const char* name, const char* text) {
        std::ofstream(folder / name) << text;
        return (folder / name).string();
    };
    using corvane::camera::CameraInstaller;
    // The expected fallbacks are taken from the default settings, so changing a built-in preset
    // does not break this test.
    const corvane::camera::CameraSettings builtIn;
    struct Case {
        const char* file;
        const char* text;
        float medium;     // the Medium preset's strength that results
        float light;      // and the Light one's
        const char* log;  // an error naming the place, or empty
    };
    // The fallback is as narrow as the mistake. An unreadable file loses everything, an unknown
    // shake is skipped while its neighbour Light still gets 0.1, and in huge.json only the Vibrato
    // field is refused while the Strength of 0.5 beside it is kept.
    const Case cases[] = {
        {"good.json", R"({"shakes": {"Medium": {"Strength": 0.7, "Duration": 0.3}}})", 0.7f,
         builtIn.shakes.at(CameraShakes::Light).Strength, ""},
        {"unknown.json", R"({"shakes": {"Huge": {"Strength": 9}, "Light": {"Strength": 0.1}}})",
         builtIn.shakes.at(CameraShakes::Medium).Strength, 0.1f,
         "unknown.json: unknown shake \"Huge\""},
        {"badentry.json", R"({"shakes": {"Medium": {"Strength": "strong"}}})",
         builtIn.shakes.at(CameraShakes::Medium).Strength,
         builtIn.shakes.at(CameraShakes::Light).Strength, "badentry.json: shake \"Medium\""},
        {"broken.json", "{\"shakes\": ", builtIn.shakes.at(CameraShakes::Medium).Strength,
         builtIn.shakes.at(CameraShakes::Light).Strength, "Cannot read broken.json"},
        {"noshakes.json", "[1, 2]", builtIn.shakes.at(CameraShakes::Medium).Strength,
         builtIn.shakes.at(CameraShakes::Light).Strength, "noshakes.json has no \"shakes\""},
        // 1e20 has no int; an endless or violent shake would make the level unplayable.
        {"huge.json",
         R"({"shakes": {"Medium": {"Vibrato": 1e20, "Strength": 0.5}, "Light": {"Strength": 1e9}}})",
         0.5f, builtIn.shakes.at(CameraShakes::Light).Strength,
         "huge.json: shake \"Medium\" field \"Vibrato\" is 1e+20, not a number from 0 to 100"},
        {"endless.json", R"({"shakes": {"Light": {"Duration": -1, "FadeOut": 0}}})",
         builtIn.shakes.at(CameraShakes::Medium).Strength,
         builtIn.shakes.at(CameraShakes::Light).Strength,
         "endless.json: shake \"Light\" field \"Duration\" is -1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        write(c.file, c.text);
        // A new capture for each case, so the error count below covers this file alone.
        platform::LogCapture log;
        CameraInstaller installer = CameraInstaller::FromContentFile(c.file, folder.string());
        EXPECT_FLOAT_EQ(installer.settings.shakes.at(CameraShakes::Medium).Strength, c.medium);
        EXPECT_FLOAT_EQ(installer.settings.shakes.at(CameraShakes::Light).Strength, c.light);
        // An empty text means the file is good, and then no error at all may be logged.
        if (*c.log)
            EXPECT_TRUE(log.Contains(c.log, platform::LogLevel::Error));
        else
            EXPECT_EQ(log.Count(platform::LogLevel::Error), 0);
    }
    EXPECT_FLOAT_EQ(CameraInstaller::FromContentFile("good.json", folder.string())
                        .settings.shakes.at(CameraShakes::Medium)
                        .Duration,
                    0.3f);
    // The loop has shown that Medium's Strength was taken from this file; the Vibrato of the same
    // entry must still be the built-in one.
    const CameraInstaller huge = CameraInstaller::FromContentFile("huge.json", folder.string());
    EXPECT_EQ(huge.settings.shakes.at(CameraShakes::Medium).Vibrato,
              builtIn.shakes.at(CameraShakes::Medium).Vibrato);
    const CameraInstaller endless =
        CameraInstaller::FromContentFile("endless.json", folder.string());
    // This reference points into endless, which is why the installer is kept in a named variable
    // and not used as a temporary.
    const auto& light = endless.settings.shakes.at(CameraShakes::Light);
    EXPECT_FLOAT_EQ(light.Duration, builtIn.shakes.at(CameraShakes::Light).Duration);
    EXPECT_EQ(light.FadeOut, builtIn.shakes.at(CameraShakes::Light).FadeOut);
}

// Does without a container or a camera: following needs only the rig, a target and the world's
// ticks.
class FollowCameraTest : public ::testing::Test {
protected:
    FollowCameraTest() {
        rig = world.CreateObject("Rig")->AddComponent<stumbrix::CameraController>();
        target = &world.CreateObject("Target")->transform();
    }
    platform::World world;
    stumbrix::CameraController* rig = nullptr;
    platform::Transform* target = nullptr;
};

TEST_F(FollowCameraTest, WithoutSmoothingTheRigSitsAtTargetPlusOffset) {
    rig->SetCameraModel({{0, 3, -4}, {30, 0, 0}, 0, corvane::camera::UpdateModes::LateTick});
    rig->SetTarget(target);
    target->SetPosition({1, 2, 3});
    world.Tick(0.016f);
    // Target plus offset: (1, 2, 3) + (0, 3, -4) = (1, 5, -1). With a smoothing of 0 the rig
    // arrives within one tick, so the comparison can be exact, also after the target moves 5 along
    // z.
    EXPECT_EQ(rig->transform().Position(), platform::Vec3(1, 5, -1));
    target->SetPosition({1, 2, 8});
    world.Tick(0.016f);
    EXPECT_EQ(rig->transform().Position(), platform::Vec3(1, 5, 4));
}

TEST_F(FollowCameraTest, WithoutTargetNothingIsTouched) {
    rig->SetCameraModel({{0, 3, -4}, {30, 0, 0}, 0.2f, corvane::camera::UpdateModes::LateTick});
    rig->transform().SetPosition({9, 9, 9});
    world.Tick(0.016f);
    EXPECT_EQ(rig->transform().Position(), platform::Vec3(9, 9, 9));
    // The model asks for a pitch of 30 degrees, so an unchanged rotation shows that the rig is not
    // turned either while it has no target.
    EXPECT_EQ(rig->transform().Rotation(), platform::Quat::Identity());
}

TEST_F(FollowCameraTest, SmoothedFollowConvergesAndRotationClosesATenthPerUpdate) {
    rig->SetCameraModel({{0, 0, -2}, {0, 90, 0}, 0.2f, corvane::camera::UpdateModes::LateTick});
    rig->SetTarget(target);
    world.Tick(0.016f);
    float afterOne =
        platform::Quat::Angle(rig->transform().Rotation(), platform::Quat::Euler(0, 90, 0));
    // The rig starts 90 degrees away and closes a tenth of that, 9 degrees, in its first update,
    // which leaves 81.
    EXPECT_NEAR(afterOne, 81.0f, 1.0f);
    // 200 ticks of 0.016 s make 3.2 s, sixteen times the smoothing time of 0.2 s, enough to come
    // within a thousandth of a unit.
    for (int i = 0; i < 200; ++i) world.Tick(0.016f);
    EXPECT_NEAR(platform::Vec3::Distance(rig->transform().Position(), {0, 0, -2}), 0, 1e-3f);
    rig->SetToTarget();
    // Smoothing only brings the velocity close to zero; SetToTarget must clear it completely, so
    // the comparison is exact.
    EXPECT_EQ(rig->Velocity(), platform::Vec3());
}

}  // namespace
