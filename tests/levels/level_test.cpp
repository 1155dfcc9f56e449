/*
 * Takes a level through start, finish and reset with only a world and a container, and checks the
 * signals it sends. The fixture subscribes first and then creates the level, so what the level
 * reports lands in members that the tests read. A finish is reported once the promise from
 * OnFinishLevel resolves. The last tests cover level wrappers and reading the level list from
 * JSON.
 */
#include "library/levelmanagement/abstract_level.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <string>
#include <vector>

#include "library/levelmanagement/abstract_progression_handler.h"
#include "library/levelmanagement/level_management_settings.h"
#include "library/levelmanagement/level_signals.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/di/container.h"

using namespace corvane;

namespace {

class HeldLevel : public AbstractLevel {
public:
    // With hold set, the level waits on a promise that shares its state with finish, so a test
    // ends the wait by resolving that member.
    platform::Promise<> OnFinishLevel(bool success) override {
        return hold ? finish : AbstractLevel::OnFinishLevel(success);
    }
    bool hold = false;
    platform::Promise<> finish;
};

class LevelTest : public ::testing::Test {
protected:
    LevelTest() : container(world) {
        // The signals are declared before anything subscribes to them, and both are done before
        // the level is created.
        container.Signals().Declare<LevelFinishedSignal>(true);
        container.Signals().Declare<LevelActivatedSignal>(true);
        container.Signals().Declare<LevelStartSignal>(true);
        container.Signals().Subscribe<LevelFinishedSignal>([this](const LevelFinishedSignal& s) {
            finished.push_back(s);
            // Noted while the signal is being delivered, because a check after FinishLevel returns
            // could not tell which came first.
            activeWhenFinished = s.Level->IsActivated();
        });
        container.Signals().Subscribe<LevelActivatedSignal>(
            [this](const LevelActivatedSignal& s) { activations.push_back(s.IsActivated); });
        container.Signals().Subscribe<LevelStartSignal>([this] { ++starts; });
        level = container.CreateComponentOnNewObject<HeldLevel>("Level");
    }
    platform::World world;
    platform::di::Container container;
    HeldLevel* level = nullptr;
    std::vector<LevelFinishedSignal> finished;
    std::vector<bool> activations;
    // Starts as true so that a finish signal that never arrives cannot pass for a level that was
    // already inactive.
    bool activeWhenFinished = true;
    int starts = 0;
};

}  // namespace

TEST_F(LevelTest, StartActivatesAndFinishDeactivatesBeforeReporting) {
    level->StartLevel();
    EXPECT_TRUE(level->IsActivated());
    EXPECT_EQ(starts, 1);
    level->FinishLevel(true);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].Level, level);
    EXPECT_TRUE(finished[0].Success);
    EXPECT_FALSE(activeWhenFinished);
    EXPECT_EQ(activations, (std::vector<bool>{true, false}));
}

TEST_F(LevelTest, AFinishThatNeverResolvesReportsNothing) {
    level->hold = true;
    level->StartLevel();
    level->FinishLevel(false);
    EXPECT_FALSE(level->IsActivated());
    EXPECT_TRUE(finished.empty());
    // The level went inactive as soon as it was finished, but the report waits for this call. It
    // still carries the false given to FinishLevel.
    level->finish.Resolve();
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_FALSE(finished[0].Success);
}

TEST_F(LevelTest, SignalsNobodyDeclaredAreHarmless) {
    // Shares the fixture's world but has none of its signal declarations.
    platform::di::Container bare(world);
    auto* lonely = bare.CreateComponentOnNewObject<HeldLevel>("Lonely");
    lonely->StartLevel();
    lonely->FinishLevel(true);
    lonely->ResetToDefault();
    EXPECT_FALSE(lonely->IsActivated());
}

TEST_F(LevelTest, FormattedNameKeepsAtLeastThreeDigits) {
    level->LevelName = "Park";
    for (auto [progression, expected] : std::vector<std::pair<int, std::string>>{
             {7, "i_007_Park"}, {42, "i_042_Park"}, {1234, "i_1234_Park"}}) {
        level->LevelProgression = progression;
        EXPECT_EQ(level->LevelNameAndProgressionFormatted(), expected);
    }
    // A run of other characters becomes one underscore, so the two exclamation marks leave just
    // one, and underscores already present stay.
    EXPECT_EQ(AbstractProgressionHandler::GetSafeLevelName("i_007_Gap And Ramp!!"),
              "i_007_Gap_And_Ramp_");
}

