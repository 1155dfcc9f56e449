// The legendary family on the real game: when the won-level chain makes an offer, what the
// offer screen shows and when, and what watching, declining or a failed video leave stored.

#include <string>

#include "flow/booted_game.h"
#include "game/flow/signals.h"
#include "game/skins/skin_managers.h"
#include "game/skins/skin_selection.h"
#include "game/skins/ultimate_character_screen.h"
#include "game/ui/screens.h"
#include "library/persistence/data_model.h"
#include "library/persistence/skin_data_models.h"
#include "library/screens/screen_element_controller.h"
#include "platform/sdk/publisher_sdk.h"
#include "platform/store/preference_store.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace {

using stumbrix::IUltimateSkinManager;
using stumbrix::UltimateCharacterScreenController;

// The family state an offer is judged on.
struct State {
    int classicUnlocked;   // picks the classic level amount L (entry unlocked - 1)
    int classicProgress;   // counted levels towards the next classic skin
    int presented;         // classic skins presented so far
    int ultimateUnlocked;  // U
    int ultimateProgress;  // P
};

// Boots the real game with a simulated video service. Tests write the state of both families
// directly, then drive the game through signals and button presses and poll with RunUntil until
// the screen has caught up.
class UltimateSkinTest : public stumbrix::testing::BootedGame {
protected:
    // Reads videoLoad_ and outcome_, so a subclass has to set them before it calls this version.
    // Consent is given and the start delay is zero, so neither holds up the first video.
    void Configure(stumbrix::GameOptions& options, platform::World&) override {
        platform::SdkConfig sdk;
        sdk.initDelay = 0;
        sdk.consentGiven = true;
        sdk.interstitialFill = 0;
        sdk.rewardedLoad = videoLoad_;
        sdk.rewardedSeconds = 0.5f;
        sdk.rewardedOutcome = outcome_;
        options.sdk = sdk;
    }

    // Overwrites all five values, so nothing from an earlier state leaks into the next one. The
    // values go to the data models directly, without the managers' own rules.
    void Set(const State& s) {
        auto* classic = world_->FindObjectOfType<corvane::SkinDefaultDataModel>(true);
        auto* ultimate = world_->FindObjectOfType<corvane::SkinUltimateDataModel>(true);
        ASSERT_TRUE(classic && ultimate);
        classic->SetUnlockedSkinsAmount(s.classicUnlocked);
        classic->SetUnlockSkinProgression(s.classicProgress);
        Resolve<corvane::DataModel>().SetClassicSkinsPresented(s.presented);
        ultimate->SetUnlockedSkinsAmount(s.ultimateUnlocked);
        ultimate->SetUnlockSkinProgression(s.ultimateProgress);
    }
    corvane::SkinUltimateDataModel& Ultimate() {
        return *world_->FindObjectOfType<corvane::SkinUltimateDataModel>(true);
    }
    corvane::SkinDefaultDataModel& Classic() {
        return *world_->FindObjectOfType<corvane::SkinDefaultDataModel>(true);
    }
    IUltimateSkinManager& Manager() { return Resolve<IUltimateSkinManager>(); }
    UltimateCharacterScreenController& Screen() {
        return Resolve<UltimateCharacterScreenController>();
    }
    platform::PreferenceStore& Store() { return platform::PreferenceStore::Default(); }
    // An offer needs a playable video, so tests wait for one before they expect a screen.
    bool VideoReady() {
        return RunUntil([&] { return Manager().CanPlayRv(); }, 5);
    }

