// A walk off the end of the walkway into the sea: one splash where the body breaks the surface,
// the body slowed as in water, and the camera held at the water line.

#include <gtest/gtest.h>

#include "game/flow/camera_controller.h"
#include "game/levels/water_view.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/particle_system.h"
#include "tests/player/walking_course.h"

using stumbrix::testing::WalkingCourse;

namespace {

TEST(WaterTest, AFallIntoTheSeaSplashesOnceSlowsTheBodyAndStopsTheCamera) {
    WalkingCourse course({{-3, 0.6f}});
    auto* rig = course.world.CreateObject("Rig")->AddComponent<stumbrix::CameraController>();
    course.game->Bind<corvane::camera::AbstractCameraController>().FromInstance(*rig);
    course.level->Bind<stumbrix::PlayerController>().FromInstance(*course.player);
    platform::GameObject* sea = course.world.CreateObject("Water");
    sea->transform().SetPosition({0, -3, 10});
    auto* water = sea->AddComponent<stumbrix::WaterView>();
    course.level->Inject(*water);
    rig->SetCameraModel({{0, 2.5f, -3.5f}, {20, 0, 0}, 0, corvane::camera::UpdateModes::LateTick});
    rig->SetTarget(course.player->Hip());

    course.Activate();
    course.touches->Down();
    ASSERT_TRUE([&] {
        for (int i = 0; i < 60 * 6 && !water->HasSplashed(); ++i) course.Run(1);
        return water->HasSplashed();
    }()) << "the body never reached the sea";
    course.touches->Up();
    auto spray = [&] {
        int n = 0;
        for (auto* p : course.world.FindObjectsOfType<platform::ParticleSystem>())
            n += p->gameObject().Name() == "Splash";
        return n;
    };
    EXPECT_EQ(spray(), 1);
    EXPECT_GE(course.player->GetRagdoll()->Muscles()[0].rigidbody->Drag(), water->waterDrag);
    course.RunSeconds(1.5f);
    EXPECT_EQ(spray(), 1) << "one splash a fall";
    // The camera waits at the water line while the body sinks below it.
    float floor = water->SurfaceHeight() + water->cameraFloorAboveSurface;
    EXPECT_LT(course.HipY(), floor);
    EXPECT_NEAR(rig->transform().Position().y, floor + 2.5f, 1e-3f);
    EXPECT_GT(course.HipY(), water->SurfaceHeight() - 2.0f) << "the body sank out of view";
}

}  // namespace
