/*
 * Exercises the game's data models over a real store file: what they read on a fresh install, when
 * they write, and what a clear leaves behind. A test builds a Game on a file in its own temp
 * folder, changes values through the models and then looks at the same store, or opens the file
 * again to see what was committed. Setters change only the value in memory and fire a change
 * event; the entries are written by a save, which a call, a signal, a pause, a resume, a quit or
 * the model's destruction brings about. A second Game on the same file plays the part of a
 * restart.
 */
#include "library/persistence/data_model.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "library/persistence/data_clear_event.h"
#include "library/persistence/skin_data_models.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/di/container.h"
#include "platform/store/preference_store.h"
#include "store/temp_folder.h"

using corvane::ClearDataSignal;
using corvane::DataModel;
using corvane::SaveDataSignal;
using corvane::SkinDefaultDataModel;
using corvane::SkinUltimateDataModel;
using platform::PreferenceStore;

namespace {

// The game container's part that the models need, over a real store file in a temp folder.
class Game {
public:
    // Signals, store and models are all registered before Start. The container gets this very
    // store instance, so a test that looks into it sees exactly what the models wrote.
    explicit Game(const std::filesystem::path& file) : store(file), container(world) {
        container.Signals().Declare<SaveDataSignal>();
        container.Signals().Declare<ClearDataSignal>();
        container.Bind<PreferenceStore>().FromInstance(store);
        container.Bind<DataModel>().AsSingle().NonLazy();
        container.Bind<SkinDefaultDataModel>().AsSingle().NonLazy();
        container.Bind<SkinUltimateDataModel>().AsSingle().NonLazy();
        container.Start();
    }
    // The models are bound as singles, so repeated calls give the same object and a value set
    // through one call is read back through the next.
    DataModel& data() { return container.Resolve<DataModel>(); }
    SkinDefaultDataModel& classic() { return container.Resolve<SkinDefaultDataModel>(); }
    SkinUltimateDataModel& ultimate() { return container.Resolve<SkinUltimateDataModel>(); }

    PreferenceStore store;  // outlives the world, whose models save into it as they go
    // The container is built on the world and so must be declared after it. Destruction runs the
    // other way: container, world, store.
    platform::World world;
    platform::di::Container container;
};

class DataModelTest : public ::testing::Test {
protected:
    // The path stays the same within a test, so a second Game or store opened on it reads what the
    // first one left.
    std::filesystem::path File() const { return folder / "prefs.sqlite3"; }
    TempFolder folder;
};

}  // namespace

TEST_F(DataModelTest, FreshInstallReadsEveryFallbackAndWritesNothing) {
    Game game(File());
    DataModel& d = game.data();
    // The fallback for a missing entry differs from the variable's default: haptics read false
    // here, yet a clear sets them to true.
    EXPECT_FALSE(d.IsHapticEnabled()) << "a fresh install starts with haptics off";
    EXPECT_TRUE(d.IsFirstLaunch());
    EXPECT_EQ(d.Currency(), 15);
    EXPECT_EQ(d.CurrentLevelTries(), 0);
    EXPECT_FALSE(d.IsCurrentSkinUltimate());
    EXPECT_EQ(d.WorldIndex(), 0);
    EXPECT_EQ(d.LevelsCompletedSinceNewWorld(), 0);
    EXPECT_FALSE(d.HasNewSkins());
    EXPECT_EQ(d.Version(), "");
    EXPECT_EQ(d.LevelsStartedSinceAttentionIcon(), 0);
    EXPECT_TRUE(d.IsSoundEnabled());
    EXPECT_EQ(d.LastNewSkin(), "");
    EXPECT_EQ(d.LastNewSkinType(), -1);
    EXPECT_FALSE(d.IsNotificationAuthorizationGranted());
    EXPECT_EQ(d.ClassicSkinsPresented(), 0);

    EXPECT_EQ(game.classic().CurrentSkinName(), "Male_Police Skin");
    EXPECT_EQ(game.classic().UnlockableSkinIndex(), 1);
    EXPECT_EQ(game.classic().UnlockedSkinsAmount(), 1);
    EXPECT_EQ(game.classic().UnlockSkinProgression(), 0);
    EXPECT_EQ(game.ultimate().CurrentSkinName(), "Male_Astronaut Skin");
    EXPECT_EQ(game.ultimate().UnlockableSkinIndex(), 0);
    EXPECT_EQ(game.ultimate().UnlockedSkinsAmount(), 0);
    EXPECT_EQ(game.ultimate().UnlockSkinProgression(), 0);

    // Reading a fallback must not store it, so the key stays absent until the first save.
    EXPECT_FALSE(game.store.HasUnsavedChanges());
    EXPECT_FALSE(game.store.HasKey("Currency"));
}