    // Wins the level being played; the won-level chain counts it and the win screen follows.
    void WinLevel() {
        // Fires the finish signal in the level's container instead of playing the level.
        session_->GameContainer()->Signals().TryFire(stumbrix::PlayerFinishSignal{true});
    }
    // One counted win away from an offer: classic half-way (2 of 5) after the fifth
    // presentation, the first legendary skin one level short of its amount.
    void OneWinFromAnOffer() {
        ASSERT_TRUE(VideoReady());
        Set({6, 2, 5, 0,
             Resolve<stumbrix::UltimateSkinManager>().Settings().unlockSkinLevelAmount[0] - 1});
    }
    // Showing alone isn't enough: the player must also still have a choice to make.
    bool OfferShown() {
        return RunUntil([&] { return Screen().IsShowing() && Screen().IsChoicePending(); }, 10);
    }
    // Hidden, with the choice applied.
    bool Hidden() { return !Screen().IsShowing() && !Screen().IsAnimating(); }
    // Accepts null and treats an element as shown once its animation has ended.
    bool Shown(corvane::screens::ScreenElementController* e) {
        return e && e->gameObject().ActiveInHierarchy() && !e->IsAnimating();
    }
    // Lets the video run to its end and closes it.
    void WatchVideo() {
        auto& sdk = platform::PublisherSdk::Of(*world_);
        // The dialog opens some time after the button press, and pressing Close before that would
        // find nothing.
        ASSERT_TRUE(RunUntil([&] { return sdk.OpenDialog() == platform::SdkDialog::Rewarded; }, 5));
        ASSERT_TRUE(PressSdk("Close"));
    }
    std::string Mark(const stumbrix::SkinRecord& skin) {
        // Gives store keys such as "Male_Superhero Skin_unlockable", the entry UltimatePanelTest
        // writes by hand.
        return skin->name + stumbrix::UltimateSkinManager::UnlockableByRvSuffix;
    }
    stumbrix::SkinRecord NextSkin() {
        auto next = Manager().GetNextUnlockableSkin();
        EXPECT_TRUE(RunUntil([&] { return !next.IsPending(); }, 2));
        // A rejected or still pending promise becomes null, so callers that use the record check
        // it first.
        return next.IsResolved() ? next.Get() : nullptr;
    }

    // Defaults give a video that loads quickly and is watched to the end. Subclasses change them
    // ahead of Configure.
    float videoLoad_ = 0.2f;
    platform::RewardedOutcome outcome_ = platform::RewardedOutcome::Watched;
};

TEST_F(UltimateSkinTest, AnOfferComesOnlyHalfWayThroughEveryOtherClassicCycle) {
    ASSERT_TRUE(VideoReady());
    // The shipped amounts: classic [2, 3, 3, 4, 4, 5, ...] by unlocked - 1 (6 unlocked: L = 5,
    // 14 unlocked: L = 8), legendary [4, 6, ...] by the legendary unlocked count itself.
    struct Case {
        State state;
        bool offer;
        const char* why;
    };
    // The first row meets each condition and most others break one. Progress must sit exactly on
    // the mark: with L 5 that is 2 / 5 = 0.4, while 1 / 5 and 3 / 5 are refused. With L 8 it is 4
    // / 8. Presentation counts 1 and 5 pass, 0 and 2 don't. The legendary amount is picked by U,
    // so P = 4 is enough for entry 0 but not for entry 1.
    const Case cases[] = {
        {{6, 2, 5, 0, 4}, true, "L 5: the mark is floor(2.5) / 5 = 0.4"},
        {{6, 1, 5, 0, 4}, false, "before the mark"},
        {{6, 3, 5, 0, 4}, false, "past the mark"},
        {{14, 4, 5, 0, 4}, true, "L 8: the mark is exactly 0.5"},
        {{14, 3, 5, 0, 4}, false, "L 8, one short of the mark"},
        {{5, 2, 5, 0, 4}, false, "L 4 never offers"},
        {{6, 2, 0, 0, 4}, false, "no classic skin presented yet"},
        {{6, 2, 1, 0, 4}, true, "after the first presentation"},
        {{6, 2, 2, 0, 4}, false, "the second cycle brings none"},
        {{6, 2, 5, 0, 3}, false, "the legendary progress is short of entry 0"},
        {{6, 2, 5, 1, 4}, false, "a second legendary skin needs entry 1 (6)"},
        {{6, 2, 5, 1, 6}, true, "entry 1 reached"},
        {{6, 2, 5, 5, 99}, false, "every legendary skin is unlocked"},
    };
    for (const Case& c : cases) {
        Set(c.state);
        EXPECT_EQ(Manager().UnlockNewCharacter(), c.offer) << c.why;
    }
}

TEST_F(UltimateSkinTest, WhileAnOfferIsDueTheClassicProgressWaitsAtItsMark) {
    OneWinFromAnOffer();
    WinLevel();
    ASSERT_TRUE(OfferShown());
    // The win raised the legendary count from 3 to 4 while the classic count stayed at 2. Had the
    // classic count moved on to 3, it would be past the mark and the offer would no longer be due.
    EXPECT_EQ(Classic().UnlockSkinProgression(), 2);
    EXPECT_EQ(Ultimate().UnlockSkinProgression(), 4);
}

