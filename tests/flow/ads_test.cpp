// Ads, the loading screen and the rating prompt in the real game booted headless, against the
// simulated publisher SDK configured per case.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "flow/booted_game.h"
#include "game/flow/game_boot.h"
#include "game/flow/game_controller.h"
#include "game/flow/loading_screen_controller.h"
#include "game/flow/signals.h"
#include "game/levels/level_controller.h"
#include "game/monetisation/ad_free_time.h"
#include "game/monetisation/json_helper.h"
#include "game/monetisation/pellow_mixel_mediator.h"
#include "game/monetisation/rating_controller.h"
#include "game/skins/skin_managers.h"
#include "game/ui/ad_load_screen.h"
#include "game/ui/ad_views.h"
#include "game/ui/screens.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/world.h"
#include "platform/di/container.h"
#include "platform/input/input.h"
#include "platform/sdk/publisher_sdk.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace {

using platform::PublisherSdk;
using platform::SdkConfig;
using platform::SdkDialog;
using stumbrix::AdLoadScreenController;
using stumbrix::PellowMixelMediator;

// An SDK that initialises at once and answers fast, with the consent already given.
SdkConfig Quick() {
    // Tests change single fields of this before booting: an initDelay of 3 makes the SDK report
    // late, and -1 makes it never report.
    SdkConfig c;
    c.initDelay = 0;
    c.consentGiven = true;
    c.interstitialLoad = 0.5f;
    c.interstitialSeconds = 1;
    c.rewardedLoad = 0.5f;
    c.rewardedSeconds = 1;
    return c;
}

class AdsTest : public stumbrix::testing::GameOnDisk {
protected:
    // The minimum loading time is set through a static call and outlives the session, so it goes
    // back to 1.5 s for whichever test runs next.
    void TearDown() override {
        GameOnDisk::TearDown();
        stumbrix::LoadingScreenController::SetMinimumSeconds(1.5f);
    }
    // Reads config_ and fastLoading_, which is why Boot fills both before it launches.
    void Configure(stumbrix::GameOptions& options, platform::World& world) override {
        world.GetSystem<platform::UiSystem>().readInput = true;
        options.fastLoading = fastLoading_;
        if (!fastLoading_) stumbrix::LoadingScreenController::SetMinimumSeconds(1.5f);
        options.sdk = config_;
    }

    void Boot(SdkConfig config, bool fastLoading = true) {
        config_ = config;
        fastLoading_ = fastLoading;
        // Notes whether the overlay showed on some frame, even if it is gone again when the test
        // looks. Nothing is recorded until Overlay() has set the pointer.
        eachFrame_ = [this] {
            if (overlay_ && overlay_->IsShowing()) overlaySeen_ = true;
        };
        // A fatal assertion leaves just the function it stands in; this macro makes a failure
        // inside Launch stop Boot as well.
        ASSERT_NO_FATAL_FAILURE(Launch());
    }
    // Booted and through the start-up chain.
    void Start(SdkConfig config) {
        Boot(config);
        // The controller is tested for null first because the predicate also runs while the game
        // is still loading. The limit is 20 s.
        ASSERT_TRUE(RunUntil([&] { return Controller() && Controller()->IsStarted(); }, 20));
    }

    // Dereferences without a check, so the game container must exist: call it after Start, or
    // after waiting for GameContainer() as the availability test does.
    platform::di::Container& Game() { return *session_->GameContainer(); }
    stumbrix::GameController* Controller() { return session_->Controller(); }
    PellowMixelMediator& Mediator() { return Game().Resolve<PellowMixelMediator>(); }
    PublisherSdk& Sdk() { return PublisherSdk::Of(*world_); }
    // Also stores the pointer for the per-frame hook. It belongs to the current session's
    // container and has to be fetched again after a new boot.
    AdLoadScreenController& Overlay() {
        overlay_ = &Game().Resolve<AdLoadScreenController>();
        return *overlay_;
    }
    // Each comparison adds 0 or 1. The name is tested first, so the "ad" property is looked up on
    // ad requests alone and not on events that may lack it.
    int Requests(const std::string& ad) {
        int n = 0;
        for (auto& e : Sdk().TrackedEvents())
            n += e.name == "ad_request" && e.properties.at("ad") == ad;
        return n;
    }

