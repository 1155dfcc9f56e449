/*
 * Starts the A/B controller in a dependency container and checks which cohort it reports and what
 * that cohort switches on. The cohort sits either in a stub mediator or in the publisher SDK, from
 * where the game's own mediator passes it on. Order matters: settings and mediator are bound, and
 * the cohort written, before the container starts, because the controller is bound NonLazy. The
 * last case runs the level installer on a container and reads back what it bound.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/flow/ab_test_controller.h"
#include "game/flow/ab_test_level_management_installer.h"
#include "game/flow/settings.h"
#include "game/monetisation/pellow_mixel_mediator.h"
#include "library/levelmanagement/abstract_progression_handler.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/di/container.h"
#include "platform/sdk/publisher_sdk.h"

using stumbrix::AbTestController;

namespace {

// A mediator whose cohort differs from the SDK's, to tell which one was asked.
class CohortMediator : public stumbrix::PellowMixelMediator {
public:
    std::string cohort;
    std::string GetPlayerCohort() const override { return cohort; }
};

void BindCohort(platform::di::Container& container, const std::string& cohort) {
    container.Bind<stumbrix::PellowMixelMediator>()
        .To<CohortMediator>()
        .FromNewComponentOnNewObject()
        .AsSingle();
    // Resolving here creates the single mediator early, so its cohort is set before the controller
    // asks for it. The cast holds because the binding above names CohortMediator as the concrete
    // type.
    static_cast<CohortMediator&>(container.Resolve<stumbrix::PellowMixelMediator>()).cohort =
        cohort;
}

class AbTestTest : public ::testing::Test {
protected:
    // Binds into the fixture's one container and starts it, so a test calls this once, after any
    // log capture it needs.
    AbTestController& Make(bool enableAbTesting, const std::string& cohort) {
        settings.enableAbTesting = enableAbTesting;
        container.Bind<stumbrix::Settings>().FromInstance(settings);
        BindCohort(container, cohort);
        container.Bind<AbTestController>().AsSingle().NonLazy();
        container.Start();
        return container.Resolve<AbTestController>();
    }

    // The container is built from the world, so the world must be declared first; it is then also
    // destroyed last.
    platform::World world;
    platform::di::Container container{world};
    stumbrix::Settings settings;
};

}  // namespace

// Each case needs its own bindings, so the loop builds a local world, container and settings that
// hide the fixture's.
TEST_F(AbTestTest, CohortsDecideOnlyAdFreeTime) {
    struct Case {
        bool enabled;
        const char* sdkCohort;
        const char* cohort;
        bool adFreeTime;
        bool control;
    };
    // An empty cohort counts as control, as "Control" itself does. The match is exact:
    // "adfreetime" is passed on unchanged but gives neither ad-free time nor control, just like
    // "Other".
    const Case cases[] = {
        {false, "AdFreeTime", "", false, true},  // cohorts are read only when enabled
        {true, "", "", false, true},
        {true, "AdFreeTime", "AdFreeTime", true, false},
        {true, "adfreetime", "adfreetime", false, false},
        {true, "Control", "Control", false, true},
        {true, "Other", "Other", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sdkCohort) + (c.enabled ? " enabled" : " disabled"));
        platform::World world;
        platform::di::Container container(world);
        stumbrix::Settings settings;
        settings.enableAbTesting = c.enabled;
        container.Bind<stumbrix::Settings>().FromInstance(settings);
        BindCohort(container, c.sdkCohort);
        container.Bind<AbTestController>().AsSingle().NonLazy();
        container.Start();
        auto& ab = container.Resolve<AbTestController>();
        EXPECT_EQ(ab.GetPlayerCohort(), c.cohort);
        EXPECT_EQ(ab.UseAdFreeTime(), c.adFreeTime);
        EXPECT_EQ(ab.IsControl(), c.control);
    }
}

// The cohort is the mediator's answer, not one asked of the SDK behind its back.
TEST_F(AbTestTest, TheCohortComesThroughTheMediator) {
    // The SDK holds a different cohort, so a controller that asked it directly would report
    // "Control" and fail here.
    platform::PublisherSdk::Instance().SetPlayerCohort("Control");
    auto& ab = Make(true, "AdFreeTime");
    EXPECT_EQ(ab.GetPlayerCohort(), "AdFreeTime");
    EXPECT_TRUE(ab.UseAdFreeTime());
}

TEST_F(AbTestTest, TheGameMediatorHandsOnTheSdkCohort) {
    world.MakeCurrent();
    platform::SdkConfig config;
    config.cohort = "AdFreeTime";
    platform::PublisherSdk::Instance().Configure(config);
    settings.enableAbTesting = true;
    container.Bind<stumbrix::Settings>().FromInstance(settings);
    container.Bind<stumbrix::PellowMixelMediator>()
        .To<stumbrix::CustomPellowMixelMediator>()
        .FromNewComponentOnNewObject()
        .AsSingle();
    container.Bind<AbTestController>().AsSingle().NonLazy();
    container.Start();
    EXPECT_TRUE(container.Resolve<AbTestController>().UseAdFreeTime());
}

TEST_F(AbTestTest, LogsTheCohortAtStart) {
    // The capture must be open before Make starts the container, and one frame passes before the
    // log is searched.
    platform::LogCapture log;
    Make(true, "AdFreeTime");
    world.Tick(1.0f / 60);
    EXPECT_TRUE(log.Contains("[AbTestController] AB cohort: AdFreeTime"));
}

TEST_F(AbTestTest, TheLevelInstallerAlwaysInstallsTheNewLevels) {
    stumbrix::AbTestLevelManagementInstaller installer;
    installer.oldLevels.name = "old";
    installer.oldLevels.levelManagementSettings.orderedLevels.emplace_back("scenes/old.json");
    installer.newLevels.name = "new";
    installer.newLevels.levelManagementSettings.orderedLevels.emplace_back("scenes/new.json");
    platform::LogCapture log;
    container.Install(installer);
    EXPECT_TRUE(
        log.Contains("[AbTestLevelManagementInstaller] Using level management settings of: new"));
    auto& settings = container.Resolve<corvane::LevelManagementSettings>();
    ASSERT_EQ(settings.orderedLevels.size(), 1u);
    // The scene name is the path without folder and extension: "scenes/new.json" gives "new".
    EXPECT_EQ(settings.orderedLevels[0].SceneName(), "new");
    auto& handler = container.Resolve<corvane::AbstractProgressionHandler>();
    // A pointer cast yields null for another handler type, which shows as a failed expectation
    // instead of an exception.
    EXPECT_NE(dynamic_cast<corvane::PellowMixelProgressionHandler*>(&handler), nullptr);
    EXPECT_EQ(handler.gameObject().transform().Parent()->gameObject().Name(),
              "Integration Controllers");
}