TEST_F(UltimateSkinTest, TheVideoButtonComesFirstAndLoseItASecondLater) {
    OneWinFromAnOffer();
    WinLevel();
    ASSERT_TRUE(OfferShown());
    auto& screen = Screen();
    ASSERT_TRUE(RunUntil([&] { return Shown(screen.buyScreenElement); }, 3));
    EXPECT_FALSE(screen.loseScreenElement->gameObject().ActiveInHierarchy());
    // The condition is never true, so this just lets the game run for the whole 0.7 seconds.
    RunUntil([] { return false; }, 0.7);
    EXPECT_FALSE(screen.loseScreenElement->gameObject().ActiveInHierarchy())
        << "lose it shows within the first second";
    EXPECT_TRUE(RunUntil([&] { return Shown(screen.loseScreenElement); }, 1));
    const auto& events = platform::PublisherSdk::Of(*world_).TrackedEvents();
    bool reported = false;
    // The name is compared first, so properties.at, which throws on an absent key, is reached just
    // for the event that should carry a placement.
    for (const auto& e : events)
        reported |=
            e.name == "rv_button_shown" && e.properties.at("placement") == "UltimateSkin_RV";
    EXPECT_TRUE(reported);
}

TEST_F(UltimateSkinTest, AVideoWatchedWithinTheFirstSecondUnlocksAndLoseItNeverShows) {
    OneWinFromAnOffer();
    WinLevel();
    ASSERT_TRUE(OfferShown());
    // Taken while the offer is open; the later checks need the record after the screen has gone.
    stumbrix::SkinRecord skin = Screen().CurrentSkinModel();
    ASSERT_NE(skin, nullptr);
    // Pressed as soon as the choice is pending, ahead of the second after which the lose button
    // would appear.
    Press("UltimateWatch");
    WatchVideo();
    bool loseSeen = false;
    ASSERT_TRUE(RunUntil(
        [&] {
            // Sampled on each poll, before the exit condition, so a button that appeared briefly
            // and hid again is caught too.
            loseSeen |= Screen().loseScreenElement->gameObject().ActiveInHierarchy();
            return Shown(Screen().activateScreenElement);
        },
        5));
    EXPECT_FALSE(loseSeen);
    EXPECT_TRUE(Screen().WasRvUsed());
    // Revealed by name.
    ASSERT_TRUE(RunUntil([&] { return Shown(Screen().titleScreenElementController); }, 3));
    EXPECT_EQ(Screen().titleText->GetText(), skin->Title());
    Press("UltimateWear");
    // Taken with a video, the game moves on by itself and the choice applies as it does.
    ASSERT_TRUE(RunUntil([&] { return session_->IsLevelPlaying() && !Screen().IsShowing(); }, 15));
    // Legendary numbers start at 0 because this family has no skin owned from the start; the first
    // classic unlock gets 1.
    EXPECT_EQ(Store().GetInt(stumbrix::SkinKey(skin->name), -1), 0);
    EXPECT_EQ(Ultimate().UnlockedSkinsAmount(), 1);
    EXPECT_EQ(Ultimate().CurrentSkinName(), skin->name);
    // The shared model remembers which family is worn, so wearing a legendary skin has to switch
    // this as well as the family's own current name.
    EXPECT_TRUE(Resolve<corvane::DataModel>().IsCurrentSkinUltimate());
    EXPECT_TRUE(Manager().IsSkinActive(skin));
}

