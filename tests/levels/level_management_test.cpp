/*
 * Checks how the level controller picks, stores, loads and unloads levels. The fixture opens a
 * preference store in a temporary folder, and a Game builds a world and a container over it, so a
 * second Game on the same store stands for a restart. Tests drive the controller through
 * `levels()` and read the result back from the controller, the captured log or the stored keys
 * "Level Index" (from 0), "Level Progression" (from 1) and "Level Order Seed". Scene loads move on
 * only as the world ticks, so tests that await one tick until its promise settles before they look
 * at the outcome.
 */
#include "library/levelmanagement/default_level_management_controller.h"

#include <gtest/gtest.h>

#include <limits>

#include <memory>
#include <string>
#include <vector>

#include "library/levelmanagement/level_management_installer.h"
#include "library/levelmanagement/level_signals.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/world.h"
#include "platform/di/container.h"
#include "platform/di/scene_context.h"
#include "platform/store/preference_store.h"
#include "store/temp_folder.h"

using corvane::AbstractLevel;
using corvane::DefaultLevelManagementController;
using corvane::LevelManagementSettings;
using corvane::LevelWrapper;
using platform::PreferenceStore;

namespace {

// What a level's component does when the scene has no context to declare its signals.
class FailsToStart : public platform::Component {
public:
    // The thrown text must turn up in the load's error report, so
    // ABrokenLevelSceneIsStoodInForByTheNextOne has to change along with it.
    void Start() override {
        throw std::runtime_error("Cannot subscribe to signal LevelStartSignal");
    }
};

// Registered by name in Game, which lets scene files create it and lets tests ask for a loaded
// level by this type.
class TestLevel : public AbstractLevel {
public:
    platform::Promise<> OnFinishLevel(bool success) override {
        return holdFinish ? finish : AbstractLevel::OnFinishLevel(success);
    }
    bool holdFinish = false;
    platform::Promise<> finish;
};

// The order seed 42 gives for eight levels, written out by hand so that a changed shuffle fails
// the test even when it is still repeatable from run to run.
std::vector<std::string> PinnedOrder42() {
    return {"level_2", "level_1", "level_4", "level_5", "level_7", "level_3", "level_0", "level_6"};
}

const std::string kFixtures = std::string(STX_SOURCE_DIR) + "/tests/levels/fixtures/";

// Builds a list whose scene names come from the file names: "scenes/levels/level_2.json" is
// expected back as "level_2". `disabled` holds positions that must lie below `count`, as they
// index the list unchecked. Tests that really load a scene use the fixture files instead of these
// paths.
LevelManagementSettings Levels(int count, std::vector<int> disabled = {}, bool shuffle = false) {
    LevelManagementSettings settings;
    settings.repeatRandomized = shuffle;
    for (int i = 0; i < count; ++i) {
        LevelWrapper wrapper("scenes/levels/level_" + std::to_string(i) + ".json");
        wrapper.levelIndex = i;
        settings.orderedLevels.push_back(wrapper);
    }
    for (int i : disabled) settings.orderedLevels[size_t(i)].enabledOnSecondPlaythrough = false;
    return settings;
}

// A game container holding level management, over a store file that outlives it.
class Game {
public:
    Game(PreferenceStore& store, LevelManagementSettings levels)
        : settings(std::move(levels)), container(world) {
        // Wiring and component types are registered before the container starts and before any
        // scene loads, because scenes find their components by these names.
        platform::di::InstallSceneWiring(world);
        platform::ComponentRegistry::Instance().Register<TestLevel>("TestLevel");
        platform::ComponentRegistry::Instance().Register<FailsToStart>("FailsToStart");
        container.Bind<PreferenceStore>().FromInstance(store);
        container.Bind<LevelManagementSettings>().FromInstance(settings);
        container
            .Bind<corvane::AbstractLevelManagementController, DefaultLevelManagementController>()
            .To<DefaultLevelManagementController>()
            .AsSingle()
            .NonLazy();
        // Starting comes after the last Bind, so the controller, bound as NonLazy, finds the store
        // and the settings already there.
        container.Start();
    }
    // The binding is AsSingle, so repeated calls reach one controller and state set by one call is
    // seen by the next.
    DefaultLevelManagementController& levels() {
        return container.Resolve<DefaultLevelManagementController>();
    }
    // The position played at each of the next `count` levels, winning each.
    std::vector<int> PlayAndWin(int count) {
        // The position is read before the win moves it on. With three levels from position 0,
        // `PlayAndWin(2)` returns {0, 1} and leaves the controller at 2.
        std::vector<int> positions;
        for (int i = 0; i < count; ++i) {
            positions.push_back(levels().LevelIndex());
            levels().IncreaseLevel();
        }
        return positions;
    }
    // Gives up after 20 frames, a third of a second of game time, and then returns with the
    // promise still pending, so callers must check its state themselves. A promise that has
    // already settled costs no frame.
    template <class P>
    void TickUntilSettled(const P& promise) {
        for (int i = 0; i < 20 && promise.IsPending(); ++i) world.Tick(1.0f / 60);
    }

