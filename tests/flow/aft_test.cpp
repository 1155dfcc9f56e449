// Ad-free time on the real game booted headless in the "AdFreeTime" cohort, with the wall clock
// set and moved by the test: the first start, the countdown and its pauses, extensions and their
// refill, the popups, restarts, odd stored entries, and what the mediator does while it runs.

#include "game/monetisation/aft/aft_controller.h"

#include <cmath>
#include <memory>

#include "flow/booted_game.h"
#include "game/flow/signals.h"
#include "game/monetisation/aft/aft_prefs.h"
#include "game/monetisation/aft/aft_settings.h"
#include "game/monetisation/aft/aft_views.h"
#include "game/monetisation/aft/format_utils.h"
#include "game/monetisation/pellow_mixel_mediator.h"
#include "platform/audio/sound_bank.h"
#include "platform/core/log.h"
#include "platform/core/wall_clock.h"
#include "platform/debug/debug_options.h"
#include "platform/render/particle_system.h"
#include "platform/store/preference_store.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/sprite.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace {

using platform::PreferenceStore;
using platform::WallClock;
using stumbrix::aft::AFTController;
using stumbrix::aft::AFTPrefs;
using stumbrix::aft::FormatUtils;

// 2031-03-01 09:00 UTC.
const double kStart = *WallClock::ParseUtc("2031-03-01T09:00:00Z");

class AftTest : public stumbrix::testing::BootedGame {
protected:
    // Runs again for a restart, so whatever a test stores in cohort or clockAtBoot takes effect at
    // the next boot.
    void Configure(stumbrix::GameOptions& options, platform::World& world) override {
        platform::SdkConfig sdk;
        sdk.initDelay = 0;
        sdk.consentGiven = true;
        sdk.cohort = cohort;
        sdk.rewardedLoad = 0.5f;
        sdk.rewardedSeconds = 1;
        // No interstitial is ever filled. Requests are still tracked, so tests can count them
        // without an ad covering the game.
        sdk.interstitialFill = 0;
        options.sdk = sdk;
        world.GetSystem<platform::UiSystem>().readInput = true;
        // The sound bank takes ownership of the backend, so the raw pointer is taken before the
        // move. A restart installs a new backend and replaces the pointer with it.
        auto backend = std::make_unique<platform::RecordingAudioBackend>();
        speaker = backend.get();
        world.GetSystem<platform::SoundBank>().SetBackend(std::move(backend));
        // A restart keeps the day the clock had reached.
        WallClock::Of(world).Set(clockAtBoot);
    }
    void Restart(const std::function<void()>& whileClosed = {}) {
        // The time has to be read while the old world still exists, since the clock belongs to it.
        // The callback runs while the game is closed and can therefore use clockAtBoot as the time
        // of the coming start.
        clockAtBoot = Clock().Now();
        stumbrix::testing::BootedGame::Restart(whileClosed);
    }
    AFTController& Aft() { return Resolve<AFTController>(); }
    WallClock& Clock() { return WallClock::Of(*world_); }
    platform::PublisherSdk& Sdk() { return platform::PublisherSdk::Of(*world_); }
    PreferenceStore& Store() { return PreferenceStore::Default(); }
    // Through the banner's button: the video, watched to its end.
    bool ExtendByWatching() {
        // The button is of use only once a video is loaded. After the video is closed, the
        // countdown stays suspended until its result has been handled, so the wait for that comes
        // last. False means that one of the steps ran out of time.
        if (!RunUntil([&] { return Aft().IsAFTAvailable(); }, 3)) return false;
        if (!PressButton("AftExtend")) return false;
        return PressSdk("Close", 5) && RunUntil([&] { return !Aft().IsSuspended(); }, 3);
    }
    int InterstitialRequests() {
        int n = 0;
        for (auto& e : Sdk().TrackedEvents())
            n += e.name == "ad_request" && e.properties.at("ad") == "interstitial";
        return n;
    }

