// Falls into the sea of the built courses, played by the real game from a fresh store: the body
// splashes once and is heard doing so, the camera keeps above the water while the body sinks,
// and the level is lost as any fall loses it.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "game/flow/settings.h"
#include "game/levels/water_view.h"
#include "game/player/player_controller.h"
#include "levels/course_game.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/render/particle_system.h"

namespace {

struct Fall {
    const char* name;
    const char* sceneName;
};
void PrintTo(const Fall& f, std::ostream* os) {
    *os << f.name;
}

// A built course with a sea; only its splashes are counted here.
class SeaCourse : public stumbrix::testing::CourseGame {
protected:
    int Sprays() {
        int n = 0;
        for (auto* p : world_->FindObjectsOfType<platform::ParticleSystem>())
            n += p->gameObject().Name() == "Splash";
        return n;
    }
};

class SeaFall : public SeaCourse, public ::testing::WithParamInterface<Fall> {};

TEST_P(SeaFall, SplashesOnceKeepsTheCameraAboveTheWaterAndLosesTheLevel) {
    const Fall& fall = GetParam();
    ASSERT_NO_FATAL_FAILURE(LaunchOn(PlaceOf(fall.sceneName)));
    std::optional<stumbrix::LevelFinishedInfo> finished;
    session_->SetLevelFinishedCallback([&](const stumbrix::LevelFinishedInfo& info) {
        if (!finished) finished = info;
    });
    ASSERT_EQ(session_->CurrentLevelName(), fall.sceneName);
    auto* water = world_->FindObjectOfType<stumbrix::WaterView>();
    ASSERT_NE(water, nullptr) << "the course's sea has no water view";
    auto* player = world_->FindObjectOfType<stumbrix::PlayerController>();
    ASSERT_NE(player, nullptr);
    const float surface = water->SurfaceHeight();

    // Holding walks the character into the sea: off the end, or swept off the side.
    Walk("hold");
    float lowestCamera = 1e9f, lowestHip = 1e9f;
    int splashFrame = -1, frame = 0;
    eachFrame_ = [&] {
        if (finished) return;
        ++frame;
        if (!player->Hip()) return;
        lowestHip = std::min(lowestHip, player->Hip()->Position().y);
        if (auto* camera = platform::Camera::Main(*world_))
            lowestCamera = std::min(lowestCamera, camera->transform().Position().y);
        if (splashFrame < 0 && water->HasSplashed()) splashFrame = frame;
    };
    ASSERT_TRUE(RunUntil([&] { return finished.has_value(); }, 60)) << "the level never ended";
    eachFrame_ = {};

    EXPECT_FALSE(finished->success) << "a fall into the sea won the level";
    EXPECT_EQ(finished->levelName, fall.sceneName);
    ASSERT_GE(splashFrame, 0) << "the body never broke the surface";
    EXPECT_EQ(Sprays(), 1);
    EXPECT_EQ(Heard("Splash"), 1);
    EXPECT_LT(lowestHip, surface) << "the body never went under";
    EXPECT_GT(lowestHip, surface - 2.5f) << "the water did not hold the body back";
    EXPECT_GT(lowestCamera, surface + water->cameraFloorAboveSurface)
        << "the camera followed the body under the sea";
    // The stagger's timeout decides the loss, not the water: it comes while the body is in view.
    const float timeout = Resolve<stumbrix::Settings>().staggerTimeoutDuration;
    EXPECT_LT(frame - splashFrame, static_cast<int>(timeout * 60) + 1);

    // The retried level brings a fresh sea: one more fall, one more splash.
    ASSERT_TRUE(RunUntil([&] { return session_->IsLevelPlaying(); }, 20));
    auto* again = world_->FindObjectOfType<stumbrix::WaterView>();
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->HasSplashed());
}

INSTANTIATE_TEST_SUITE_P(BuiltCourses, SeaFall,
                         ::testing::Values(Fall{"OffTheEnd", "Vending Machine"},
                                           Fall{"SweptOffTheSide", "Stomping Hand"}),
                         [](const ::testing::TestParamInfo<Fall>& info) {
                             return std::string(info.param.name);
                         });

// Only the character splashes: the launchers' balls land in the sea all level long, silently,
// and sleep under it.
TEST_F(SeaCourse, PropsThatFallInMakeNoSplash) {
    ASSERT_NO_FATAL_FAILURE(LaunchOn(PlaceOf("Beach Balls")));
    ASSERT_EQ(session_->CurrentLevelName(), "Beach Balls");
    auto* water = world_->FindObjectOfType<stumbrix::WaterView>();
    ASSERT_NE(water, nullptr);
    Walk("idle");
    auto sunkBalls = [&] {
        int n = 0;
        for (auto* body : world_->FindObjectsOfType<platform::Rigidbody>())
            n += body->gameObject().Name() == "Beach Ball" &&
                 body->transform().Position().y < water->SurfaceHeight();
        return n;
    };
    ASSERT_TRUE(RunUntil([&] { return sunkBalls() >= 2; }, 20)) << "no ball reached the sea";
    EXPECT_FALSE(water->HasSplashed());
    EXPECT_EQ(Sprays(), 0);
    EXPECT_EQ(Heard("Splash"), 0);
    EXPECT_TRUE(session_->IsLevelPlaying());
}

}  // namespace