TEST_F(DataModelTest, ValuesSurviveARestart) {
    {
        // The inner block ends the first game, and with it closes its store, before the second one
        // opens the file.
        Game game(File());
        game.data().SetCurrency(99);
        game.data().SetIsHapticEnabled(true);
        game.data().SetVersion("1.4");
        game.classic().SetCurrentSkinName("Female_Chef Skin");
        game.ultimate().SetUnlockedSkinsAmount(2);
        // One signal has to reach all three models, as none of them is saved by name here.
        game.container.Signals().Fire<SaveDataSignal>();
    }
    Game game(File());
    EXPECT_EQ(game.data().Currency(), 99);
    EXPECT_TRUE(game.data().IsHapticEnabled());
    EXPECT_EQ(game.data().Version(), "1.4");
    EXPECT_EQ(game.classic().CurrentSkinName(), "Female_Chef Skin");
    EXPECT_EQ(game.ultimate().UnlockedSkinsAmount(), 2);
}

TEST_F(DataModelTest, EveryWriteFiresTheChangeEventAndLeavesTheStoreAlone) {
    Game game(File());
    std::vector<int> seen;
    game.data().CurrencyChange.Add([&](int v) { seen.push_back(v); });
    // 15 is already the value of a fresh install. The event fires all the same, which is why the
    // list below starts with 15.
    game.data().SetCurrency(15);  // unchanged
    game.data().SetCurrency(20);
    EXPECT_EQ(seen, (std::vector<int>{15, 20}));
    EXPECT_FALSE(game.store.HasKey("Currency"));
    game.data().Save();
    EXPECT_EQ(game.store.GetInt("Currency"), 20);
}

TEST_F(DataModelTest, ABoolEntryOtherThanOneReadsFalseAndIsSavedAsZero) {
    // Only a stored 1 means true. A stored 2, for example, reads as false, and the next save
    // replaces it with 0.
    for (int stored : {2, -1, 0}) {
        SCOPED_TRACE(stored);
        {
            PreferenceStore store(File());
            store.SetInt("IsSoundEnabled", stored);
            // Serves as the control: a proper 1 must read true and come back from the save as 1.
            store.SetInt("HasNewSkins", 1);
            ASSERT_TRUE(store.Save());
        }
        {
            Game game(File());
            EXPECT_FALSE(game.data().IsSoundEnabled());
            EXPECT_TRUE(game.data().HasNewSkins());
            game.data().Save();
        }
        PreferenceStore store(File());
        // The fallback of -99 keeps a missing entry from passing for a saved 0.
        EXPECT_EQ(store.GetInt("IsSoundEnabled", -99), 0);
        EXPECT_EQ(store.GetInt("HasNewSkins", -99), 1);
    }
}

TEST_F(DataModelTest, ClearErasesEveryModelsAndSubsystemsEntries) {
    Game game(File());
    game.data().SetCurrency(40);
    game.classic().SetUnlockedSkinsAmount(3);
    game.ultimate().SetUnlockSkinProgression(2);
    // The entries have to exist before the clear, or the checks for missing keys would prove
    // nothing about it.
    game.data().Save();
    game.classic().Save();
    game.ultimate().Save();
    // Entries other subsystems keep directly.
    for (const char* key : {"Level Index", "Level Progression", "Level Order Seed",
                            "_AFTExtendsCount", "skin_Female_Chef Skin"})
        game.store.SetInt(key, 5);
    game.store.SetFloat("_AFT", 30.0f);
    game.store.SetString("_AFTExtendsResetTime", "2026-12-22 10:00:00");
    ASSERT_TRUE(game.store.Save());

    std::vector<bool> haptics;
    game.data().IsHapticEnabledChange.Add([&](bool v) { haptics.push_back(v); });
    // Only this model is cleared, yet the store also loses the entries of the two skin models and
    // of the other subsystems. The skin models' values in memory are untouched.
    game.data().Clear();

    for (const char* key : {"Currency", "UnlockedSkinsAmount", "UltimateUnlockSkinProgression",
                            "Level Index", "Level Progression", "Level Order Seed", "_AFT",
                            "_AFTExtendsCount", "_AFTExtendsResetTime", "skin_Female_Chef Skin"})
        EXPECT_FALSE(game.store.HasKey(key)) << key;
    EXPECT_EQ(game.data().Currency(), 15);
    EXPECT_TRUE(game.data().IsHapticEnabled()) << "after a clear haptics are on";
    EXPECT_EQ(haptics, std::vector<bool>{true});
    // The models that did not clear keep their values and write them back at their next save.
    EXPECT_EQ(game.classic().UnlockedSkinsAmount(), 3);
    game.classic().Save();
    EXPECT_EQ(game.store.GetInt("UnlockedSkinsAmount"), 3);
}