TEST_F(LevelTest, RuntimeGeneratedRootIsMadeOnceUnderTheLevel) {
    // Moved off the origin so that the root's local position means something: a root left at the
    // world's origin would read -3, -1, -9 instead of zero.
    level->transform().SetPosition({3, 1, 9});
    platform::Transform* root = level->RuntimeGeneratedRootTransform();
    EXPECT_EQ(root->gameObject().Name(), "Runtime Generated");
    EXPECT_EQ(root->Parent(), &level->transform());
    EXPECT_EQ(root->LocalPosition(), platform::Vec3{});
    EXPECT_EQ(level->RuntimeGeneratedRootTransform(), root);
}

TEST(LevelWrapper, NamesAndProgression) {
    LevelWrapper scene("scenes/levels/gap_and_ramp.json");
    EXPECT_TRUE(scene.IsConstructed());
    EXPECT_TRUE(scene.IsSceneLevel());
    EXPECT_EQ(scene.SceneName(), "gap_and_ramp");
    EXPECT_EQ(scene.LevelName(), "gap_and_ramp");
    EXPECT_EQ(scene.LevelProgression(), 1);

    auto generated = std::make_shared<AbstractGeneratedLevel>();
    generated->name = "Endless Run";
    // The level name comes from the generated level, the scene name from the second argument.
    LevelWrapper made(generated, "generated");
    EXPECT_TRUE(made.IsGeneratedLevel());
    EXPECT_EQ(made.LevelName(), "Endless Run");
    EXPECT_EQ(made.SceneName(), "generated");

    scene.levelIndex = 4;
    scene.enabledOnSecondPlaythrough = false;
    LevelWrapper copy = scene.Clone();
    // The clone keeps the path but not the index of 4.
    EXPECT_EQ(copy.LevelIndex(), 0);
    EXPECT_EQ(copy.ScenePath(), scene.ScenePath());
    made.CopySettingsFrom(scene);
    EXPECT_FALSE(made.EnabledOnSecondPlaythrough());
}

TEST(LevelManagementSettings, ReadsTheGamesLevelList) {
    auto settings = LevelManagementSettings::LoadFile(std::string(STX_SOURCE_DIR) +
                                                      "/content/settings/level_management.json");
    ASSERT_TRUE(settings);
    const auto& levels = settings->GetOrderedLevels();
    // Stops the test here if the list is too short for the fixed positions read below.
    ASSERT_GE(levels.size(), 3u);
    EXPECT_EQ(levels[0].LevelName(), "Tutorial Tap");
    EXPECT_EQ(levels[1].LevelName(), "Tutorial Hold");
    EXPECT_EQ(levels[2].LevelName(), "Gap And Ramp");
    for (size_t i = 0; i < levels.size(); ++i) {
        EXPECT_EQ(levels[i].LevelIndex(), int(i));
        EXPECT_TRUE(std::filesystem::exists(std::string(STX_SOURCE_DIR) + "/content/" +
                                            levels[i].ScenePath()))
            << levels[i].ScenePath();
    }
    EXPECT_FALSE(levels[0].EnabledOnSecondPlaythrough()) << "tutorials are not replayed";
}

TEST(LevelManagementSettings, ABrokenEntryNamesItsPlace) {
    // The second entry has no scenePath, so the error must name place 1, counted from 0.
    nlohmann::json doc = {{"orderedLevels", {{{"scenePath", "a.json"}}, {{"sceneName", "x"}}}}};
    try {
        LevelManagementSettings::FromJson(doc, "levels.json");
        FAIL() << "expected an error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("levels.json: orderedLevels[1]"), std::string::npos)
            << e.what();
    }
    // There is no fixture to silence the log here, so the test does it itself and turns it back
    // on. A missing file gives an empty result and one logged error, where a broken entry throws.
    platform::Log::SetStderrEnabled(false);
    platform::LogCapture log;
    EXPECT_FALSE(LevelManagementSettings::LoadFile("/no/such/file.json"));
    platform::Log::SetStderrEnabled(true);
    EXPECT_EQ(log.Count(platform::LogLevel::Error), 1);
}