TEST_F(UltimateSkinTest, DecliningMarksTheSkinAndItCanBeTakenLaterWithAVideo) {
    OneWinFromAnOffer();
    WinLevel();
    ASSERT_TRUE(OfferShown());
    stumbrix::SkinRecord skin = Screen().CurrentSkinModel();
    ASSERT_NE(skin, nullptr);
    Press("UltimateLoseIt");
    // Stored values are read after the screen has hidden, since the choice is applied as it
    // closes.
    ASSERT_TRUE(RunUntil([&] { return Hidden(); }, 5));
    EXPECT_EQ(Store().GetInt(Mark(skin), 0), 1);
    EXPECT_EQ(Ultimate().UnlockedSkinsAmount(), 0);
    // Declining spends the progress: it falls from 4 to 0 although nothing was unlocked. That is
    // also why no new offer is due below, even with the classic count still on its mark.
    EXPECT_EQ(Ultimate().UnlockSkinProgression(), 0);
    EXPECT_EQ(Classic().UnlockSkinProgression(), 2) << "declining leaves the classic progress";
    EXPECT_FALSE(Manager().UnlockNewCharacter());
    EXPECT_NE(NextSkin(), skin) << "the next offer is the next skin";
    // The player moves on by the win screen's own button.
    Press("Next");
    ASSERT_TRUE(RunUntil([&] { return session_->IsLevelPlaying(); }, 15));
    // The mark by itself is not enough; a skin counts as unlockable by video while one can be
    // played, so the test waits for that first.
    ASSERT_TRUE(VideoReady());
    EXPECT_TRUE(Manager().IsSkinUnlockableWithRv(skin));

    // Later, for the tapped skin (as the selection panel shows it): watched, kept, not worn.
    Screen().SkinModel = skin;
    Screen().Toggle(true).Done();
    ASSERT_TRUE(OfferShown());
    Press("UltimateWatch");
    WatchVideo();
    // Keeping unlocks the skin without wearing it, which the last check of this test confirms.
    Press("UltimateKeep");
    ASSERT_TRUE(RunUntil([&] { return !Screen().IsChoicePending(); }, 5));
    // The test opened the screen itself, so it also closes it, once the choice has been made.
    Screen().Toggle(false).Done();
    ASSERT_TRUE(RunUntil([&] { return Hidden(); }, 5));
    EXPECT_FALSE(Manager().GetSkinLockStatus(skin).first);
    EXPECT_EQ(Ultimate().UnlockedSkinsAmount(), 1);
    EXPECT_FALSE(Manager().IsSkinUnlockableWithRv(skin)) << "an unlocked skin's mark is harmless";
    EXPECT_FALSE(Resolve<corvane::DataModel>().IsCurrentSkinUltimate());
}

// A load time of a million seconds means no video becomes ready during a test.
class UltimateWithoutVideosTest : public UltimateSkinTest {
protected:
    void Configure(stumbrix::GameOptions& options, platform::World& world) override {
        videoLoad_ = 1e6f;
        UltimateSkinTest::Configure(options, world);
    }
};

TEST_F(UltimateWithoutVideosTest, NoVideoMeansNoOfferAndMarkedSkinsStayOrdinary) {
    // The same state as the first row of the offer cases, so the refusal comes from the absent
    // video.
    Set({6, 2, 5, 0, 4});
    EXPECT_FALSE(Manager().UnlockNewCharacter());
    stumbrix::SkinRecord skin = NextSkin();
    ASSERT_NE(skin, nullptr);
    // Written by hand, as declining would leave it, to show that a mark without a playable video
    // has no effect.
    Store().SetInt(Mark(skin), 1);
    EXPECT_FALSE(Manager().IsSkinUnlockableWithRv(skin));
    // The won level counts for the classic family as usual.
    Set({6, 1, 5, 0, 3});
    WinLevel();
    ASSERT_TRUE(RunUntil([&] { return Classic().UnlockSkinProgression() == 2; }, 10));
    EXPECT_FALSE(Screen().IsShowing());
}

// Every video fails; the next one is ready two seconds after the last.
class UltimateFailingVideoTest : public UltimateSkinTest {
protected:
    void Configure(stumbrix::GameOptions& options, platform::World& world) override {
        outcome_ = platform::RewardedOutcome::Failed;
        // Copied from reload_ at this point, so a further subclass adjusts reload_ and not
        // videoLoad_, which would be overwritten here.
        videoLoad_ = reload_;
        UltimateSkinTest::Configure(options, world);
    }
    float reload_ = 2.0f;
};
// ... and the next one is ready at once.
class UltimateFailingVideoReloadingTest : public UltimateFailingVideoTest {
protected:
    void Configure(stumbrix::GameOptions& options, platform::World& world) override {
        // Set before the call up the chain: reload_ goes to videoLoad_ in the parent, and the base
        // then hands that to the video service.
        reload_ = 0.2f;
        UltimateFailingVideoTest::Configure(options, world);
    }
};