TEST_F(DataModelTest, DebugClearAllWipesTheStoreAndResetsEveryModel) {
    Game game(File());
    game.data().SetCurrency(40);
    game.ultimate().SetCurrentSkinName("Male_Robot Skin");
    game.data().Save();
    game.ultimate().Save();
    platform::LogCapture log;
    // Only the store is passed in, but the live models are reset as well. This differs from Clear
    // on a single model, after which the others keep their values.
    corvane::DataClearEvent::ClearAllData(game.store);
    EXPECT_TRUE(log.Contains("[DebugOptions] All data cleared."));
    EXPECT_EQ(game.data().Currency(), 15);
    EXPECT_TRUE(game.data().IsHapticEnabled());
    EXPECT_EQ(game.ultimate().CurrentSkinName(), "Male_Astronaut Skin");
    // A second store on the same file sees only what was committed, so this shows that the wipe
    // reached the disk.
    PreferenceStore reopened(File());
    EXPECT_FALSE(reopened.HasKey("Currency"));
    EXPECT_FALSE(reopened.HasKey("UltimateCurrentSkinName"));
}

TEST_F(DataModelTest, SignalsPauseResumeQuitAndDestructionSave) {
    Game game(File());
    // Reads the entry from the live store, with -1 for a missing one. Each step below sets a new
    // number, so a value left from an earlier step cannot pass.
    auto stored = [&] { return game.store.GetInt("Currency", -1); };

    game.data().SetCurrency(1);
    game.container.Signals().Fire<SaveDataSignal>();
    EXPECT_EQ(stored(), 1);

    game.data().SetCurrency(2);
    game.world.SendApplicationPause(true);
    EXPECT_EQ(stored(), 2);
    game.data().SetCurrency(3);
    game.world.SendApplicationPause(false);
    EXPECT_EQ(stored(), 3) << "resuming saves again";

    game.data().SetCurrency(4);
    game.world.Quit();
    EXPECT_EQ(stored(), 4);
    EXPECT_FALSE(game.store.HasUnsavedChanges()) << "every save commits";

    // The 5 is never saved: the clear signal puts the currency back to 15.
    game.data().SetCurrency(5);
    game.container.Signals().Fire<ClearDataSignal>();
    EXPECT_EQ(game.data().Currency(), 15);

    game.data().SetCurrency(6);
    // The model goes with its game object and must save on the way out. The check then reads the
    // file, not the model.
    game.world.DestroyImmediate(&game.data().gameObject());
    PreferenceStore reopened(File());
    EXPECT_EQ(reopened.GetInt("Currency", -1), 6);
}

TEST_F(DataModelTest, PrefixedAndUnprefixedKeysStayApart) {
    Game game(File());
    game.classic().SetUnlockableSkinIndex(4);
    game.ultimate().SetUnlockableSkinIndex(7);
    game.classic().SetCurrentSkinName("Classic");
    game.ultimate().SetCurrentSkinName("Ultimate");
    game.classic().Save();
    game.ultimate().Save();
    EXPECT_EQ(game.store.GetInt("UnlockableSkinIndex"), 4);
    EXPECT_EQ(game.store.GetInt("UltimateUnlockableSkinIndex"), 7);
    EXPECT_EQ(game.store.GetString("CurrentSkinName"), "Classic");
    EXPECT_EQ(game.store.GetString("UltimateCurrentSkinName"), "Ultimate");

    auto vars = game.ultimate().Variables();
    // Stops the test before the indexing below could run past the end.
    ASSERT_EQ(vars.size(), 4u);
    EXPECT_EQ(vars[0].key, "UltimateCurrentSkinName");
    // The two names are built differently: the key is prefix plus name, the debug option has an
    // underscore between them. With the empty prefix of the plain model this gives "_Currency",
    // underscore included.
    EXPECT_EQ(vars[0].debugOptionName, "Ultimate_CurrentSkinName");
    EXPECT_EQ(game.data().Variables()[2].debugOptionName, "_Currency");
}

TEST_F(DataModelTest, ValuesCanBeReadAndWrittenByName) {
    Game game(File());
    std::vector<std::string> seen;
    game.data().VersionChange.Add([&](std::string v) { seen.push_back(v); });
    // Values travel as a variant, so the text is passed as a std::string to match the variable's
    // type exactly. The int in the throwing call below does not match.
    game.data().SetValue("Version", std::string("1.3"));
    EXPECT_EQ(game.data().Version(), "1.3");
    EXPECT_EQ(std::get<std::string>(game.data().GetValue("Version")), "1.3");
    // A write by name fires the same change event as the typed setter.
    EXPECT_EQ(seen, std::vector<std::string>{"1.3"});
    EXPECT_THROW(game.data().SetValue("Version", 3), std::invalid_argument);
    EXPECT_THROW(game.data().GetValue("NoSuchThing"), std::invalid_argument);

    auto definition = game.data().Definition();
    ASSERT_EQ(definition.variables.size(), 15u);
    EXPECT_EQ(definition.variables[0].name, "IsHapticEnabled");
    // Defaults are listed as text. This is the value a clear restores, not the false that a fresh
    // install reads.
    EXPECT_EQ(definition.variables[0].defaultValue, "true");
    // Counting from 0, entry 12 is LastNewSkinType, whose -1 stands for no skin type yet.
    EXPECT_EQ(definition.variables[12].defaultValue, "-1");
}