    // Recorded starts name clips, so each is mapped back to its sound before it is compared. The
    // count runs from boot, which is why tests compare it with an earlier reading.
    int Clicks() {
        auto& bank = world_->GetSystem<platform::SoundBank>();
        int n = 0;
        for (const auto& start : speaker->Starts())
            n += bank.SoundOfClip(start.clip) == "UIButtonPress";
        return n;
    }

    // Read while booting, so a derived fixture has to change it in its constructor.
    std::string cohort = "AdFreeTime";
    double clockAtBoot = kStart;
    platform::RecordingAudioBackend* speaker = nullptr;
};

TEST_F(AftTest, AFirstStartRunsTheDefaultTimeWithAFullBarAndKeepsBannerAdAndCrossPromoOff) {
    AFTController& aft = Aft();
    // Settings hold minutes and the controller counts seconds: 30 minutes give 1800. A few seconds
    // have already run during boot, hence the range below instead of an exact value.
    const float full = aft.Settings().DefaultAFT * 60;
    ASSERT_TRUE(aft.IsActive());
    EXPECT_FLOAT_EQ(aft.TotalTime(), full);
    EXPECT_GT(aft.TimeLeft(), full - 30);
    EXPECT_LT(aft.TimeLeft(), full);
    EXPECT_EQ(aft.ExtendsCount(), aft.Settings().AFTExtendsCount);
    EXPECT_EQ(Store().GetInt(AFTPrefs::kIsAFTInitialized), 1);
    // The first start writes each of the listed keys, so a later start finds a full set.
    for (const char* key : AFTPrefs::kAll) EXPECT_TRUE(Store().HasKey(key)) << key;

    auto& mediator = Resolve<stumbrix::PellowMixelMediator>();
    mediator.ToggleShowBanner(true);
    mediator.ToggleShowCrossPromo(true);
    Frame();
    EXPECT_FALSE(Sdk().IsBannerShown());
    EXPECT_FALSE(Sdk().IsCrossPromoShown());

    // The banner counts down in words, with the first (happiest) face and a full bar.
    ASSERT_TRUE(aft.banner->IsShown());
    // Tests for a prefix, as the seconds depend on how long the boot took. Just under 30 minutes
    // already reads as 29, because the parts are cut and not rounded.
    EXPECT_EQ(aft.banner->countdown->GetText().rfind("29 minutes, ", 0), 0u)
        << aft.banner->countdown->GetText();
    EXPECT_EQ(aft.banner->emoji->Index(), 0);
    // Of 1800 s, 0.98 leaves 1764, so up to 36 s may have passed.
    EXPECT_GT(aft.banner->progressBar->Progress(), 0.98f);
    EXPECT_EQ(aft.banner->buttonText->GetText(), "+10m");
}

TEST_F(AftTest, NoInterstitialIsAskedForWhileItRunsAndOneIsOnceItEnds) {
    auto& mediator = Resolve<stumbrix::PellowMixelMediator>();
    // Three requests are refused here. The count of 1 at the end shows that they were dropped and
    // not saved up for later.
    for (int i = 0; i < 3; ++i) mediator.TryShowInterstitialAd().Done();
    Run(0.5);
    EXPECT_EQ(InterstitialRequests(), 0);

    Aft().SetExtendsCount(0);  // no popup: the end stops everything at once
    Aft().SetTimeLeft(0.2f);
    ASSERT_TRUE(RunUntil([&] { return !Aft().IsActive(); }, 2));
    mediator.TryShowInterstitialAd().Done();
    Run(0.5);
    EXPECT_EQ(InterstitialRequests(), 1);
}