    SdkConfig config_;
    bool fastLoading_ = true;
    AdLoadScreenController* overlay_ = nullptr;
    bool overlaySeen_ = false;
};

TEST_F(AdsTest, AnInterstitialAnsweredWithinATenthOfASecondNeverShowsTheOverlay) {
    SdkConfig config = Quick();
    // A fill of 0 leaves the request without an ad. The promise still resolves, so a caller
    // waiting for the interstitial goes on with its flow.
    config.interstitialFill = 0;
    Start(config);
    Overlay();
    auto done = Mediator().TryShowInterstitialAd();
    ASSERT_TRUE(RunUntil([&] { return !done.IsPending(); }, 2));
    EXPECT_TRUE(done.IsResolved());
    // Half a second more would catch an overlay that was merely delayed and came up after the
    // answer.
    Run(0.5);
    EXPECT_FALSE(overlaySeen_);
}

TEST_F(AdsTest, ASlowInterstitialIsCoveredByTheOverlayUntilItIsClosed) {
    Start(Quick());
    Overlay();
    Sdk().SetInterstitialAdsDisplayConditions({});  // no pacing
    auto done = Mediator().TryShowInterstitialAd();
    // The overlay must be up before the ad is closed; waiting for it first proves that it covered
    // the wait and did not just flash at the end.
    ASSERT_TRUE(RunUntil([&] { return overlay_->IsShowing(); }, 0.3));
    ASSERT_TRUE(PressSdk("Close"));
    ASSERT_TRUE(RunUntil([&] { return done.IsResolved(); }, 3));
    // The overlay is gone by the time the flow goes on.
    EXPECT_FALSE(overlay_->IsShowing());
    EXPECT_EQ(Sdk().InterstitialImpressions(), 1);
}

TEST_F(AdsTest, AVideoFailingAtOnceStillSaysVideoUnavailableBeforeRejecting) {
    SdkConfig config = Quick();
    config.rewardedOutcome = platform::RewardedOutcome::Failed;
    Start(config);
    Overlay();
    // The video takes half a second to load, and showing it before then would test a missing video
    // instead of a failing one.
    ASSERT_TRUE(RunUntil([&] { return Mediator().IsRvAvailable(); }, 2));
    auto watched = Mediator().ShowRv("Skip Level");
    // The message is gone again by the time the promise settles, so the predicate looks for it on
    // its way and stores the hit. The pointer and the active state are checked before the text is
    // read, since the overlay can show without its message.
    bool messageSeen = false;
    ASSERT_TRUE(RunUntil(
        [&] {
            if (overlay_->IsShowing() && overlay_->message &&
                overlay_->message->gameObject().ActiveInHierarchy() &&
                overlay_->message->GetText() == "Video unavailable")
                messageSeen = true;
            return !watched.IsPending();
        },
        5));
    EXPECT_TRUE(messageSeen);
    ASSERT_TRUE(watched.IsRejected());
    // The error handed to the caller is a fixed text of its own, separate from the "Video
    // unavailable" the player reads.
    EXPECT_EQ(platform::ErrorMessage(watched.Error()), PellowMixelMediator::kRvNotWatched);
    EXPECT_FALSE(overlay_->IsShowing());
}

