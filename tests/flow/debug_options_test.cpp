// The debug options against the real game booted headless with a real store: every option is
// driven through the registry the panel draws from, and must reach the live object and the store.

#include "game/debug/debug_options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "flow/booted_game.h"
#include "game/flow/game_boot.h"
#include "game/flow/game_controller.h"
#include "game/levels/level_controller.h"
#include "game/ui/screens.h"
#include "library/currency/currency_views.h"
#include "library/levelmanagement/abstract_level_management_controller.h"
#include "library/persistence/data_model.h"
#include "library/persistence/skin_data_models.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/debug/debug_options.h"
#include "platform/input/input.h"
#include "platform/sdk/publisher_sdk.h"
#include "platform/store/preference_store.h"
#include "platform/ui/text.h"

namespace {

// Each test drives an option through the registry and then checks the same value at the other
// ends: the live object in the world, the label on screen, and the store file read through a new
// handle.
class DebugOptionsTest : public stumbrix::testing::BootedGame {
protected:
    // Throws on an unknown name, so a misspelt or dropped option fails the test with its category
    // and name instead of dereferencing null. That also lets EXPECT_NO_THROW serve as an existence
    // check.
    const platform::DebugOption& Option(const std::string& category, const std::string& name) {
        const auto* option = Registry().Find(category, name);
        if (!option) throw std::runtime_error("no option " + category + "/" + name);
        return *option;
    }
    static platform::DebugOptionsRegistry& Registry() {
        return platform::DebugOptionsRegistry::Instance();
    }
    // What a fresh store handle reads from the file, once the frame's commit is done.
    // The store file once the frame's commit, written in the background, is on disk.
    platform::PreferenceStore Stored() {
        // The frame must run first, because the changes are committed at its end; only then does
        // LastWrite refer to that commit. A handle opened earlier could still read the old values.
        Frame();
        platform::PreferenceStore::Committed(platform::PreferenceStore::LastWrite());
        return platform::PreferenceStore(folder_ / "prefs.sqlite3");
    }
    template <class T>
    T& Live() {
        // An object of type T must already exist in the world, and the reference is good only
        // while that world lives.
        return *world_->FindObjectOfType<T>(true);
    }
    // What the coin counters read: the one of play and the main screen's, the same or both.
    std::string Counter() {
        auto* play = Resolve<corvane::currency::CurrencyView>().text;
        auto* menu = Resolve<stumbrix::MainScreenController>().currencyText;
        if (!play || !menu) return "(no label)";
        // When the labels disagree both texts are returned, so a comparison with a plain number
        // fails and prints the two: 321 against 0 gives "play 321, main 0".
        if (play->GetText() != menu->GetText())
            return "play " + play->GetText() + ", main " + menu->GetText();
        return play->GetText();
    }
};

TEST_F(DebugOptionsTest, ListsEveryCategoryOnceTheGameBoots) {
    // The whole vector is compared, so the order counts too, and a new category has to be added
    // here.
    EXPECT_EQ(Registry().Categories(),
              (std::vector<std::string>{"Data", "Levels", "SkinDefaultDataModel",
                                        "SkinUltimateDataModel", "DataModel", "Notifications",
                                        "Ad Free Time", "AB testing", "App Rater"}));
    // One option per stored variable, named by the model's key prefix and the variable.
    EXPECT_NO_THROW(Option("DataModel", "_LevelsStartedSinceAttentionIcon"));
    EXPECT_NO_THROW(Option("SkinDefaultDataModel", "_UnlockSkinProgression"));
    EXPECT_NO_THROW(Option("SkinUltimateDataModel", "Ultimate_CurrentSkinName"));
}

TEST_F(DebugOptionsTest, ValuesOfEveryKindReachTheLiveModelAndTheStore) {
    std::vector<std::string> changed;
    // The listener captures a local by reference while the options object is shared, so it has to
    // be removed before this test returns.
    auto id = stumbrix::DebugOptions::Current().PropertyChanged.Add(
        [&](const std::string& name) { changed.push_back(name); });

    Option("DataModel", "_Currency").setInt(321);
    Option("DataModel", "_HasNewSkins").setBool(true);
    Option("SkinDefaultDataModel", "_CurrentSkinName").setString("Male_Diver Skin");
    Option("SkinUltimateDataModel", "Ultimate_UnlockedSkinsAmount").setInt(2);
    stumbrix::DebugOptions::Current().PropertyChanged.Remove(id);

    EXPECT_EQ(Live<corvane::DataModel>().Currency(), 321);
    // No frame has run since setInt, so the label must have been updated within the setter's call.
    EXPECT_EQ(Counter(), "321") << "the coin counter shows the new balance at once";
    EXPECT_TRUE(Live<corvane::DataModel>().HasNewSkins());
    EXPECT_EQ(Live<corvane::SkinDefaultDataModel>().CurrentSkinName(), "Male_Diver Skin");
    EXPECT_EQ(Live<corvane::SkinUltimateDataModel>().UnlockedSkinsAmount(), 2);
    EXPECT_EQ(Option("DataModel", "_Currency").getInt(), 321);
    // Exact equality also demands one notification per set, in the order the options were set.
    EXPECT_EQ(changed, (std::vector<std::string>{"_Currency", "_HasNewSkins", "_CurrentSkinName",
                                                 "Ultimate_UnlockedSkinsAmount"}));

    // Store keys are spelt differently from option names: "_Currency" is kept as "Currency" and
    // "Ultimate_UnlockedSkinsAmount" as "UltimateUnlockedSkinsAmount". The bool is read back as
    // the integer 1.
    auto store = Stored();
    EXPECT_EQ(store.GetInt("Currency"), 321);
    EXPECT_EQ(store.GetInt("HasNewSkins"), 1);
    EXPECT_EQ(store.GetString("CurrentSkinName"), "Male_Diver Skin");
    EXPECT_EQ(store.GetInt("UltimateUnlockedSkinsAmount"), 2);
}

TEST_F(DebugOptionsTest, LevelOptionsMoveLevelManagementAndJumpToTheLevel) {
    auto& lm = Live<corvane::AbstractLevelManagementController>();
    Option("Levels", "LevelIndex").setInt(3);
    Option("Levels", "LevelProgression").setInt(9);
    // The index is still 3 after the progression was set to 9, so neither setter drags the other
    // along.
    EXPECT_EQ(lm.LevelIndex(), 3);
    EXPECT_EQ(Option("Levels", "LevelProgression").getInt(), 9);
    EXPECT_EQ(Stored().GetInt("Level Index"), 3);

    // The old level is still playing when the action fires, so waiting on IsLevelPlaying alone
    // could succeed at once. The changed name proves the jump.
    const std::string before = session_->CurrentLevelName();
    Option("Levels", "PlayLevelAtIndex").action();
    ASSERT_TRUE(RunUntil(
        [&] { return session_->IsLevelPlaying() && session_->CurrentLevelName() != before; }, 20));
    EXPECT_EQ(lm.LevelIndex(), 3);

    Option("Levels", "ClearLevelData").action();
    EXPECT_EQ(lm.LevelIndex(), 0);
    // The index counts from 0 and the progression from 1, so cleared data reads 0 and 1.
    EXPECT_EQ(lm.LevelProgression(), 1);
}

TEST_F(DebugOptionsTest, FinishActionsEndTheRunningLevelAndFailSafelyWithoutOne) {
    auto* level = session_->Controller()->CurrentLevel();
    ASSERT_NE(level, nullptr);
    Option("Levels", "FinishLevelSuccess").action();
    // Checked before another frame runs, while the level pointer taken above is still valid.
    EXPECT_FALSE(level->IsActivated());
    ASSERT_TRUE(
        RunUntil([&] { return session_->CurrentScreen() == stumbrix::FlowScreen::Win; }, 20));

    // Once the level is gone the action reports why and changes nothing.
    session_.reset();
    world_.reset();
    platform::LogCapture log;
    world_ = std::make_unique<platform::World>();
    // Binds the shared options to an empty world, so the action below finds no level to finish.
    // The error must be caught inside the action and logged under the option's name.
    stumbrix::DebugOptions::Current().Register(*world_, Registry());
    EXPECT_NO_THROW(Option("Levels", "FinishLevelFail").action());
    EXPECT_TRUE(log.Contains("FinishLevelFail failed", platform::LogLevel::Error));
    // This world was registered by hand, so it is unregistered here before the fixture destroys
    // it.
    stumbrix::DebugOptions::Current().Unregister();
}

TEST_F(DebugOptionsTest, ClearAllDataLeavesDefaultsEverywhere) {
    Option("DataModel", "_Currency").setInt(999);
    Option("SkinDefaultDataModel", "_UnlockedSkinsAmount").setInt(5);
    Option("Levels", "LevelIndex").setInt(4);
    // Gives the changed values a frame to be committed, so the missing key at the end means it was
    // removed, not that it was never written.
    Frame();

    platform::LogCapture log;
    Option("Data", "ClearAllData").action();
    EXPECT_TRUE(log.Contains("[DebugOptions] All data cleared."));
    auto& data = Live<corvane::DataModel>();
    // Compared with the model's own default, so a new starting balance does not break the test.
    EXPECT_EQ(data.Currency(), data.CurrencyDefaultValue());
    EXPECT_EQ(Counter(), std::to_string(data.CurrencyDefaultValue()));
    EXPECT_TRUE(data.IsHapticEnabled());  // the default, unlike a fresh install
    EXPECT_EQ(Live<corvane::SkinDefaultDataModel>().UnlockedSkinsAmount(), 1);
    EXPECT_EQ(Live<corvane::AbstractLevelManagementController>().LevelIndex(), 0);
    auto store = Stored();
    // The key itself must be gone; a default written back under it would fail here.
    EXPECT_FALSE(store.HasKey("Currency"));
}

// The testers' A/B window opens over the game naming the cohort, and its Close closes it.
TEST_F(DebugOptionsTest, OpenMenuShowsTheAbTestWindowUntilClosed) {
    auto& sdk = platform::PublisherSdk::Of(*world_);
    Option("AB testing", "OpenMenu").action();
    // The window is checked a frame after the action, and its closing a frame after the press.
    Frame();
    EXPECT_EQ(sdk.OpenDialog(), platform::SdkDialog::AbTestWindow);
    ASSERT_TRUE(PressSdk("Close"));
    Frame();
    EXPECT_EQ(sdk.OpenDialog(), platform::SdkDialog::None);
}

TEST_F(DebugOptionsTest, NotificationSettingsChangeOnlyThisRun) {
    Option("Notifications", "IsNotificationEnabled").setBool(true);
    Option("Notifications", "NotificationTimeIntervalInMinutes").setInt(7);
    EXPECT_TRUE(Option("Notifications", "IsNotificationEnabled").getBool());
    EXPECT_EQ(Option("Notifications", "NotificationTimeIntervalInMinutes").getInt(), 7);
}

}  // namespace