TEST_F(UltimateFailingVideoReloadingTest, WithAnotherVideoReadyThePlayerCanTryAgainOrLoseIt) {
    OneWinFromAnOffer();
    WinLevel();
    ASSERT_TRUE(OfferShown());
    Press("UltimateWatch");
    // Asked for within the first second, yet after the failure lose it is there.
    platform::ScreenRect rect;
    // Finding the rectangle serves as the test that the button is on screen; the coordinates
    // themselves are not used.
    ASSERT_TRUE(RunUntil([&] { return session_->FindButtonRect("UltimateLoseIt", rect); }, 5));
    // The failure did not use up the offer, so both buttons remain and the player still decides.
    EXPECT_TRUE(Screen().IsChoicePending());
    EXPECT_TRUE(session_->FindButtonRect("UltimateWatch", rect));
    Press("UltimateLoseIt");
    ASSERT_TRUE(RunUntil([&] { return Hidden(); }, 5));
    EXPECT_EQ(Ultimate().UnlockedSkinsAmount(), 0);
}

TEST_F(UltimateFailingVideoTest, AFailedVideoClosesTheOfferAndLeavesTheSkinLocked) {
    OneWinFromAnOffer();
    WinLevel();
    ASSERT_TRUE(OfferShown());
    stumbrix::SkinRecord skin = Screen().CurrentSkinModel();
    Press("UltimateWatch");
    // With no other video ready the screen closes by itself, as a rejection.
    ASSERT_TRUE(RunUntil([&] { return Hidden(); }, 10));
    EXPECT_FALSE(Screen().WasRvUsed());
    // The failed video leaves the same trace as declining: the skin stays locked and the count at
    // 0, but the mark is stored, so it can be offered again from the panel.
    EXPECT_TRUE(Manager().GetSkinLockStatus(skin).first);
    EXPECT_EQ(Ultimate().UnlockedSkinsAmount(), 0);
    EXPECT_EQ(Store().GetInt(Mark(skin), 0), 1);
}

}  // namespace