// A video that could be watched still rejects when it is skipped, and a cancelled one rejects
// although it is closed in the same way as a watched one.
TEST_F(AdsTest, RewardedVideosResolveOnlyWhenWatched) {
    struct Case {
        platform::RewardedOutcome outcome;
        const char* press;
        bool watched;
    };
    using O = platform::RewardedOutcome;
    for (const Case& c : {Case{O::Watched, "Close", true}, Case{O::Watched, "Skip", false},
                          Case{O::Cancelled, "Close", false}}) {
        SCOPED_TRACE(std::string(platform::RewardedOutcomeName(c.outcome)) + " " + c.press);
        SdkConfig config = Quick();
        config.rewardedOutcome = c.outcome;
        Start(config);
        ASSERT_TRUE(RunUntil([&] { return Mediator().IsRvAvailable(); }, 2));
        auto watched = Mediator().ShowRv("Unlock Ultimate Character");
        ASSERT_TRUE(PressSdk(c.press));
        // Skipping leaves the ad on screen, so it has to be closed as well before the promise
        // settles.
        if (std::string(c.press) == "Skip") {
            ASSERT_TRUE(PressSdk("Close"));
        }
        ASSERT_TRUE(RunUntil([&] { return !watched.IsPending(); }, 5));
        EXPECT_EQ(watched.IsResolved(), c.watched);
        // The session goes before the world it runs in, and the next pass boots a fresh pair.
        session_.reset();
        world_.reset();
    }
}

TEST_F(AdsTest, AvailabilityIsRelayedAsAnEventAndASignal) {
    SdkConfig config = Quick();
    // The longer load leaves time to subscribe before the video arrives. For the same reason the
    // test uses Boot and subscribes as soon as the container exists, instead of waiting for the
    // whole start-up chain.
    config.rewardedLoad = 1;
    Boot(config);
    ASSERT_TRUE(RunUntil([&] { return session_->GameContainer() != nullptr; }, 5));
    std::vector<bool> events, signals;
    Mediator().OnRvLoadedChange.Add([&](bool loaded) { events.push_back(loaded); });
    Game().Signals().Subscribe<stumbrix::RvLoadedSignal>(
        [&](const stumbrix::RvLoadedSignal& s) { signals.push_back(s.IsLoaded); });
    ASSERT_TRUE(RunUntil([&] { return Mediator().IsRvAvailable(); }, 3));
    Run(0.1);
    // Showing the video uses it up, which brings the change back to false. How the video ends does
    // not matter here, so a rejection is swallowed.
    Mediator().ShowRv("AFT").Catch([](auto&) {}).Done();
    Run(0.3);
    EXPECT_EQ(events, (std::vector<bool>{true, false}));
    // The signal must carry the same values in the same order as the event: true once loaded, then
    // false once shown.
    EXPECT_EQ(signals, events);
}

// Ad-free time as the next subsystem will report it.
class AlwaysAdFree : public stumbrix::IAdFreeTime {
public:
    bool IsActive() const override { return true; }
};

TEST_F(AdsTest, DuringAdFreeTimeNoInterstitialIsAskedForAndNoBannerOrCrossPromoShows) {
    Start(Quick());
    ASSERT_TRUE(RunUntil([&] { return Sdk().IsBannerShown(); }, 3));  // turned on at start
    AlwaysAdFree adFree;
    // Bound after the game has started, so the calls below have to heed an ad-free state that was
    // set up after boot.
    Game().Bind<stumbrix::IAdFreeTime>().FromInstance(adFree);
    // The banner was up, so it is taken down first. Asking for it again then tests that showing is
    // refused, not that a visible banner gets hidden.
    Mediator().ToggleShowBanner(false);
    // Requests made during start-up are already in the list, so the later check compares against
    // this count and not against zero.
    int before = Requests("interstitial");
    auto done = Mediator().TryShowInterstitialAd();
    // No frame has run since the call: the promise comes back already resolved, and the caller
    // loses no time.
    EXPECT_TRUE(done.IsResolved());
    Mediator().ToggleShowBanner(true);
    Mediator().ToggleShowCrossPromo(true);
    Run(0.2);
    EXPECT_EQ(Requests("interstitial"), before);
    EXPECT_FALSE(Sdk().IsBannerShown());
    EXPECT_FALSE(Sdk().IsCrossPromoShown());
}