TEST_F(AftTest, TheCountdownPausesWithoutFocusAndWhileAVideoPlays) {
    AFTController& aft = Aft();
    world_->SendApplicationFocus(false);
    float before = aft.TimeLeft();
    Run(2);
    EXPECT_FLOAT_EQ(aft.TimeLeft(), before);
    world_->SendApplicationFocus(true);
    Run(1);
    // With focus back, one second of running costs one second of time. The two seconds without
    // focus must not be caught up.
    EXPECT_NEAR(aft.TimeLeft(), before - 1, 0.1);

    ASSERT_TRUE(RunUntil([&] { return aft.IsAFTAvailable(); }, 3));
    ASSERT_TRUE(PressButton("AftExtend"));
    // The countdown is suspended at the press itself, before the video is on screen, so the time
    // spent opening it is not lost either.
    ASSERT_TRUE(aft.IsSuspended());
    before = aft.TimeLeft();
    ASSERT_TRUE(RunUntil([&] { return Sdk().DialogButtonRect("Close").has_value(); }, 5));
    EXPECT_FLOAT_EQ(aft.TimeLeft(), before);
}

TEST_F(AftTest, ExtensionsAddTheListInTurnAndTheLastEntryOnceItRunsOut) {
    AFTController& aft = Aft();
    const auto& list = aft.Settings().AdditionalAFT;  // content: 10, 15, 20
    const int full = aft.Settings().AFTExtendsCount;  // content: 3
    ASSERT_EQ(list.size(), 3u);
    ASSERT_EQ(full, 3);
    const double period = aft.Settings().ExtendsResetTimePeriod * 60;
    // The start of the refill cycle, which moves only when the extensions have been refilled.
    double cycleStart = Clock().Now();
    // The fourth comes after the refill, in the same run: the index stays past the list's end.
    const float expected[] = {list[0], list[1], list[2], list[2]};
    for (int n = 0; n < 4; ++n) {
        SCOPED_TRACE(n);
        // The three extensions are used up, so no further one is offered even if a video is
        // loaded. Moving the clock by one period brings the count from 0 back to 3, and a new
        // cycle begins.
        if (n == 3) {
            EXPECT_EQ(aft.ExtendsCount(), 0);
            EXPECT_FALSE(aft.IsAFTAvailable());
            Clock().Advance(period);
            Run(0.2);
            EXPECT_EQ(aft.ExtendsCount(), full);
            cycleStart = Clock().Now();
        }
        float before = aft.TimeLeft();
        ASSERT_TRUE(ExtendByWatching());
        // The countdown runs for some frames around the video, so the gain may be up to 5 s off
        // the exact minutes.
        EXPECT_NEAR(aft.TimeLeft() - before, expected[n] * 60, 5);
        EXPECT_FLOAT_EQ(aft.TotalTime(), aft.TimeLeft()) << "the bar is full again";
        EXPECT_EQ(aft.AdditionalAFTIndex(), n + 1);
        // The refill is due a period after the first extension of the cycle, not the latest.
        EXPECT_NEAR(aft.ExtendsResetTime(), cycleStart + period, 5);
    }
    // The fourth extension came out of the refilled three, which leaves two.
    EXPECT_EQ(aft.ExtendsCount(), full - 1);
    ASSERT_NE(aft.confetti, nullptr);
    EXPECT_TRUE(aft.confetti->isPlaying());
    // Stored at once, so a kill does not give the extensions back.
    EXPECT_EQ(Store().GetInt(AFTPrefs::kExtendsCount), full - 1);
    EXPECT_EQ(Store().GetInt(AFTPrefs::kAdditionalAFTIndex), 4);
}

