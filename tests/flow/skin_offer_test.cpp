// The classic skin offer when the fill reaches 100 %: without the video rule, buy wears the
// skin and not now keeps the worn one, both unlock it and take its cost (never below an empty
// purse), whatever the balance; with the rule, a watched video leads to the same choice, a video
// that fails leaves lose it, which lets the skin go.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/flow/signals.h"
#include "game/skins/classic_skin_progression_sub_screen.h"
#include "game/skins/skin_managers.h"
#include "platform/sdk/publisher_sdk.h"
#include "platform/store/preference_store.h"
#include "platform/ui/text.h"
#include "tests/flow/booted_game.h"

namespace stumbrix {
namespace {

struct OfferCase {
    const char* name;
    int coins;
    bool videoRule;
    platform::RewardedOutcome video;
    std::vector<const char*> presses;  // the buttons, in order
    bool unlocked, worn;
};

class SkinOfferTest : public testing::GameOnDisk, public ::testing::WithParamInterface<OfferCase> {
protected:
    void Configure(GameOptions& options, platform::World&) override {
        platform::SdkConfig sdk;
        sdk.initDelay = 0;
        sdk.consentGiven = true;
        sdk.interstitialFill = 0;
        sdk.rewardedLoad = 0.2f;
        sdk.rewardedSeconds = 1;
        sdk.rewardedOutcome = GetParam().video;
        options.sdk = sdk;
    }
    // A returning player past the first skin's unlock level, one win short of the next skin,
    // with the second skin already theirs when the video rule is to apply.
    void StoreThePast(const OfferCase& c) {
        platform::PreferenceStore store(folder_ / "prefs.sqlite3");
        store.SetInt("IsFirstLaunch", 0);
        store.SetInt("Level Index", 5);
        store.SetInt("Level Progression", 6);
        store.SetInt("Currency", c.coins);
        int unlocked = c.videoRule ? 2 : 1;
        store.SetInt("UnlockedSkinsAmount", unlocked);
        store.SetInt("UnlockableSkinIndex", unlocked);
        // One win short of the authored amount for this many unlocked skins (2, then 3).
        store.SetInt("UnlockSkinProgression", c.videoRule ? 2 : 1);
        if (c.videoRule) store.SetInt("skin_Female_Nurse Skin", 1);
        ASSERT_TRUE(store.Save());
    }
};

TEST_P(SkinOfferTest, EachChoiceDoesWhatItSays) {
    const OfferCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StoreThePast(c));
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_TRUE(RunUntil([&] { return session_->CurrentScreen() == FlowScreen::Main; }, 20));
    auto* found = dynamic_cast<ClassicSkinManager*>(&Resolve<IClassicSkinManager>());
    ASSERT_NE(found, nullptr);
    ClassicSkinManager& manager = *found;
    manager.SetVideoRuleSwitched(c.videoRule);
    Press("Play");
    ASSERT_TRUE(RunUntil([&] { return session_->IsLevelPlaying(); }, 20));
    // Wait for a video to be ready, so the rule is decided by the switch alone.
    ASSERT_TRUE(RunUntil(
        [&] { return platform::PublisherSdk::Of(*world_).IsRewardedVideoAvailable(false); }, 5));
    const int cost = manager.SkinCost();
    const int before = manager.UnlockedSkinsCount();
    session_->GameContainer()->Signals().TryFire(PlayerFinishSignal{true});
    auto& offer = Resolve<ClassicSkinProgressionSubScreenController>();
    ASSERT_TRUE(RunUntil([&] { return offer.IsChoicePending() && offer.CurrentSkinModel; }, 30));
    const std::string skin = offer.CurrentSkinModel->name;
    for (const char* role : c.presses) {
        SCOPED_TRACE(role);
        if (std::string(role) == "SdkClose") {
            // The video runs to its end (or stops itself) and the player closes it.
            ASSERT_TRUE(PressSdk("Close", 10));
            continue;
        }
        ASSERT_TRUE(PressButton(role, 10)) << role << " never showed";
    }
    EXPECT_FALSE(offer.IsChoicePending());
    // The choice is applied as the game moves on.
    ASSERT_TRUE(PressButton("Next", 10) ||
                RunUntil([&] { return session_->IsLevelPlaying(); }, 20));
    ASSERT_TRUE(RunUntil([&] { return session_->IsLevelPlaying(); }, 30));
    EXPECT_EQ(manager.UnlockedSkinsCount(), before + (c.unlocked ? 1 : 0));
    world_->Quit();
    platform::PreferenceStore store(folder_ / "prefs.sqlite3");
    EXPECT_EQ(store.HasKey("skin_" + skin), c.unlocked);
    EXPECT_EQ(store.GetString("CurrentSkinName", "") == skin, c.worn);
    EXPECT_EQ(store.GetInt("Currency", -1), c.unlocked ? std::max(0, c.coins - cost) : c.coins);
}

using platform::RewardedOutcome;
INSTANTIATE_TEST_SUITE_P(
    Choices, SkinOfferTest,
    ::testing::Values(
        OfferCase{
            "BuyWithEnoughCoins", 900, false, RewardedOutcome::Watched, {"SkinBuy"}, true, true},
        OfferCase{"BuyWhenShort", 3, false, RewardedOutcome::Watched, {"SkinBuy"}, true, true},
        OfferCase{"NotNow", 3, false, RewardedOutcome::Watched, {"SkinNotNow"}, true, false},
        OfferCase{"LoseIt", 900, true, RewardedOutcome::Watched, {"SkinLoseIt"}, false, false},
        OfferCase{"VideoWatchedThenBuy",
                  0,
                  true,
                  RewardedOutcome::Watched,
                  {"SkinVideo", "SdkClose", "SkinBuy"},
                  true,
                  true},
        OfferCase{"VideoFailedThenLoseIt",
                  900,
                  true,
                  RewardedOutcome::Cancelled,
                  {"SkinVideo", "SdkClose", "SkinLoseIt"},
                  false,
                  false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace stumbrix