TEST_F(AdsTest, TheLoadingScreenWaitsForTheSdkNotice) {
    SdkConfig config = Quick();
    // The SDK reports at 3 s. At 2.5 s the main scene must still be missing, and the game may
    // start no earlier than 3 s.
    config.initDelay = 3;
    Boot(config);
    Run(2.5);
    EXPECT_EQ(world_->scenes().GetSceneByName("Main Scene"), nullptr);
    EXPECT_EQ(session_->CurrentScreen(), stumbrix::FlowScreen::Loading);
    ASSERT_TRUE(RunUntil([&] { return Controller() && Controller()->IsStarted(); }, 10));
    EXPECT_GE(world_->time().time, 3.0);
}

TEST_F(AdsTest, AnSdkThatNeverInitialisesTimesOutAndTheGameStartsWithoutAds) {
    SdkConfig config = Quick();
    // The SDK stays silent, so the loading screen gives up after 10 s. The 30 s limit below leaves
    // room for that wait and the rest of the start-up.
    config.initDelay = -1;
    platform::LogCapture log;
    Boot(config);
    ASSERT_TRUE(RunUntil([&] { return Controller() && Controller()->IsStarted(); }, 30));
    EXPECT_TRUE(
        log.Contains("[LoadingScreenController] The publisher SDK did not report its "
                     "initialisation within 10 s; starting without ads",
                     platform::LogLevel::Warning));
    EXPECT_GE(world_->time().time, 10.0);
    auto done = Mediator().TryShowInterstitialAd();
    // Without a working SDK the promise must still settle within a second; otherwise the flow that
    // awaits it would hang.
    ASSERT_TRUE(RunUntil([&] { return !done.IsPending(); }, 1));
    EXPECT_FALSE(Sdk().IsBannerShown());
    EXPECT_FALSE(Mediator().IsRvAvailable());
    EXPECT_EQ(Sdk().InterstitialImpressions(), 0);
}

TEST_F(AdsTest, TheLoadingScreenStaysAtLeastOneAndAHalfSeconds) {
    Boot(Quick(), /*fastLoading=*/false);
    double removedAt = -1;
    bool seen = false;
    // Removal counts only after the screen was seen once; otherwise the frames before it is
    // created would pass for its end. That is why seen is updated after the check: absent gives
    // -1, present sets seen, and the next absence stores the time, which ends the wait.
    ASSERT_TRUE(RunUntil(
        [&] {
            bool up = world_->FindObjectOfType<stumbrix::LoadingScreenController>(true);
            if (seen && !up) removedAt = world_->time().time;
            seen = seen || up;
            return removedAt >= 0;
        },
        10));
    EXPECT_GE(removedAt, 1.5);
}

TEST_F(AdsTest, TheProgressBarIgnoresLowerLevelReports) {
    Boot(Quick());
    stumbrix::LoadingScreenController* loading = nullptr;
    // Waits until the bar has begun to move, so the two reports below meet a running screen.
    ASSERT_TRUE(RunUntil(
        [&] {
            loading = world_->FindObjectOfType<stumbrix::LoadingScreenController>(true);
            return loading && loading->ShownProgress() > 0;
        },
        2));
    loading->UpdateProgress(0.8f);
    Frame();
    float high = loading->ShownProgress();
    // A report of 0.2 after 0.8 must not pull the bar back. The check is "at least", since the bar
    // may go on rising between the two frames.
    loading->UpdateProgress(0.2f);
    Frame();
    EXPECT_GE(loading->ShownProgress(), high);
}

TEST_F(AdsTest, F9WinsTheRunningLevel) {
    Start(Quick());
    ASSERT_TRUE(RunUntil([&] { return session_->IsLevelPlaying(); }, 20));
    bool won = false;
    session_->SetLevelFinishedCallback(
        [&](const stumbrix::LevelFinishedInfo& info) { won = info.success; });
    // Without the developers' tools (a player's game), the key does nothing.
    auto& input = world_->GetSystem<platform::Input>();
    input.SetDebugKeys(false);
    input.KeyDown("F9");
    Run(1);
    EXPECT_FALSE(won);
    EXPECT_TRUE(session_->IsLevelPlaying());
    // The same key is pressed again in the same level, so the debug switch alone makes the
    // difference.
    input.SetDebugKeys(true);
    input.KeyDown("F9");
    ASSERT_TRUE(RunUntil([&] { return won; }, 5));
    // The win screen follows, with no tap in the level first (the tap tutorial is still up).
    auto& win = Game().Resolve<stumbrix::WinScreenController>();
    EXPECT_TRUE(RunUntil([&] { return win.IsShowing(); }, 15));
}