TEST_F(AftTest, ExtensionsRefillAPeriodAfterTheFirstAndNeverEarlierWhenTheClockGoesBack) {
    AFTController& aft = Aft();
    ASSERT_TRUE(ExtendByWatching());
    const int full = aft.Settings().AFTExtendsCount;
    const double period = aft.Settings().ExtendsResetTimePeriod * 60;
    ASSERT_EQ(aft.ExtendsCount(), full - 1);
    ASSERT_TRUE(aft.IsRestoringExtends());

    Clock().Advance(period - 60);
    Run(0.2);
    EXPECT_EQ(aft.ExtendsCount(), full - 1) << "a minute early";

    // The player sets the date back a day: the refill is never sooner, the wait at most a
    // period from now.
    platform::LogCapture log;
    // Seen from the earlier date, the stored refill time lies more than a day ahead. The
    // controller pulls it in to one period from the new time, so setting the clock back costs at
    // most one full wait.
    Clock().Advance(-86400);
    Run(0.2);
    EXPECT_EQ(aft.ExtendsCount(), full - 1);
    EXPECT_NEAR(aft.ExtendsResetTime(), Clock().Now() + period, 5);
    EXPECT_TRUE(log.Contains("the clock was moved back"));
    Clock().Advance(period - 60);
    Run(0.2);
    EXPECT_EQ(aft.ExtendsCount(), full - 1);

    // 60 s were missing from the new period, so 120 s more go 60 s past it and the refill is due.
    Clock().Advance(120);
    Run(0.2);
    EXPECT_EQ(aft.ExtendsCount(), full);
    EXPECT_FALSE(aft.IsRestoringExtends());
}

TEST_F(AftTest, ARestartResumesTheSavedTimeAndTimeSpentClosedDoesNotCount) {
    Run(5);
    // Losing focus saves the time left, so the stored value matches the live one without waiting
    // for the game to close.
    world_->SendApplicationFocus(false);
    float saved = Aft().TimeLeft();
    EXPECT_FLOAT_EQ(Store().GetFloat(AFTPrefs::kAFT), saved);
    Clock().Advance(3 * 3600);
    ASSERT_NO_FATAL_FAILURE(Restart());
    EXPECT_TRUE(Aft().IsActive());
    EXPECT_NEAR(Aft().TimeLeft(), saved, 2);
    // The total is still the default and not the saved rest, so the bar goes on from where it
    // stood instead of looking full.
    EXPECT_FLOAT_EQ(Aft().TotalTime(), Aft().Settings().DefaultAFT * 60);
}