    // Member order matters: the container takes the world in its constructor, so the world must be
    // declared first. Destruction runs in reverse, which ends the container while the world and
    // the settings still exist.
    LevelManagementSettings settings;
    platform::World world;
    platform::di::Container container;
};

class LevelManagementTest : public ::testing::Test {
protected:
    // Many tests provoke errors on purpose. Stderr is a process-wide switch, so TearDown turns it
    // back on for the tests that follow.
    void SetUp() override { platform::Log::SetStderrEnabled(false); }
    void TearDown() override { platform::Log::SetStderrEnabled(true); }
    // Declared before the store, whose path is made from it, and therefore destroyed after the
    // store has let go of its file.
    TempFolder folder;
    PreferenceStore store{folder / "prefs.sqlite3"};
};

}  // namespace

// Six wins over three levels go round twice: the index returns to 0 while the progression climbs
// from 1 to 7. Nothing here calls Save, so the absence of unsaved changes shows that
// `IncreaseLevel` writes by itself.
TEST_F(LevelManagementTest, ThreeLevelsWrapAndProgressionKeepsCounting) {
    Game game(store, Levels(3));
    EXPECT_EQ(game.levels().LevelIndex(), 0);
    EXPECT_EQ(game.levels().LevelProgression(), 1);
    std::vector<int> progressions;
    std::vector<int> positions;
    for (int i = 0; i < 6; ++i) {
        progressions.push_back(game.levels().LevelProgression());
        positions.push_back(game.levels().LevelIndex());
        game.levels().IncreaseLevel();
    }
    EXPECT_EQ(progressions, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(positions, (std::vector<int>{0, 1, 2, 0, 1, 2}));
    EXPECT_EQ(store.GetInt("Level Index", -1), 0);
    EXPECT_EQ(store.GetInt("Level Progression", -1), 7);
    EXPECT_FALSE(store.HasKey("Level Order Seed")) << "no reshuffle without repeatRandomized";
    EXPECT_FALSE(store.HasUnsavedChanges());
}

TEST_F(LevelManagementTest, SecondPlaythroughSkipsLevelsNotEnabledForIt) {
    struct Case {
        const char* name;
        std::vector<int> disabled;
        int plays;
        std::vector<int> positions;
    };
    // With five levels, progressions 1 to 5 play the whole list, disabled levels included;
    // skipping begins at progression 6. With position 2 disabled, the sixth play is 0, then 1, and
    // then 3 because 2 is passed over.
    const Case cases[] = {
        {"first disabled: the replay starts at 1", {0}, 10, {0, 1, 2, 3, 4, 1, 2, 3, 4, 1}},
        {"middle disabled", {2}, 9, {0, 1, 2, 3, 4, 0, 1, 3, 4}},
        // Nothing enabled follows the last position, so it is played all the same.
        {"only the last disabled", {4}, 10, {0, 1, 2, 3, 4, 0, 1, 2, 3, 4}},
        {"all disabled: the list is replayed as it is", {0, 1, 2, 3, 4}, 7, {0, 1, 2, 3, 4, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one store; without this a case would begin at the index and progression
        // the previous one left behind.
        store.DeleteAll();
        Game game(store, Levels(5, c.disabled));
        EXPECT_EQ(game.PlayAndWin(c.plays), c.positions);
    }
}

TEST_F(LevelManagementTest, NextLevelIndexPeeksWithoutMoving) {
    Game game(store, Levels(5, {4}));
    // Progression 7 is past the five levels, so the second playthrough's rules apply. Position 4
    // is disabled but still comes next, since no enabled position follows 3.
    game.levels().SetLevelProgression(7);
    game.levels().SetLevelIndex(3);
    EXPECT_EQ(game.levels().NextLevelIndex(), 4);
    EXPECT_EQ(game.levels().LevelIndex(), 3);
    // 12 modulo 5 is 2. Progression 1 belongs to the first playthrough, so no position is skipped.
    EXPECT_EQ(game.levels().PeakLevelIndex(12, 1), 2) << "an index past the list wraps";
}

TEST_F(LevelManagementTest, ReshuffleFollowsTheStoredSeedAndSurvivesARestart) {
    std::vector<std::string> secondPass;
    int seed = -1;
    {
        Game game(store, Levels(6, {}, true));
        game.world.random().Seed(99);
        game.PlayAndWin(6);  // the sixth win wraps the list
        seed = store.GetInt("Level Order Seed", -1);
        ASSERT_GE(seed, 0);
        ASSERT_LE(seed, 99);
        // The expected order is worked out independently from the settings and the stored seed,
        // then compared with what the controller plays.
        auto order =
            DefaultLevelManagementController::OrderForSeed(game.settings.orderedLevels, seed);
        auto played = game.levels().GetOrderedLevelsRandomizedIfNecessary();
        ASSERT_EQ(played.size(), order.size());
        for (size_t i = 0; i < order.size(); ++i) {
            EXPECT_EQ(played[i].SceneName(), order[i].SceneName());
            secondPass.push_back(order[i].SceneName());
        }
        EXPECT_EQ(game.levels().LevelIndex(), 0);
        EXPECT_EQ(game.levels().GetLevelAtIndex(0)->SceneName(), secondPass[0]);
        // Two wins into the second pass leave index 2 and progression 1 + 6 + 2 = 9, the values
        // the restarted game must find.
        game.PlayAndWin(2);
    }
    // A restart rebuilds the same order from the stored seed alone.
    Game game(store, Levels(6, {}, true));
    EXPECT_EQ(game.levels().LevelIndex(), 2);
    EXPECT_EQ(game.levels().LevelProgression(), 9);
    auto played = game.levels().GetOrderedLevelsRandomizedIfNecessary();
    for (size_t i = 0; i < played.size(); ++i) EXPECT_EQ(played[i].SceneName(), secondPass[i]);
    EXPECT_EQ(game.levels().GetLevelAtIndex(2)->SceneName(), secondPass[2]);

    // The next wrap draws a new seed and the pass after it follows that one.
    game.PlayAndWin(4);
    // Four wins from index 2 reach 6, the end of the list, and wrap to 0. Only the range of the
    // new seed is asserted, not that it differs from the first.
    int next = store.GetInt("Level Order Seed", -1);
    EXPECT_GE(next, 0);
    EXPECT_LE(next, 99);
    auto order = DefaultLevelManagementController::OrderForSeed(game.settings.orderedLevels, next);
    EXPECT_EQ(game.levels().GetLevelAtIndex(0)->SceneName(), order[0].SceneName());
}

TEST_F(LevelManagementTest, TheSameSeedGivesTheSameOrderEverywhere) {
    auto levels = Levels(8).orderedLevels;
    auto names = [](const std::vector<LevelWrapper>& list) {
        std::vector<std::string> out;
        for (auto& w : list) out.push_back(w.SceneName());
        return out;
    };
    // Seed -1 leaves the list in its configured order.
    EXPECT_EQ(names(DefaultLevelManagementController::OrderForSeed(levels, -1)), names(levels));
    EXPECT_EQ(names(DefaultLevelManagementController::OrderForSeed(levels, 42)),
              names(DefaultLevelManagementController::OrderForSeed(levels, 42)));
    // Pinned: stored seeds of installed games must keep meaning the same order.
    EXPECT_EQ(names(DefaultLevelManagementController::OrderForSeed(levels, 42)), PinnedOrder42());
    // Guards against a shuffle that ignores its seed, which the repeatability check above would
    // let through.
    EXPECT_NE(names(DefaultLevelManagementController::OrderForSeed(levels, 42)),
              names(DefaultLevelManagementController::OrderForSeed(levels, 43)));
}

TEST_F(LevelManagementTest, AnIndexPastTheListIsRepairedToZeroAndStored) {
    // Written before the Game exists, as a save from a longer level list would be.
    store.SetInt("Level Index", 17);
    store.SetInt("Level Progression", 30);
    store.Save();
    Game game(store, Levels(3));
    platform::LogCapture log;
    // `LevelIndex` hands back the stored 17 as it is; the repair happens inside `GetLevelAtIndex`.
    // It resets rather than wraps: 17 modulo 3 would have given level_2, not level_0.
    auto wrapper = game.levels().GetLevelAtIndex(game.levels().LevelIndex());
    ASSERT_TRUE(wrapper);
    EXPECT_EQ(wrapper->SceneName(), "level_0");
    EXPECT_TRUE(
        log.Contains("[DefaultLevelManagementController] Loading level with index 17 is "
                     "out of bounds of the ordered levels list (count = 3).\r\nResetting "
                     "LevelIndex and saving.",
                     platform::LogLevel::Error));
    EXPECT_EQ(game.levels().LevelIndex(), 0);
    // A second store on the same file sees only what was really saved. The progression stays at
    // 30, so the repair costs the player no progress.
    PreferenceStore reopened(folder / "prefs.sqlite3");
    EXPECT_EQ(reopened.GetInt("Level Index", -1), 0);
    EXPECT_EQ(reopened.GetInt("Level Progression", -1), 30);
}

TEST_F(LevelManagementTest, IndexAndProgressionSettersClampAndSave) {
    Game game(store, Levels(4));
    // Progression has a floor of 1, so zero and negative values both end there.
    for (int bad : {0, -3}) {
        game.levels().SetLevelProgression(bad);
        EXPECT_EQ(game.levels().LevelProgression(), 1);
        EXPECT_EQ(store.GetInt("Level Progression", -1), 1);
    }
    // The index goes round instead of stopping at the ends: with four levels, -1 becomes 3 and 4
    // becomes 0.
    game.levels().SetLevelIndex(-1);
    EXPECT_EQ(game.levels().LevelIndex(), 3);
    game.levels().SetLevelIndex(4);
    EXPECT_EQ(game.levels().LevelIndex(), 0);
    game.levels().SetLevelIndex(2);
    EXPECT_EQ(store.GetInt("Level Index", -1), 2);
    EXPECT_FALSE(store.HasUnsavedChanges());
}

TEST_F(LevelManagementTest, ProgressionAtTheTopOfIntStaysThereInsteadOfWrapping) {
    // Starting one below the maximum, the first win reaches it and the next two must stay there,
    // as signed overflow is undefined in C++. Three levels make the index wrap during these wins;
    // nine do not.
    for (int count : {3, 9}) {
        store.SetInt("Level Index", 1);
        store.SetInt("Level Progression", std::numeric_limits<int>::max() - 1);
        ASSERT_TRUE(store.Save());
        Game game(store, Levels(count));
        game.PlayAndWin(3);
        EXPECT_EQ(game.levels().LevelProgression(), std::numeric_limits<int>::max()) << count;
        EXPECT_EQ(store.GetInt("Level Progression", -1), std::numeric_limits<int>::max());
        // Peeking ahead also counts the progression up, so it has to cope with the maximum as
        // well.
        auto next = game.levels().GetLevelWrapperEnumeratorFromCurrent();
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(next.Next().has_value());
    }
}

TEST_F(LevelManagementTest, ClearResetsIndexAndProgressionButKeepsTheSeed) {
    Game game(store, Levels(3));
    // No Save follows directly; the seed reaches the file through the saves made by the controller
    // calls below.
    store.SetInt("Level Order Seed", 12);
    game.levels().SetLevelProgression(8);
    game.levels().SetLevelIndex(2);
    platform::LogCapture log;
    game.levels().Clear();
    EXPECT_TRUE(log.Contains("[LevelController] Cleared level to 0, level progression to 1."));
    PreferenceStore reopened(folder / "prefs.sqlite3");
    EXPECT_EQ(reopened.GetInt("Level Index", -1), 0);
    EXPECT_EQ(reopened.GetInt("Level Progression", -1), 1);
    EXPECT_EQ(reopened.GetInt("Level Order Seed", -1), 12);
}

TEST_F(LevelManagementTest, AnEmptyListLogsAndLoadsNothing) {
    Game game(store, LevelManagementSettings{});
    platform::LogCapture log;
    EXPECT_FALSE(game.levels().GetLevelAtIndex(0));
    EXPECT_TRUE(log.Contains("The ordered levels list is empty! Could not load level with index 0.",
                             platform::LogLevel::Error));
    // Rejected at once, without a tick, because there is no scene to start loading.
    auto promise = game.levels().LoadCurrentLevel();
    EXPECT_TRUE(promise.IsRejected());
    // Progression still counts with no levels, so advancing must not divide by the list's length.
    game.levels().IncreaseLevel();
    EXPECT_TRUE(log.Contains(
        "[DefaultLevelManagementController] Increasing level progression from 1 -> 2."));
    EXPECT_EQ(game.levels().LevelProgression(), 2);
}

// A game closed while a level loads must let go of the load: the retrying step and the result
// once held each other, so every quit during loading leaked the whole start-up chain.
TEST_F(LevelManagementTest, ALoadStillRunningWhenTheGameEndsHoldsNothing) {
    LevelManagementSettings settings;
    settings.orderedLevels.emplace_back(kFixtures + "level_a.json");
    // `watch` tells when the load lets go: the progress callback takes a copy of `held`, and once
    // the local one is reset the callback's copy is the only owner left.
    auto held = std::make_shared<int>(0);
    std::weak_ptr<int> watch = held;
    {
        Game game(store, settings);
        auto promise = game.levels().LoadCurrentLevel([held](float) {});
        held.reset();
        promise.Then([](corvane::AbstractLevel*) {}).Done();
        // The load must still be running here; one that had settled could have dropped its
        // callback already, and the test would prove nothing.
        ASSERT_TRUE(promise.IsPending());
    }
    EXPECT_TRUE(watch.expired()) << "the pending load outlived its game";
}

TEST_F(LevelManagementTest, LoadsALevelSceneWithItsIdentityAndUnloadsIt) {
    LevelManagementSettings settings;
    settings.orderedLevels.emplace_back(kFixtures + "level_a.json");
    settings.orderedLevels.emplace_back(kFixtures + "level_b.json");
    // A set name replaces the one taken from the file. The first entry has none and is expected as
    // "level_a".
    settings.orderedLevels[1].sceneName = "Level B";
    Game game(store, settings);
    game.levels().SetLevelIndex(1);
    game.levels().SetLevelProgression(5);

    platform::LogCapture log;
    std::vector<float> progress;
    auto promise =
        game.levels().LoadCurrentLevel<TestLevel>([&](float p) { progress.push_back(p); });
    game.TickUntilSettled(promise);
    ASSERT_TRUE(promise.IsResolved()) << promise.ErrorText();
    TestLevel* level = promise.Get();
    EXPECT_EQ(level->LevelName, "Level B");
    EXPECT_EQ(level->LevelIndex, 1);
    EXPECT_EQ(level->LevelProgression, 5);
    // `rfind` with position 0 tests for a prefix: the instance id is the level's name, a space and
    // a further part that the test leaves open.
    EXPECT_EQ(level->LevelInstanceId.rfind("Level B ", 0), 0u) << level->LevelInstanceId;
    EXPECT_EQ(level->LevelNameAndProgressionFormatted(), "i_005_Level B");
    EXPECT_FALSE(progress.empty());
    EXPECT_TRUE(
        log.Contains("[DefaultLevelManagementController] Loading level Level B (scene name "
                     "= \"Level B\"). Assigned name in scene = \"" +
                     level->LevelInstanceId + "\"."));
    ASSERT_EQ(game.levels().LoadedLevels().size(), 1u);
    EXPECT_EQ(&game.levels().FirstLoadedLevel(), level);
    EXPECT_EQ(&game.levels().GetLoadedLevel<TestLevel>(0), level);
    // Loading alone does not activate a level.
    EXPECT_FALSE(level->IsActivated());

    // A second level at once, then both unloaded in load order.
    game.levels().SetLevelIndex(0);
    // Loading adds to the loaded levels and leaves the earlier one in place, hence two entries
    // below.
    auto second = game.levels().LoadCurrentLevel();
    game.TickUntilSettled(second);
    ASSERT_TRUE(second.IsResolved()) << second.ErrorText();
    EXPECT_EQ(second.Get()->LevelName, "level_a");
    EXPECT_EQ(game.levels().LoadedLevels().size(), 2u);

    auto unload = game.levels().UnloadAllLevels();
    // Unloading may finish at once or over later frames; both are accepted, provided an unfinished
    // one is still pending.
    EXPECT_TRUE(game.levels().LoadedLevels().empty() || unload.IsPending());
    game.TickUntilSettled(unload);
    EXPECT_TRUE(unload.IsResolved()) << unload.ErrorText();
    EXPECT_TRUE(game.levels().LoadedLevels().empty());
    game.world.Tick(1.0f / 60);
    EXPECT_TRUE(game.world.FindObjectsOfType<TestLevel>(true).empty());
    EXPECT_TRUE(log.Contains("Unloading level " + std::string("Level B ")));
}

TEST_F(LevelManagementTest, AMissingSceneRejectsTheLoad) {
    LevelManagementSettings settings;
    // The list has just this entry, so no other level can take its place and the load is rejected
    // instead.
    settings.orderedLevels.emplace_back(kFixtures + "no_such_level.json");
    Game game(store, settings);
    auto promise = game.levels().LoadCurrentLevel();
    game.TickUntilSettled(promise);
    EXPECT_TRUE(promise.IsRejected());
    EXPECT_TRUE(game.levels().LoadedLevels().empty());
}

// A level that cannot be played, whether its file is missing, a component of it fails as it
// starts or its scene has no context of its own (its character would never move), is reported
// and the next one plays in its place.
TEST_F(LevelManagementTest, ABrokenLevelSceneIsStoodInForByTheNextOne) {
    // `scene` is the name the broken scene would be found under, left empty for the missing file,
    // which never becomes a scene. `reported` is the part of the error log that must name the
    // cause.
    struct Case {
        const char* file;
        const char* scene;
        const char* reported;
    };
    for (const Case& c :
         {Case{"no_such_level.json", "", "failed to load"},
          Case{"level_fails_to_start.json", "Level That Fails To Start",
               "Start of FailsToStart on \"Root\" in scene \"Level That Fails To Start\" "
               "failed: Cannot subscribe to signal LevelStartSignal"},
          Case{"level_without_context.json", "Level Without Context",
               "level_without_context.json: the level scene has no SceneContext object"}}) {
        SCOPED_TRACE(c.file);
        LevelManagementSettings settings;
        settings.orderedLevels.emplace_back(kFixtures + c.file);
        settings.orderedLevels.emplace_back(kFixtures + "level_b.json");
        settings.orderedLevels[1].sceneName = "Level B";
        Game game(store, settings);
        platform::LogCapture log;
        auto promise = game.levels().LoadCurrentLevel<TestLevel>();
        // One promise covers both the failed attempt and its replacement, so the caller sees a
        // resolved load of Level B.
        game.TickUntilSettled(promise);
        ASSERT_TRUE(promise.IsResolved()) << promise.ErrorText();
        EXPECT_EQ(promise.Get()->LevelName, "Level B");
        EXPECT_TRUE(log.Contains("playing Level B in its place", platform::LogLevel::Error));
        EXPECT_TRUE(log.Contains(c.reported, platform::LogLevel::Error));
        // The broken level is gone, only its stand-in is loaded.
        game.TickUntilSettled(promise);
        EXPECT_EQ(game.levels().LoadedLevels().size(), 1u);
        if (*c.scene) {
            // Leaving the list of loaded levels is not enough: the failed scene itself must be
            // gone from the world.
            EXPECT_EQ(game.world.scenes().GetSceneByName(c.scene), nullptr);
        }
        // The stored index still names the broken level, so a mended file is played again.
        EXPECT_EQ(game.levels().LevelIndex(), 0);
    }
}

// Each step advances index and progression by one and peeks from there, so after a skip the
// sequence repeats a position rather than following the skip.
TEST_F(LevelManagementTest, TheEnumeratorPeeksFromTheCurrentLevelOn) {
    // From index 2 and progression 3 the steps peek at (2, 3), (3, 4), (4, 5), (5, 6) and so on.
    // At (4, 5) the index wraps to 0, which is disabled on the second playthrough, so level_1 is
    // given; (5, 6) wraps to 1 and gives level_1 again.
    Game game(store, Levels(4, {0}));
    game.levels().SetLevelIndex(2);
    game.levels().SetLevelProgression(3);
    auto sequence = game.levels().GetLevelWrapperEnumeratorFromCurrent();
    std::vector<std::string> names;
    for (int i = 0; i < 6; ++i) names.push_back(sequence.Next()->SceneName());
    EXPECT_EQ(names, (std::vector<std::string>{"level_2", "level_3", "level_1", "level_1",
                                               "level_2", "level_3"}));
}