// The level's objective fades on its own a few seconds into a level; a win at any moment around
// then still hides the gameplay screen and reaches the win screen.
TEST_F(AdsTest, AWinAtAnyMomentOfTheFirstSecondsReachesTheWinScreen) {
    // Stays 0 until the first pass has read the real value from the gameplay screen. Later passes
    // then move on in steps of 0.1 s until half a second past it: a reading time of 3 s would give
    // delays from 0 to about 3.5 s.
    float readSeconds = 0;
    for (float delay = 0; delay == 0 || delay <= readSeconds + 0.5f; delay += 0.1f) {
        SCOPED_TRACE(::testing::Message() << "F9 " << delay << " s into the level");
        session_.reset();
        world_.reset();
        // Each pass starts without the files of the one before, so the level is again the first.
        // The folder is removed once session and world are gone and nothing is using it.
        std::filesystem::remove_all(folder_);
        Start(Quick());
        ASSERT_TRUE(RunUntil([&] { return session_->IsLevelPlaying(); }, 20));
        readSeconds = Game().Resolve<stumbrix::GameplayScreenController>().objectiveReadSeconds;
        Run(delay);
        world_->GetSystem<platform::Input>().KeyDown("F9");
        auto& win = Game().Resolve<stumbrix::WinScreenController>();
        ASSERT_TRUE(RunUntil([&] { return win.IsShowing(); }, 15));
    }
}

TEST_F(AdsTest, ThePrivacyButtonOpensThePrivacySettings) {
    Start(Quick());
    session_->GameContainer()->Resolve<stumbrix::SettingsScreenController>().Toggle(true).Done();
    platform::GameObject* button = nullptr;
    // The button exists before it can be pressed. The ray through its centre has to hit the button
    // itself, which fails while something else lies on top or the screen is not yet in place.
    ASSERT_TRUE(RunUntil(
        [&] {
            button = world_->Find("Privacy Button");
            return button && world_->GetSystem<platform::UiSystem>()
                                     .Raycast(world_->GetSystem<platform::UiSystem>()
                                                  .ScreenRectOf(*button)
                                                  ->Center())
                                     .object == button;
        },
        5));
    // Clicks at the screen position instead of calling the handler, so the wiring of the button is
    // tested too.
    world_->GetSystem<platform::UiSystem>().SimulateClick(
        world_->GetSystem<platform::UiSystem>().ScreenRectOf(*button)->Center());
    ASSERT_TRUE(RunUntil([&] { return Sdk().OpenDialog() == SdkDialog::PrivacySettings; }, 2));
    ASSERT_TRUE(PressSdk("Close"));
    EXPECT_EQ(Sdk().OpenDialog(), SdkDialog::None);
}

// A classic family whose unlocked count the test sets.
class CountedSkins : public stumbrix::ClassicSkinManager {
public:
    int unlocked = 1;
    int UnlockedSkinsCount() const override { return unlocked; }
};

// The concrete record type tells a classic skin from an ultimate one; the signal carries both
// through the same shared base pointer.
template <class Record>
stumbrix::SkinRecord Skin(const std::string& name) {
    auto record = std::make_shared<Record>();
    record->name = name;
    return record;
}