TEST_F(AftTest, OddStoredRefillTimesReadSafely) {
    const int full = Aft().Settings().AFTExtendsCount;
    const double period = Aft().Settings().ExtendsResetTimePeriod * 60;
    struct Case {
        const char* what;
        std::function<void(PreferenceStore&, double now)> store;
        int extends;
        double resetFromNow;  // where the refill time lies afterwards (pending cases)
        const char* logged;
    };
    // A refill time further ahead than one period is cut to one period; a nearer one is kept as
    // stored. Text that is no date, or no entry, reads as now: the refill is due at once, and the
    // extensions are full again after the boot.
    const Case cases[] = {
        {"ten days ahead (the clock went back)",
         [](PreferenceStore& s, double now) {
             s.SetString(AFTPrefs::kExtendsResetTime, WallClock::FormatUtc(now + 10 * 86400));
         },
         1, period, "the clock was moved back"},
        {"an hour ahead",
         [](PreferenceStore& s, double now) {
             s.SetString(AFTPrefs::kExtendsResetTime, WallClock::FormatUtc(now + 3600));
         },
         1, 3600, nullptr},
        {"no date at all: now, so the refill is due",
         [](PreferenceStore& s, double) { s.SetString(AFTPrefs::kExtendsResetTime, "soon"); }, full,
         0, "which is no date and time"},
        {"missing: now",
         [](PreferenceStore& s, double) { s.DeleteKey(AFTPrefs::kExtendsResetTime); }, full, 0,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::LogCapture log;
        // The store is written while no session runs, so the old game cannot overwrite the entries
        // and the new one finds them when it boots. One extension is left, so a refill has
        // something to restore.
        ASSERT_NO_FATAL_FAILURE(Restart([&] {
            Store().SetInt(AFTPrefs::kExtendsCount, 1);
            c.store(Store(), clockAtBoot);
            Store().Commit();
        }));
        EXPECT_EQ(Aft().ExtendsCount(), c.extends);
        // After a refill there is no pending time left to compare.
        if (c.extends < full) {
            EXPECT_NEAR(Aft().ExtendsResetTime() - Clock().Now(), c.resetFromNow, 5);
        }
        // A null text marks the cases in which no message is expected to be looked for.
        if (c.logged) {
            EXPECT_TRUE(log.Contains(c.logged));
        }
    }
}

TEST_F(AftTest, WhenTheTimeRunsOutThePopupOffersMoreAndDecliningStopsEverything) {
    AFTController& aft = Aft();
    aft.SetTimeLeft(0.5f);
    ASSERT_TRUE(RunUntil([&] { return aft.popup->IsActive(); }, 2));
    // Ad-free time is over as soon as the countdown ends, while the popup is still waiting for an
    // answer.
    EXPECT_FALSE(aft.IsActive());
    EXPECT_EQ(aft.popup->title->GetText(), AFTController::kEndedTitle);
    // The popup names its own 15 minutes, not the 10 that the banner's first extension would add.
    EXPECT_EQ(aft.popup->message->GetText(),
              "watch a video for\n<#13ACE7>15 minutes</color>\nad free time?");
    // It pops in over a dimming game, and is answered once it stands whole.
    platform::ScreenRect rect;
    // Scale and alpha start below their final values, and the button cannot be found until they
    // have arrived. A tap meant for the game therefore does not answer the popup by accident.
    EXPECT_LT(aft.popup->panel->transform().LocalScale().x, 1.0f);
    EXPECT_LT(aft.popup->background->Alpha(), 0.6f);
    EXPECT_FALSE(session_->FindButtonRect("AftDecline", rect)) << "not while popping in";
    ASSERT_TRUE(RunUntil([&] { return session_->FindButtonRect("AftDecline", rect); }, 1));
    EXPECT_FLOAT_EQ(aft.popup->panel->transform().LocalScale().x, 1.0f);
    EXPECT_FLOAT_EQ(aft.popup->background->Alpha(), 0.6f) << "as authored";
    ASSERT_TRUE(PressButton("AftDecline"));
    EXPECT_FALSE(aft.popup->IsActive());
    EXPECT_FALSE(aft.banner->IsShown());
    // Declining takes no step in the list of extensions.
    EXPECT_EQ(aft.AdditionalAFTIndex(), 0);
    Run(0.5);
    EXPECT_TRUE(Sdk().IsBannerShown());
    // The time stays at zero after declining; two more seconds show that this does not open the
    // popup again.
    Run(2);
    EXPECT_FALSE(aft.popup->IsActive()) << "no popup loop";
}

TEST_F(AftTest, WithNoExtensionLeftTheEndHidesTheBannerAtOnceWithoutAPopup) {
    AFTController& aft = Aft();
    // Set before the time runs out: with no extensions left, the end skips the popup and goes
    // straight to what declining would do.
    aft.SetExtendsCount(0);
    aft.SetTimeLeft(0.3f);
    ASSERT_TRUE(RunUntil([&] { return !aft.IsActive(); }, 2));
    EXPECT_FALSE(aft.popup->IsActive());
    EXPECT_FALSE(aft.banner->IsShown());
    Run(0.5);
    EXPECT_TRUE(Sdk().IsBannerShown());
}

TEST_F(AftTest, AfterARestartWithoutTimeTheOfferComesAtTheNextLevelStartAndOnlyOncePerPeriod) {
    // The popup comes up when the 0.2 s are over, and declining it leaves the game with no time to
    // resume after the restart.
    Aft().SetTimeLeft(0.2f);
    ASSERT_TRUE(PressButton("AftDecline"));
    ASSERT_NO_FATAL_FAILURE(Restart());
    AFTController& aft = Aft();
    EXPECT_FALSE(aft.IsActive());
    // A start without time left does not open the popup itself; the controller waits for the next
    // home or level start and offers it there.
    EXPECT_TRUE(aft.IsOfferSubscribed());
    EXPECT_FALSE(aft.popup->IsActive()) << "not before a home or level start";

    ASSERT_TRUE(PressButton("Play"));
    ASSERT_TRUE(RunUntil([&] { return aft.popup->IsActive(); }, 10));
    EXPECT_EQ(aft.popup->title->GetText(), AFTController::kOfferTitle);
    // One offer ends the waiting, so further starts bring no popup until a period has passed and
    // focus returns.
    EXPECT_FALSE(aft.IsOfferSubscribed());
    ASSERT_TRUE(PressButton("AftDecline"));
    EXPECT_FALSE(aft.popup->IsActive());

    // Focus comes back within the period: no new offer; after it, at the next start.
    world_->SendApplicationFocus(false);
    world_->SendApplicationFocus(true);
    EXPECT_FALSE(aft.IsOfferSubscribed());
    world_->SendApplicationFocus(false);
    // 21 frames of 30 s add up to 630 s, half a minute more than the ten minutes needed.
    for (int i = 0; i < 21; ++i) world_->Tick(30);  // ten minutes and more in big frames
    world_->SendApplicationFocus(true);
    EXPECT_TRUE(aft.IsOfferSubscribed());
    // The tutorial has no home button; the signal is what the button sends.
    session_->GameContainer()->Signals().TryFire(stumbrix::HomeSignal{});
    ASSERT_TRUE(RunUntil([&] { return aft.popup->IsActive(); }, 10));

    // Taken and watched: the offer's time, with no extension used.
    const int extends = aft.ExtendsCount();
    // With an extension in hand, the equal count further down shows that the offer did not take
    // one.
    ASSERT_GT(extends, 0);
    ASSERT_TRUE(PressButton("AftWatch"));
    ASSERT_TRUE(PressSdk("Close"));
    ASSERT_TRUE(RunUntil([&] { return aft.IsActive(); }, 3));
    // The time had run out, so what is left afterwards is the offer's minutes alone.
    EXPECT_NEAR(aft.TimeLeft(), aft.Settings().OfferAFT * 60, 2);
    EXPECT_EQ(aft.ExtendsCount(), extends);
    EXPECT_FALSE(aft.popup->IsActive());
    EXPECT_TRUE(aft.banner->IsShown());
    // The cover over the game goes once the video is over.
    EXPECT_TRUE(RunUntil([&] { return !aft.loadingScreen->gameObject().ActiveSelf(); }, 2));
}

TEST_F(AftTest, AFailedVideoLeavesTheTimeAsItWas) {
    AFTController& aft = Aft();
    ASSERT_TRUE(RunUntil([&] { return aft.IsAFTAvailable(); }, 3));
    float before = aft.TimeLeft();
    platform::LogCapture log;
    ASSERT_TRUE(PressButton("AftExtend"));
    // Skipping gives up the reward, and closing then ends the ad, which rejects the video's
    // promise.
    ASSERT_TRUE(PressSdk("Skip"));
    ASSERT_TRUE(PressSdk("Close"));
    ASSERT_TRUE(RunUntil([&] { return !aft.IsSuspended(); }, 5));
    // The time may have run on before and after the suspension, so it can be lower but must not
    // have grown.
    EXPECT_LE(aft.TimeLeft(), before);
    EXPECT_EQ(aft.ExtendsCount(), aft.Settings().AFTExtendsCount);
    EXPECT_TRUE(log.Contains("AFT: Could not show RV: "));
}

TEST_F(AftTest, TheDebugPanelEditsTheLiveTimeAndExtensionsAndMovesTheClock) {
    auto& registry = platform::DebugOptionsRegistry::Instance();
    // Reports a missing option without stopping, because fatal assertions cannot be used in a
    // function that returns a value.
    auto option = [&](const char* name) {
        const auto* o = registry.Find("Ad Free Time", name);
        EXPECT_NE(o, nullptr) << name;
        return o;
    };
    // Setter and getter work on the controller itself. No frame runs in between, so exactly 42
    // comes back.
    option("SecondsLeft")->setFloat(42);
    EXPECT_FLOAT_EQ(Aft().TimeLeft(), 42);
    EXPECT_FLOAT_EQ(option("SecondsLeft")->getFloat(), 42);
    option("ExtendsCount")->setInt(1);
    EXPECT_EQ(Aft().ExtendsCount(), 1);
    EXPECT_EQ(Store().GetInt(AFTPrefs::kExtendsCount), 1);
    EXPECT_EQ(option("ExtendsResetTime")->getString(),
              WallClock::FormatUtc(Aft().ExtendsResetTime()));
    // A time typed in moves the refill and is stored; no time at all is refused and logged.
    const std::string soon = WallClock::FormatUtc(Clock().Now() + 600);
    option("ExtendsResetTime")->setString(soon);
    EXPECT_EQ(option("ExtendsResetTime")->getString(), soon);
    EXPECT_EQ(Store().GetString(AFTPrefs::kExtendsResetTime), soon);
    {
        // The capture spans the refused entry alone. The time set before stays in force.
        platform::LogCapture log;
        option("ExtendsResetTime")->setString("tomorrow");
        EXPECT_TRUE(log.Contains("ExtendsResetTime takes a UTC time"));
        EXPECT_EQ(option("ExtendsResetTime")->getString(), soon);
    }
    double before = Clock().Now();
    option("ClockPlusOneHour")->action();
    EXPECT_NEAR(Clock().Now() - before, 3600, 1);
}

class AftControlTest : public AftTest {
protected:
    // The constructor runs before the game boots, so this cohort is the one the SDK reports. It
    // differs from the real one only in case, which shows that the match is exact.
    AftControlTest() { cohort = "adfreetime"; }
};

TEST_F(AftControlTest, AnyOtherCohortNeverStartsIt) {
    EXPECT_FALSE(Aft().IsInitialized());
    EXPECT_FALSE(Aft().IsActive());
    // For other cohorts not even the marker of a first start is stored, so nothing is left behind
    // for a later boot.
    EXPECT_FALSE(Store().HasKey(AFTPrefs::kIsAFTInitialized));
    EXPECT_FALSE(Aft().banner->IsShown());
}

// ---- The pieces on their own ----

TEST(AftFormatTest, DurationsReadAsWords) {
    struct Case {
        float seconds;
        std::string full, longForm, shortForm;
    };
    // The full form cuts to whole seconds, while the short ones round minutes up: 125.5 s are 2
    // minutes and 5 seconds in full, but 3 minutes or 3m. Below 60 s all of them cut, so 59.99
    // gives 59 and never a full minute. The unit stays plural even for 1.
    const Case cases[] = {
        {120, "2 minutes, 0 seconds", "2 minutes", "2m"},
        {125.5f, "2 minutes, 5 seconds", "3 minutes", "3m"},
        {1800, "30 minutes, 0 seconds", "30 minutes", "30m"},
        {90, "1 minutes, 30 seconds", "2 minutes", "2m"},
        {60, "1 minutes, 0 seconds", "1 minutes", "1m"},
        {59.99f, "59 seconds", "59 seconds", "59s"},
        {45.7f, "45 seconds", "45 seconds", "45s"},
        {0, "0 seconds", "0 seconds", "0s"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatUtils::FormatFullTime(c.seconds), c.full) << c.seconds;
        EXPECT_EQ(FormatUtils::FormatTime(c.seconds, false), c.longForm) << c.seconds;
        EXPECT_EQ(FormatUtils::FormatTime(c.seconds, true), c.shortForm) << c.seconds;
    }
}

TEST(AftEmojiTest, TheFaceFollowsTheShareLeftWithHalvesToEven) {
    platform::World world;
    auto* go = world.CreateObject("Emoji");
    auto* emoji = go->AddComponent<stumbrix::aft::AFTEmojiView>();
    // Five faces give the indexes 0 to 4. A share of 0.875 gives 0.5 and goes to 0, 0.625 gives
    // 1.5 and goes to 2, and 0.375 gives 2.5 and goes to 2 as well. Shares above 1 or below 0 stay
    // at the first or last face.
    for (int i = 0; i < 5; ++i) emoji->emojis.push_back(platform::Sprites::White());
    // index = (1 - t) * 4, rounded to nearest with halves to even.
    const std::pair<float, int> cases[] = {{1, 0},      {1.5f, 0}, {0.875f, 0}, {0.8f, 1},
                                           {0.625f, 2}, {0.5f, 2}, {0.375f, 2}, {0.125f, 4},
                                           {0, 4},      {-1, 4}};
    for (auto [t, index] : cases) {
        emoji->Lerp(t);
        EXPECT_EQ(emoji->Index(), index) << t;
    }
}

TEST(AftSettingsTest, BadValuesAreLoggedAndKeepTheirDefaults) {
    platform::LogCapture log;
    // A negative time, a list with one wrong element and a fraction for a count are each refused
    // as a whole, without affecting the valid DefaultAFT beside them. The unknown key is reported
    // and otherwise ignored.
    auto s = stumbrix::aft::ParseAFTSettings(
        R"({"DefaultAFT": 5, "OfferAFT": -1, "AdditionalAFT": [1, "x"], "AFTExtendsCount": 2.5,
            "Surprise": 1})",
        "aft.json");
    stumbrix::aft::AFTSettings defaults;
    EXPECT_FLOAT_EQ(s.DefaultAFT, 5);
    EXPECT_FLOAT_EQ(s.OfferAFT, defaults.OfferAFT);
    EXPECT_EQ(s.AdditionalAFT, defaults.AdditionalAFT);
    EXPECT_EQ(s.AFTExtendsCount, defaults.AFTExtendsCount);
    for (const char* key :
         {"\"OfferAFT\"", "\"AdditionalAFT\"", "\"AFTExtendsCount\"", "unknown key \"Surprise\""})
        EXPECT_TRUE(log.Contains(key)) << key;
    // The messages name the source passed in, so a reader of the log can find the file.
    EXPECT_TRUE(log.Contains("aft.json"));

    stumbrix::aft::AFTSettings none;
    // An empty list adds no time instead of reading past its end. With entries, the index is held
    // within the list: -1 takes the first, 4, and 9 takes the last, 7.
    none.AdditionalAFT.clear();
    EXPECT_FLOAT_EQ(none.AdditionalMinutes(3), 0);
    none.AdditionalAFT = {4, 7};
    EXPECT_FLOAT_EQ(none.AdditionalMinutes(-1), 4);
    EXPECT_FLOAT_EQ(none.AdditionalMinutes(9), 7);
}

}  // namespace

// The banner's and the offer's buttons click like every other button.
TEST_F(AftTest, TheExtendAndWatchButtonsClick) {
    AFTController& aft = Aft();
    // Boot may have played clicks already, so this is the starting point. Each press of a game
    // button then raises the expected count by one; closing the video is the SDK's button and adds
    // none.
    int clicks = Clicks();
    ASSERT_TRUE(ExtendByWatching());
    EXPECT_EQ(Clicks(), ++clicks) << "the banner's extend button";
    aft.SetTimeLeft(0.5f);
    ASSERT_TRUE(RunUntil([&] { return aft.popup->IsActive(); }, 2));
    ASSERT_TRUE(PressButton("AftWatch"));
    EXPECT_EQ(Clicks(), ++clicks) << "the offer's watch button";
}

TEST_F(AftTest, TheDeclineButtonClicks) {
    AFTController& aft = Aft();
    aft.SetTimeLeft(0.5f);
    ASSERT_TRUE(RunUntil([&] { return aft.popup->IsActive(); }, 2));
    // Read once the popup is up, so that the decline press is all that lies between the two
    // counts.
    const int clicks = Clicks();
    ASSERT_TRUE(PressButton("AftDecline"));
    EXPECT_EQ(Clicks(), clicks + 1);
}
