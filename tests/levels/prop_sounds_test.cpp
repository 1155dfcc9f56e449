// Props heard in the real game: the holding walk breaks the glass of the Glass Shop, and each
// pane is heard as it shatters; a bank whose glass sound is broken says which file, and the
// course plays on without it. On the other built courses the walk meets launchers, hands, gum,
// a bat, a door and an ambulance, and hears each as the shipped content names it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>

#include "game/levels/win_controllers.h"
#include "game/props/breaking_props.h"
#include "game/props/timed_props.h"
#include "levels/course_game.h"
#include "platform/core/log.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_renderer.h"
#include "platform/store/preference_store.h"

namespace {

namespace fs = std::filesystem;

struct Bank {
    const char* name;
    bool brokenGlassFile;
};
void PrintTo(const Bank& b, std::ostream* os) {
    *os << b.name;
}

class GlassShop : public stumbrix::testing::CourseGame, public ::testing::WithParamInterface<Bank> {
protected:
    void BeforeBoot() override {
        CourseGame::BeforeBoot();
        if (!GetParam().brokenGlassFile) return;
        // The game's own sounds, the glass one replaced by something that is not a WAV file.
        const fs::path sounds = fs::path(STX_SOURCE_DIR) / "content/sounds";
        const fs::path copy = folder_ / "sounds";
        fs::create_directories(copy);
        for (const auto& entry : fs::directory_iterator(sounds))
            fs::create_symlink(entry.path(), copy / entry.path().filename());
        fs::remove(copy / "glass_break.wav");
        std::ofstream(copy / "glass_break.wav") << "not a sound";
        Bank().LoadManifest((copy / "sounds.json").string());
    }
};

TEST_P(GlassShop, EveryPaneIsHeardAsItShatters) {
    platform::LogCapture log;
    ASSERT_NO_FATAL_FAILURE(LaunchOn(PlaceOf("Glass Shop")));
    ASSERT_EQ(session_->CurrentLevelName(), "Glass Shop");
    const auto panes = world_->FindObjectsOfType<level_props::Glass>();
    ASSERT_GE(panes.size(), 3u);
    std::optional<bool> won;
    session_->SetLevelFinishedCallback([&](const stumbrix::LevelFinishedInfo& info) {
        if (!won) won = info.success;
    });

    // Each frame in which a pane breaks must be the frame its sound starts.
    std::set<const level_props::Glass*> broken;
    int silentBreaks = 0, heardBefore = Heard("GlassBreak");
    eachFrame_ = [&] {
        const int heardNow = Heard("GlassBreak");
        bool breaking = false;
        for (const auto* pane : panes)
            if (pane->Broke() && broken.insert(pane).second) breaking = true;
        if (breaking && heardNow == heardBefore) ++silentBreaks;
        heardBefore = heardNow;
    };
    Walk("hold");
    ASSERT_TRUE(RunUntil([&] { return won.has_value(); }, 60)) << "the level never ended";
    eachFrame_ = {};

    EXPECT_TRUE(*won) << "the holding walk no longer crosses the Glass Shop";
    ASSERT_GE(broken.size(), 3u) << "the walk went through without breaking the panes";
    if (GetParam().brokenGlassFile) {
        EXPECT_EQ(Heard("GlassBreak"), 0);
        EXPECT_TRUE(log.Contains("glass_break.wav", platform::LogLevel::Error));
    } else {
        EXPECT_EQ(silentBreaks, 0);
        EXPECT_EQ(Heard("GlassBreak"), static_cast<int>(broken.size()));
        EXPECT_EQ(log.Count(platform::LogLevel::Error), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Sounds, GlassShop,
                         ::testing::Values(Bank{"AsShipped", false}, Bank{"BrokenGlassFile", true}),
                         [](const ::testing::TestParamInfo<Bank>& info) {
                             return std::string(info.param.name);
                         });

struct PropSound {
    const char* sound;
    const char* sceneName;
    int atLeast;
};
void PrintTo(const PropSound& h, std::ostream* os) {
    *os << h.sound;
}

class PropCourseEnd : public stumbrix::testing::CourseGame {};

class PropCourse : public stumbrix::testing::CourseGame,
                   public ::testing::WithParamInterface<PropSound> {};

TEST_P(PropCourse, TheWalkHearsTheProp) {
    const PropSound& heard = GetParam();
    platform::LogCapture log;
    ASSERT_NO_FATAL_FAILURE(LaunchOn(PlaceOf(heard.sceneName)));
    ASSERT_EQ(session_->CurrentLevelName(), heard.sceneName);
    bool finished = false;
    session_->SetLevelFinishedCallback(
        [&](const stumbrix::LevelFinishedInfo&) { finished = true; });
    Walk("hold");
    ASSERT_TRUE(RunUntil([&] { return finished; }, 60)) << "the level never ended";
    EXPECT_GE(Heard(heard.sound), heard.atLeast);
    EXPECT_FALSE(log.Contains("No sound named", platform::LogLevel::Warning));
    EXPECT_EQ(log.Count(platform::LogLevel::Error), 0);
}

// Counts as the holding walk meets them: a volley of both launchers every 3 s of a 21 s
// course, the hand slamming every 4.8 s until it strikes, the others at least once.
INSTANTIATE_TEST_SUITE_P(BuiltCourses, PropCourse,
                         ::testing::Values(PropSound{"LauncherShot", "Beach Balls", 6},
                                           PropSound{"VaseBreak", "Beach Balls", 1},
                                           PropSound{"HandStomp", "Stomping Hand", 2},
                                           PropSound{"GumStick", "Gum Drops", 1},
                                           PropSound{"BatWhack", "Bat Swing", 1},
                                           PropSound{"DoorSlide", "Ball Pit", 1},
                                           PropSound{"AmbulanceSiren", "Ambulance", 1}),
                         [](const ::testing::TestParamInfo<PropSound>& info) {
                             return std::string(info.param.sound);
                         });

// A returning player meets the main screen over the loaded level, whose hand stomps on behind
// it: unheard until the level is played.
TEST_F(PropCourseEnd, ThePropsAreNotHeardBehindTheMainScreen) {
    ASSERT_TRUE(stumbrix::StoreStartLevel(folder_ / "prefs.sqlite3", PlaceOf("Stomping Hand")));
    {
        platform::PreferenceStore store(folder_ / "prefs.sqlite3");
        store.SetInt("IsFirstLaunch", 0);
        ASSERT_TRUE(store.Save());
    }
    level_ = PlaceOf("Stomping Hand");
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_TRUE(
        RunUntil([&] { return session_->CurrentScreen() == stumbrix::FlowScreen::Main; }, 20));
    ASSERT_EQ(session_->CurrentLevelName(), "Stomping Hand");
    Run(8);  // two of the hand's cycles
    EXPECT_EQ(Heard("HandStomp"), 0);
    Press("Play");
    ASSERT_TRUE(RunUntil([&] { return session_->IsLevelPlaying(); }, 20));
    ASSERT_TRUE(RunUntil([&] { return Heard("HandStomp") > 0; }, 5)) << "the hand is never heard";
}

// The vending machine, tipped over as the character would push it, crashes onto the walkway
// with a sound, once, and the level is won.
TEST_F(PropCourseEnd, TheVendingMachineIsHeardHittingTheGround) {
    ASSERT_NO_FATAL_FAILURE(LaunchOn(PlaceOf("Vending Machine")));
    ASSERT_EQ(session_->CurrentLevelName(), "Vending Machine");
    auto* machine = world_->FindObjectOfType<stumbrix::VendingMachineWinController>();
    ASSERT_NE(machine, nullptr);
    ASSERT_NE(machine->vendingMachine, nullptr);
    std::optional<bool> won;
    session_->SetLevelFinishedCallback([&](const stumbrix::LevelFinishedInfo& info) {
        if (!won) won = info.success;
    });
    Run(1);
    EXPECT_EQ(Heard("MachineCrash"), 0);
    machine->vendingMachine->SetAngularVelocity({2.5f, 0, 0});  // tips it away down the course
    ASSERT_TRUE(RunUntil([&] { return won.has_value(); }, 10)) << "it never fell";
    EXPECT_TRUE(*won);
    Run(2);  // the cans fly; the machine rocks on the ground
    EXPECT_EQ(Heard("MachineCrash"), 1);
    // Eleven cans, each a visible copy of the hidden template.
    auto* look = machine->can->GetComponent<platform::MeshRenderer>();
    ASSERT_NE(look, nullptr);
    EXPECT_FALSE(machine->can->gameObject().ActiveSelf());
    int cans = 0;
    for (platform::Transform* child : machine->transform().Children()) {
        auto* renderer = child->gameObject().GetComponent<platform::MeshRenderer>();
        cans += child->gameObject().ActiveInHierarchy() && child->gameObject().Name() == "Can" &&
                renderer && renderer->Enabled() && renderer->mesh() == look->mesh();
    }
    EXPECT_EQ(cans, 11);
}

// Won, the level stays loaded under the win screen while its launchers fire on: unheard from a
// second after the finish, as the character is.
TEST_F(PropCourseEnd, ThePropsFallSilentASecondAfterTheLevelEnds) {
    ASSERT_NO_FATAL_FAILURE(LaunchOn(PlaceOf("Beach Balls")));
    ASSERT_EQ(session_->CurrentLevelName(), "Beach Balls");
    std::optional<bool> won;
    session_->SetLevelFinishedCallback([&](const stumbrix::LevelFinishedInfo& info) {
        if (!won) won = info.success;
    });
    Walk("hold");
    ASSERT_TRUE(RunUntil([&] { return won.has_value(); }, 60));
    ASSERT_TRUE(*won);
    StopWalking();
    Run(1.1);
    const int heard = Heard("LauncherShot");
    auto balls = [&] {
        int n = 0;
        for (auto& go : world_->Objects()) n += !go->IsDestroyed() && go->Name() == "Beach Ball";
        return n;
    };
    Run(7);
    ASSERT_FALSE(world_->FindObjectsOfType<level_props::BallShooter>().empty())
        << "the level was unloaded: nothing left to hear";
    EXPECT_NE(balls(), 0) << "the launchers stopped firing: the test shows nothing";
    EXPECT_EQ(Heard("LauncherShot"), heard) << "a launcher was heard under the win screen";
}

}  // namespace