TEST(RatingControllerTest, TheFirstThirdAndFifthClassicUnlockOfferTheRatingPrompt) {
    platform::World world;
    platform::di::Container container(world);
    CountedSkins& skins = *world.CreateObject("Skins")->AddComponent<CountedSkins>();
    container.Bind<stumbrix::IClassicSkinManager>().FromInstance(skins);
    // The signal is declared before the container starts the controller that reacts to it.
    container.Signals().Declare<stumbrix::UnlockSkinSignal>(true);
    container.Bind<stumbrix::RatingController>().AsSingle().NonLazy();
    container.Start();
    world.Tick(1.0f / 60);
    platform::LogCapture log;
    std::vector<int> offeredAt;
    for (int count = 1; count <= 6; ++count) {
        skins.unlocked = count;
        // Clearing the log ties a hit to this count alone. The count is set before the signal
        // fires, because the controller asks for it while handling the signal.
        log.Clear();
        container.Signals().TryFire(stumbrix::UnlockSkinSignal{
            Skin<stumbrix::ClassicSkinModel>("Skin " + std::to_string(count))});
        if (log.Contains("[RatingController] Try showing app rater")) offeredAt.push_back(count);
    }
    EXPECT_EQ(offeredAt, (std::vector<int>{1, 3, 5}));
    // Ultimate skins never ask.
    skins.unlocked = 7;
    log.Clear();
    container.Signals().TryFire(
        stumbrix::UnlockSkinSignal{Skin<stumbrix::UltimateSkinModel>("Hero")});
    EXPECT_FALSE(log.Contains("Try showing app rater"));
    // Needs neither an unlock nor a matching count; after one more frame the prompt is open in the
    // SDK.
    container.Resolve<stumbrix::RatingController>().ForceShow();
    world.Tick(1.0f / 60);
    EXPECT_TRUE(log.Contains("[RatingController] Force showing app rater"));
    EXPECT_EQ(PublisherSdk::Of(world).OpenDialog(), SdkDialog::RatingPrompt);
}

}  // namespace

namespace {

TEST(JsonHelperTest, ArraysRoundTripAndBadTextGivesNothing) {
    std::string text = stumbrix::JsonHelper::arrayToJson(std::vector<int>{3, 1, 2});
    EXPECT_EQ(text, R"({"array":[3,1,2]})");
    // Reading takes a bare array, while writing wraps the values in an object under "array".
    EXPECT_EQ(stumbrix::JsonHelper::getJsonArray<int>("[3, 1, 2]"), (std::vector<int>{3, 1, 2}));
    // One element of the wrong type empties the whole result: the leading 1 is not kept, and
    // nothing is thrown.
    EXPECT_TRUE(stumbrix::JsonHelper::getJsonArray<int>("[1, \"x\"]").empty());
    EXPECT_TRUE(stumbrix::JsonHelper::getJsonArray<int>("not json").empty());
}

}  // namespace

// The areas kept clear of the banner follow it as it comes and goes and as the screen changes
// size, though they are fitted again only when one of those changed.
TEST_F(AdsTest, BannerSafeAreasFollowTheBannerAndTheScreen) {
    Start(Quick());
    ASSERT_TRUE(RunUntil([&] { return Sdk().IsBannerShown(); }, 3));
    Run(0.1);
    auto& ui = world_->GetSystem<platform::UiSystem>();
    auto* area = world_->FindObjectOfType<stumbrix::BannerSafeArea>();
    ASSERT_NE(area, nullptr);
    // The area spans its screen-wide parent but for the banner's height at the bottom.
    auto expectClearOf = [&](float fraction) {
        auto rect = ui.ScreenRectOf(area->gameObject());
        ASSERT_TRUE(rect);
        EXPECT_NEAR(rect->height, ui.ScreenSize().y * (1 - fraction), 1.0f);
    };
    const float fraction = Sdk().BannerHeightFraction();
    // With a fraction of 0 the checks with and without the banner would expect the same height and
    // prove nothing.
    ASSERT_GT(fraction, 0);
    expectClearOf(fraction);
    // The screen grows by a quarter in height with the banner still up, so the area must be fitted
    // again though the banner itself did not change.
    ui.SetScreenSize({ui.ScreenSize().x, ui.ScreenSize().y * 1.25f});
    Run(0.1);
    expectClearOf(fraction);
    Mediator().ToggleShowBanner(false);
    Run(0.2);
    expectClearOf(0);
    Mediator().ToggleShowBanner(true);
    Run(0.2);
    expectClearOf(fraction);
}