namespace {

using stumbrix::AbstractSkinListItemView;
using stumbrix::SkinSelectionController;
using stumbrix::UltimateSkinListItemView;
using stumbrix::UltimateSkinSelectionPanelView;

// The selection panel's legendary page on the main screen of a returning player who has the
// astronaut and declined the superhero.
class UltimatePanelTest : public UltimateSkinTest {
protected:
    void SetUp() override {
        UltimateSkinTest::SetUp();
        // The base class boots a game first; the restart then brings up another with these entries
        // in the store. The assertion macro stops the setup if the restart itself fails fatally.
        ASSERT_NO_FATAL_FAILURE(Restart([] {
            auto& store = platform::PreferenceStore::Default();
            // Consistent with the unlock numbering: the first legendary skin has number 0 and the
            // unlocked amount is 1.
            store.SetInt("skin_Male_Astronaut Skin", 0);
            store.SetInt("UltimateUnlockedSkinsAmount", 1);
            store.SetInt("UltimateUnlockableSkinIndex", 2);
            store.SetInt("Male_Superhero Skin_unlockable", 1);
            store.Save();
        }));
        auto& main = Resolve<stumbrix::MainScreenController>();
        // The panel is opened once the main screen has stopped animating, and the same wait
        // follows for the panel.
        ASSERT_TRUE(RunUntil([&] { return main.IsShowing() && !main.IsAnimating(); }, 10));
        ASSERT_TRUE(VideoReady());
        auto& panel = Resolve<SkinSelectionController>();
        panel.TryOpenPanel();
        ASSERT_TRUE(RunUntil([&] { return panel.IsPanelOpen() && !panel.IsAnimating(); }, 10));
        // The panels are held by a common base type, so the legendary page is picked out by a
        // cast; the assertion below catches a panel without one.
        for (auto* page : panel.panels)
            if (auto* legendary = dynamic_cast<UltimateSkinSelectionPanelView*>(page))
                page_ = legendary;
        ASSERT_NE(page_, nullptr);
        // Items are filled in after the page opens, and Item would return null until then.
        ASSERT_TRUE(RunUntil([&] { return page_->IsPopulated(); }, 10));
    }
    // Skips items that have no record yet. Null means that no item carries the name or that it is
    // of another type.
    UltimateSkinListItemView* Item(const std::string& name) {
        for (AbstractSkinListItemView* item : page_->Items())
            if (item->SkinModel && item->SkinModel->name == name)
                return dynamic_cast<UltimateSkinListItemView*>(item);
        return nullptr;
    }
    UltimateSkinSelectionPanelView* page_ = nullptr;
};

TEST_F(UltimatePanelTest, TheLegendaryPageShowsEachSkinsStateAndItsTabMovesThePages) {
    using States = AbstractSkinListItemView::States;
    auto& panel = Resolve<SkinSelectionController>();
    ASSERT_EQ(page_->Items().size(), 5u);
    EXPECT_EQ(Item("Male_Astronaut Skin")->CurrentState, States::Unlocked);
    // Declined and not owned, yet shown as Unlocked: with the mark stored and a video ready, the
    // label is what tells it apart from an owned skin.
    EXPECT_EQ(Item("Male_Superhero Skin")->CurrentState, States::Unlocked);
    EXPECT_TRUE(Item("Male_Superhero Skin")->IsRvLabelShown());
    EXPECT_FALSE(Item("Male_Astronaut Skin")->IsRvLabelShown());
    EXPECT_EQ(Item("Male_Viking Skin")->CurrentState, States::Locked);
    // Only the astronaut counts; the marked superhero is not part of the total.
    EXPECT_EQ(page_->ProgressText(), "01/5");
    // The classic page is relevant (a classic skin is worn); the legendary tab slides across.
    EXPECT_EQ(panel.ActiveTab(), 0);
    session_->GameContainer()->Signals().TryFire(stumbrix::TabClickSignal{1});
    // Gives the slide time to finish before the position is compared.
    RunUntil([] { return false; }, 0.3);
    EXPECT_EQ(panel.ActiveTab(), 1);
    EXPECT_FLOAT_EQ(panel.panelContentTransform->AnchoredPosition().x,
                    SkinSelectionController::TabX(960, 0, 40, 1));
    EXPECT_TRUE(panel.tabViews[1]->IsTabActive());
    EXPECT_FALSE(panel.tabViews[0]->IsTabActive());
    // Wearing a legendary skin from the page marks the family as worn.
    page_->OnSkinClicked(Item("Male_Astronaut Skin")->SkinModel);
    EXPECT_TRUE(Resolve<corvane::DataModel>().IsCurrentSkinUltimate());
    EXPECT_EQ(Item("Male_Astronaut Skin")->CurrentState, States::Selected);
}

TEST_F(UltimatePanelTest, TappingADeclinedSkinOffersItAndAWatchedVideoUnlocksIt) {
    UltimateSkinListItemView* hero = Item("Male_Superhero Skin");
    // The tap opens the screen for this very skin, regardless of the progress conditions that
    // govern offers after a level.
    page_->OnSkinClicked(hero->SkinModel);
    ASSERT_TRUE(OfferShown());
    EXPECT_EQ(Screen().CurrentSkinModel(), hero->SkinModel);
    Press("UltimateWatch");
    WatchVideo();
    Press("UltimateWear");
    // The page has its own record of the open offer. Waiting for both means the item has been
    // refreshed before its state is read.
    ASSERT_TRUE(RunUntil([&] { return Hidden() && !page_->IsOfferOpen(); }, 10));
    EXPECT_FALSE(hero->IsRvLabelShown());
    EXPECT_EQ(hero->CurrentState, AbstractSkinListItemView::States::Selected);
    // One legendary skin was owned before, so the second gets number 1.
    EXPECT_EQ(Store().GetInt("skin_Male_Superhero Skin", -1), 1);
    EXPECT_TRUE(Resolve<corvane::DataModel>().IsCurrentSkinUltimate());
    // Declining from the panel changes nothing stored.
    EXPECT_EQ(Ultimate().UnlockableSkinIndex(), 2);
}

TEST_F(UltimatePanelTest, WithoutAVideoADeclinedSkinIsAnOrdinaryLockedOne) {
    UltimateSkinListItemView* hero = Item("Male_Superhero Skin");
    // The video is taken elsewhere; availability changes reach the item.
    platform::PublisherSdk::Of(*world_).ShowRewardedVideo("elsewhere", [](bool) {});
    ASSERT_TRUE(RunUntil([&] { return !hero->IsRvLabelShown(); }, 2));
    EXPECT_EQ(hero->CurrentState, AbstractSkinListItemView::States::Locked);
    page_->OnSkinClicked(hero->SkinModel);
    // Half a second gives a wrongly opened offer time to appear before its absence is checked.
    RunUntil([] { return false; }, 0.5);
    EXPECT_FALSE(Screen().IsShowing());
}

}  // namespace
