// The simulated publisher SDK on its own world: its clock, its rules, its drawing and its files.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/sdk/publisher_sdk.h"
#include "platform/sdk/url_opener.h"
#include "platform/ui/ui_system.h"
#include "store/temp_folder.h"

namespace {

using platform::PublisherSdk;
using platform::SdkConfig;
using platform::SdkDialog;

// Each test gets a fresh fixture from GoogleTest, and with it a new world. Clock, dialogs, pacing
// and consent held in memory therefore start anew, and tests share nothing but what they write to
// a folder.
class SdkTest : public ::testing::Test {
protected:
    SdkTest() {
        world.GetSystem<platform::Input>().SetScreenSize({540, 960});
        // Real input stays out, so the clicks in these tests are the ones made through
        // SimulateClick.
        world.GetSystem<platform::UiSystem>().readInput = false;
    }

    // Configures before initialising, so the delay in `config` already counts for this start. The
    // two calls follow each other directly, so a test that needs a storage folder calls Configure,
    // SetStorageFolder and Initialize itself instead.
    PublisherSdk& Start(SdkConfig config = {}) {
        auto& sdk = PublisherSdk::Of(world);
        sdk.Configure(config);
        sdk.Initialize();
        return sdk;
    }
    void Run(double seconds) {
        // Runs one tick more than the whole frames in the span: 0.1 s is 6 frames, and i < 6.5
        // gives 7 ticks. The surplus carries a test just past a moment that falls on a frame edge.
        for (int i = 0; i < seconds * 60 + 0.5; ++i) world.Tick(1.0f / 60);
    }
    // Tests the condition before each tick and once more after the last, so a condition that
    // already holds costs no time. The condition may act as well as look: passing Press retries
    // the click on each frame until the button is there.
    bool RunUntil(const std::function<bool()>& condition, double seconds) {
        for (int i = 0; i < seconds * 60; ++i) {
            if (condition()) return true;
            world.Tick(1.0f / 60);
        }
        return condition();
    }
    // A finger on the button, as a player presses it; false when it is not on screen.
    bool Press(const std::string& label) {
        auto rect = PublisherSdk::Of(world).DialogButtonRect(label);
        if (!rect) return false;
        world.GetSystem<platform::UiSystem>().SimulateClick(rect->Center());
        // The click is handled in this tick, so a caller can check the resulting dialog as soon as
        // Press returns.
        world.Tick(1.0f / 60);
        return true;
    }
    // Unscaled time, so a change of the world's time scale would not distort the delays measured
    // here.
    double Now() const { return world.time().unscaledTime; }

    platform::World world;
};

TEST_F(SdkTest, InitialisationIsReportedOnceAfterItsDelay) {
    SdkConfig config;
    config.initDelay = 1.5f;
    auto& sdk = Start(config);
    int notices = 0;
    double at = -1;
    sdk.SubscribeInitializationFinished([&](const PublisherSdk::InitResult& r) {
        EXPECT_TRUE(r.success);
        ++notices;
        at = Now();
    });
    // 85 ticks, about 1.42 s, which stops a few frames short of the 1.5 s delay.
    Run(1.4);
    EXPECT_FALSE(sdk.IsInitialized());
    // Nothing shows or answers yes before then.
    sdk.ShowBanner();
    EXPECT_FALSE(sdk.IsBannerShown());
    EXPECT_FALSE(sdk.IsRewardedVideoAvailable(false));
    // Runs to about 3.4 s, well past the delay, so a second notice would be counted too.
    Run(2);
    EXPECT_TRUE(sdk.IsInitialized());
    EXPECT_EQ(notices, 1);
    // The tolerance of 0.05 s is three frames at 60 ticks a second.
    EXPECT_NEAR(at, 1.5, 0.05);
    EXPECT_TRUE(sdk.IsBannerShown());
}

TEST_F(SdkTest, AnSdkSetNeverToInitialiseStaysSilent) {
    SdkConfig config;
    // A negative delay stands for an initialisation that never ends, unlike 0, which lets it
    // finish in the first frames.
    config.initDelay = -1;
    auto& sdk = Start(config);
    bool told = false;
    sdk.SubscribeInitializationFinished([&](auto&) { told = true; });
    // Both start at the opposite of what is expected, so the checks below cannot pass if the
    // callback never runs.
    bool shown = true, answered = false;
    sdk.ShowInterstitial(true, "", [&](bool s) { shown = s, answered = true; });
    Run(60);
    EXPECT_FALSE(told);
    EXPECT_FALSE(sdk.IsInitialized());
    // Refused, but answered: nobody waits for ever.
    EXPECT_TRUE(answered);
    EXPECT_FALSE(shown);
}

// One SDK goes through a timeline of requests, and each answer depends on the ads and games before
// it. The conditions are 10 s from the start, 20 s between ads, and 3 games that waive the time
// between.
TEST_F(SdkTest, InterstitialsKeepToThePacingTheGameSets) {
    SdkConfig config;
    config.initDelay = 0;
    config.interstitialLoad = 0.2f;
    config.interstitialSeconds = 1;
    auto& sdk = Start(config);
    sdk.SetInterstitialAdsDisplayConditions({10, 20, 3});
    // Asks at `at` seconds after start, closing whatever shows; records what the SDK said.
    struct Ask {
        double at;
        int gamesBefore;
        bool shown;
        const char* why;
    };
    // The times count from the start of the world and must rise, because every row builds on the
    // one before. The ad asked for at 11 s ends a little after 12 s, so 20 s is too soon. The one
    // at 24 s ends soon after 25 s, so 30 s is too soon and 46 s is late enough.
    const Ask asks[] = {
        {5, 0, false, "start-up delay"},
        {11, 0, true, "first after the delay"},
        {20, 0, false, "only 8 s after the last ended"},
        {24, 3, true, "three games waive the time between"},
        {30, 1, false, "time between ads again"},
        {46, 0, true, "20 s after the last"},
    };
    for (const Ask& ask : asks) {
        SCOPED_TRACE(ask.why);
        // Waits for the rest of the time only, since showing and closing the previous ad has
        // already moved the clock.
        Run(ask.at - Now());
        // An ad restarts the count of games. Were the three games before 24 s still counted at 30
        // s, the one tracked there would make four and waive the wait.
        for (int g = 0; g < ask.gamesBefore; ++g) sdk.TrackGameStarted("level");
        // Empty means no answer yet, which must stay distinct from an answer of false.
        std::optional<bool> result;
        sdk.ShowInterstitial(false, "", [&](bool shown) { result = shown; });
        if (ask.shown) {
            ASSERT_TRUE(RunUntil([&] { return sdk.OpenDialog() == SdkDialog::Interstitial; }, 1));
            // The close button comes with the end of the countdown, not before.
            EXPECT_FALSE(Press("Close"));
            // Half of the one-second countdown: the ad is still open, so its callback must not
            // have run.
            Run(0.5);
            EXPECT_FALSE(result.has_value());
            // Tries the button on each frame, so the ad is closed as soon as the countdown brings
            // the button up.
            ASSERT_TRUE(RunUntil([&] { return Press("Close"); }, 2));
        }
        // A refusal also comes through the callback, so both kinds of row wait here for their
        // answer.
        ASSERT_TRUE(RunUntil([&] { return result.has_value(); }, 1));
        EXPECT_EQ(*result, ask.shown);
        EXPECT_EQ(sdk.OpenDialog(), SdkDialog::None);
    }
    // The impressions are those at 11, 24 and 46 s; the refused requests add nothing.
    EXPECT_EQ(sdk.InterstitialImpressions(), 3);
}

// Asks 40 times at each fill rate, closes what shows and counts the ads. The result is checked
// against a wide band, because each request is decided by chance.
TEST_F(SdkTest, TheFillRateDecidesHowManyRequestsGetAnAd) {
    for (float fill : {0.0f, 0.5f, 1.0f}) {
        SCOPED_TRACE(fill);
        // A world for each rate, so no ad, timer or count carries over from the rate before.
        platform::World w;
        w.GetSystem<platform::UiSystem>().readInput = false;
        SdkConfig config;
        config.initDelay = 0;
        config.interstitialFill = fill;
        config.interstitialLoad = 0;
        // With no countdown the close button comes at once, which keeps a request within the ten
        // frames allowed below.
        config.interstitialSeconds = 0;
        auto& sdk = PublisherSdk::Of(w);
        sdk.Configure(config);
        sdk.Initialize();
        // With a delay of 0 the SDK still needs a tick to finish initialising before the first
        // request.
        w.Tick(1.0f / 60);
        int shown = 0;
        for (int i = 0; i < 40; ++i) {
            bool done = false;
            sdk.ShowInterstitial(false, "", [&](bool s) { shown += s, done = true; });
            // A shown ad answers only after it is closed, so the loop looks for the button after
            // each tick and the next tick handles the click. A request without an ad answers by
            // itself and ends the loop early.
            for (int f = 0; f < 10 && !done; ++f) {
                w.Tick(1.0f / 60);
                if (auto rect = sdk.DialogButtonRect("Close"))
                    w.GetSystem<platform::UiSystem>().SimulateClick(rect->Center());
            }
            ASSERT_TRUE(done);
        }
        // The band runs from half to one and a half times the expected number, capped at 40. A
        // rate of 0 must give exactly 0, a rate of 0.5 gives 10 to 30, and a rate of 1 gives 20 to
        // 40.
        EXPECT_GE(shown, static_cast<int>(40 * fill * 0.5f));
        EXPECT_LE(shown, static_cast<int>(40 * std::min(1.0f, fill * 1.5f)));
    }
}

// Follows one video through loading, showing, closing and loading again. Loading takes 2 s, so the
// check at 1.5 s finds nothing and the one at 2.5 s finds a video.
TEST_F(SdkTest, RewardedVideoAvailabilityFollowsLoadingAndShowing) {
    SdkConfig config;
    config.initDelay = 0;
    config.rewardedLoad = 2;
    config.rewardedSeconds = 3;
    auto& sdk = Start(config);
    std::vector<std::pair<bool, double>> changes;
    sdk.SubscribeRewardedVideoLoaded([&](bool loaded) { changes.emplace_back(loaded, Now()); });
    Run(1.5);
    EXPECT_FALSE(sdk.IsRewardedVideoAvailable(false));
    Run(1);
    ASSERT_TRUE(sdk.IsRewardedVideoAvailable(false));

    std::optional<bool> watched;
    // The next check follows without a tick, so the video must count as taken from the moment of
    // this call.
    sdk.ShowRewardedVideo("Skip Level", [&](bool w) { watched = w; });
    EXPECT_FALSE(sdk.IsRewardedVideoAvailable(false));  // unavailable while it shows
    // One second into a three-second video: it can be given up through Skip, but Close waits for
    // the end.
    Run(1);
    EXPECT_TRUE(sdk.DialogButtonRect("Skip"));
    EXPECT_FALSE(sdk.DialogButtonRect("Close"));
    // Brings the total to about 3.5 s, past the end of the video.
    Run(2.5);
    ASSERT_TRUE(Press("Close"));  // after "Reward granted"
    ASSERT_TRUE(RunUntil([&] { return watched.has_value(); }, 1));
    EXPECT_TRUE(*watched);
    EXPECT_FALSE(sdk.IsRewardedVideoAvailable(false));
    // The next load is timed from here, the end of the video, and not from the request that showed
    // it.
    double closedAt = Now();
    ASSERT_TRUE(RunUntil([&] { return sdk.IsRewardedVideoAvailable(false); }, 3));
    EXPECT_NEAR(Now() - closedAt, 2, 0.1);
    // Loaded, taken while showing, loaded again: every change was reported.
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_TRUE(changes[0].first);
    EXPECT_FALSE(changes[1].first);
    EXPECT_TRUE(changes[2].first);
}

// Runs each configured outcome in its own world with the same timing: loaded after 0.5 s, looked
// at 0.5 s into a two-second video, then carried past its end.
TEST_F(SdkTest, RewardedVideosEndWatchedCancelledOrFailed) {
    struct Case {
        platform::RewardedOutcome outcome;
        const char* press;  // during the video
        bool watched;
        // A failed video opens no dialog at all, while a cancelled one does open and then ends
        // unrewarded.
        bool dialogShown;
    };
    using O = platform::RewardedOutcome;
    const Case cases[] = {
        {O::Watched, nullptr, true, true},
        {O::Watched, "Skip", false, true},  // the player skipped it
        {O::Cancelled, nullptr, false, true},
        {O::Failed, nullptr, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(platform::RewardedOutcomeName(c.outcome)) +
                     (c.press ? " pressing Skip" : ""));
        platform::World w;
        w.GetSystem<platform::UiSystem>().readInput = false;
        SdkConfig config;
        config.initDelay = 0;
        config.rewardedLoad = 0.5f;
        config.rewardedSeconds = 2;
        // The configuration fixes how the video ends, so no chance is involved. Pressing Skip
        // still overrides an outcome of Watched.
        config.rewardedOutcome = c.outcome;
        auto& sdk = PublisherSdk::Of(w);
        sdk.Configure(config);
        sdk.Initialize();
        auto tick = [&](double s) {
            for (int i = 0; i < s * 60; ++i) w.Tick(1.0f / 60);
        };
        tick(1);
        ASSERT_TRUE(sdk.IsRewardedVideoAvailable(false));
        std::optional<bool> watched;
        sdk.ShowRewardedVideo("AFT", [&](bool ok) { watched = ok; });
        tick(0.5);
        EXPECT_EQ(sdk.OpenDialog() == SdkDialog::Rewarded, c.dialogShown);
        // The click is handled by the first tick of the wait below, well before the video could
        // end by itself.
        if (c.press)
            w.GetSystem<platform::UiSystem>().SimulateClick(
                sdk.DialogButtonRect(c.press)->Center());
        tick(2);
        // Close is not there in every case, for a failed or skipped video has nothing left to
        // close, so a missing button is no error here.
        if (auto rect = sdk.DialogButtonRect("Close"))
            w.GetSystem<platform::UiSystem>().SimulateClick(rect->Center());
        tick(0.1);
        // The callback must have run in each case, with false as its answer when no reward is due.
        ASSERT_TRUE(watched.has_value());
        EXPECT_EQ(*watched, c.watched);
        EXPECT_EQ(sdk.OpenDialog(), SdkDialog::None);
        // Another video loads after each one, whatever its end.
        tick(1);
        EXPECT_TRUE(sdk.IsRewardedVideoAvailable(false));
    }
}

TEST_F(SdkTest, ConsentIsAskedOnceAndRemembered) {
    TempFolder temp("stx-sdk-consent");
    const auto& folder = temp.Path();
    SdkConfig config;
    config.initDelay = 0;
    {
        auto& sdk = PublisherSdk::Of(world);
        sdk.Configure(config);
        // Set before Initialize, so the SDK knows its folder when it starts. The second world
        // below does the same and finds the answer there.
        sdk.SetStorageFolder(folder.string());
        sdk.Initialize();
        Run(0.1);
        sdk.ShowConsentBanner();
        Run(0.1);
        ASSERT_EQ(sdk.OpenDialog(), SdkDialog::ConsentBanner);
        // Options lead to the privacy settings; personalised ads switched off there.
        ASSERT_TRUE(Press("Options"));
        ASSERT_EQ(sdk.OpenDialog(), SdkDialog::PrivacySettings);
        // The entry is a switch. Pressing it turns personalised ads off, and closing the settings
        // completes the answer, so the banner does not come back.
        ASSERT_TRUE(Press("Personalised ads"));
        ASSERT_TRUE(Press("Close"));
        EXPECT_EQ(sdk.OpenDialog(), SdkDialog::None);
        EXPECT_EQ(sdk.GetConsent(), PublisherSdk::Consent::Declined);
    }
    // The next run of the game knows the answer.
    platform::World next;
    next.GetSystem<platform::UiSystem>().readInput = false;
    auto& sdk = PublisherSdk::Of(next);
    sdk.Configure(config);
    sdk.SetStorageFolder(folder.string());
    sdk.Initialize();
    next.Tick(1.0f / 60);
    sdk.ShowConsentBanner();
    next.Tick(1.0f / 60);
    // The banner was asked for but stays away, because an answer is already stored, even though
    // that answer was a refusal.
    EXPECT_EQ(sdk.OpenDialog(), SdkDialog::None);
    EXPECT_EQ(sdk.GetConsent(), PublisherSdk::Consent::Declined);
    // The settings stay reachable.
    sdk.ShowPrivacySettings();
    next.Tick(1.0f / 60);
    EXPECT_EQ(sdk.OpenDialog(), SdkDialog::PrivacySettings);
}

TEST_F(SdkTest, TheRatingPromptShowsOnceARunUnlessForced) {
    SdkConfig config;
    config.initDelay = 0;
    auto& sdk = Start(config);
    // A few ticks let initialisation finish before the first prompt is asked for.
    Run(0.1);
    sdk.ShowAppRatingPrompt(false);
    Run(0.1);
    ASSERT_EQ(sdk.OpenDialog(), SdkDialog::RatingPrompt);
    // Putting the prompt off counts as having shown it: the next unforced request opens nothing.
    ASSERT_TRUE(Press("Not now"));
    sdk.ShowAppRatingPrompt(false);
    Run(0.1);
    EXPECT_EQ(sdk.OpenDialog(), SdkDialog::None);
    sdk.ShowAppRatingPrompt(true);
    Run(0.1);
    EXPECT_EQ(sdk.OpenDialog(), SdkDialog::RatingPrompt);
}

TEST_F(SdkTest, AnalyticsAreJsonLinesWithTimestamps) {
    TempFolder temp("stx-sdk-analytics");
    const auto& folder = temp.Path();
    SdkConfig config;
    config.initDelay = 0;
    auto& sdk = PublisherSdk::Of(world);
    sdk.Configure(config);
    // Set before Initialize, so the events tracked below find their file.
    sdk.SetStorageFolder(folder.string());
    sdk.Initialize();
    Run(0.5);
    sdk.TrackGameStarted("i_003_Gap_And_Ramp");
    sdk.TrackGameFinished("i_003_Gap_And_Ramp", true, 0);
    sdk.TrackCustomEvent("Skip Level Info", {{"level", "3"}});
    // An empty callback is allowed; a caller that does not care for the answer may leave it out.
    sdk.ShowInterstitial(false, "", {});
    // Time for the ad to load and open. Nobody closes it, so the impression is recorded on
    // opening, not on closing.
    Run(1);

    // Read while the SDK is still alive, so lines have to reach the file as they are tracked and
    // not at shutdown.
    std::ifstream in(folder / "analytics.jsonl");
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(in, line);) {
        // With exceptions off, a bad line gives a discarded value, and the check below can then
        // print the line itself.
        auto j = nlohmann::json::parse(line, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << line;
        ASSERT_TRUE(j.contains("time") && j.contains("gameTime") && j.contains("event")) << line;
        // The date takes 10 characters, the T one, the time with milliseconds 12 and the Z one, 24
        // in all.
        EXPECT_EQ(j["time"].get<std::string>().size(), 24u) << line;  // 2026-12-23T23:15:21.791Z
        lines.push_back(j);
    }
    // Returns a copy of the first line with this event, or a null value when there is none.
    // Indexing that null value gives null again, so a missing event fails its comparison instead
    // of throwing.
    auto find = [&](const std::string& event) {
        for (auto& j : lines)
            if (j["event"] == event) return j;
        return nlohmann::json();
    };
    EXPECT_EQ(find("game_started")["level"], "i_003_Gap_And_Ramp");
    // Values are written as strings, so the flag is compared with the text "true". The parameters
    // of a custom event stand beside its name on the same level.
    EXPECT_EQ(find("game_finished")["completed"], "true");
    EXPECT_EQ(find("custom_event")["name"], "Skip Level Info");
    EXPECT_EQ(find("custom_event")["level"], "3");
    EXPECT_EQ(find("ad_request")["ad"], "interstitial");
    EXPECT_EQ(find("ad_impression")["ad"], "interstitial");
}

TEST(SdkConfigTest, BadValuesAreReportedAndLeaveTheDefaults) {
    struct Case {
        const char* json;
        const char* logged;  // part of the error or warning
    };
    // The cases cover a wrong type, an unknown key, broken text and numbers too large for their
    // field. The broken text appears twice to check both parts of its message, the byte and the
    // line. Its valid "initDelay" of 2 must not be taken over either, so nothing is kept from a
    // document that does not parse.
    const Case cases[] = {
        {"[1, 2]", "sdk.json: not a JSON object"},
        {"{\"initDelay\": \"soon\"}", "sdk.json: \"initDelay\" is not a number"},
        {"{\"rewardedOutcome\": \"maybe\"}", "\"rewardedOutcome\" must be"},
        {"{\"consentGiven\": 1}", "\"consentGiven\" is not true or false"},
        {"{\"fillRate\": 0.5}", "unknown key \"fillRate\""},
        {"{\"initDelay\": 2,\n \"seed\": ", "sdk.json: malformed JSON at byte"},
        {"{\"initDelay\": 2,\n \"seed\": ", "parse error at line 2"},
        {"{\"initDelay\": 1e300}", "sdk.json: initDelay is 1e+300, out of range"},
        {"{\"seed\": 1e20}", "\"seed\" is not a whole number"},
        {"{\"initDelay\": 2e576}", "sdk.json: unreadable JSON"},
        {"{\"seed\": -1}", "\"seed\" is not a whole number"},
    };
    // Compared with a default-made config rather than with numbers, so the test stays right when a
    // default changes.
    platform::SdkConfig defaults;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        platform::LogCapture log;
        platform::SdkConfig config = platform::ParseSdkConfig(c.json, "sdk.json");
        EXPECT_TRUE(log.Contains(c.logged)) << c.logged;
        EXPECT_EQ(config.initDelay, defaults.initDelay);
        EXPECT_EQ(config.rewardedOutcome, defaults.rewardedOutcome);
        EXPECT_EQ(config.consentGiven, defaults.consentGiven);
    }
    platform::LogCapture log;
    platform::LoadSdkConfig("/nonexistent/sdk.json");
    EXPECT_TRUE(log.Contains("/nonexistent/sdk.json: cannot open file"));
    // Values out of range are moved to the nearest limit instead of being dropped: 7 becomes 1 and
    // -3 becomes 0, while the good keys beside them are kept.
    auto good = platform::ParseSdkConfig(
        R"({"initDelay": 2, "cohort": "AdFreeTime", "interstitialFill": 7,
            "rewardedOutcome": "cancelled", "rewardedLoad": -3})",
        "sdk.json");
    EXPECT_EQ(good.initDelay, 2);
    EXPECT_EQ(good.cohort, "AdFreeTime");
    EXPECT_EQ(good.interstitialFill, 1);  // a share, at most all
    EXPECT_EQ(good.rewardedOutcome, platform::RewardedOutcome::Cancelled);
    EXPECT_EQ(good.rewardedLoad, 0);
    // An ad that would never end holds the player in it: every duration has a ceiling.
    platform::LogCapture limits;
    auto endless = platform::ParseSdkConfig(
        R"({"interstitialSeconds": 1e30, "rewardedSeconds": 1e9, "seed": 4294967295})", "sdk.json");
    EXPECT_EQ(endless.interstitialSeconds, 600);
    EXPECT_EQ(endless.rewardedSeconds, 600);
    // The largest value of 32 unsigned bits is still a valid seed and must arrive unchanged.
    EXPECT_EQ(endless.seed, 4294967295u);
    EXPECT_TRUE(limits.Contains("sdk.json: \"interstitialSeconds\" is 1e+30, outside 0..600"));
    // A banner taller than a large one covers the buttons a player needs (1920 was accepted
    // and no level could be finished).
    EXPECT_EQ(platform::ParseSdkConfig(R"({"bannerHeight": 1920})", "sdk.json").bannerHeight, 300);
    EXPECT_TRUE(limits.Contains("sdk.json: \"bannerHeight\" is 1920, outside 0..300"));
}

}  // namespace

namespace {

// Link ids come from content: only web and mail addresses reach the desktop's opener.
TEST(UrlOpenerTest, OnlyWebAndMailAddressesAreOpened) {
    // Collects what gets as far as the opener, so a refused address can be told from one that was
    // passed on.
    std::vector<std::string> opened;
    platform::SetUrlOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    const std::pair<const char*, bool> cases[] = {
        {"https://example.org/privacy", true},
        {"http://example.org", true},
        {"mailto:support@example.org", true},
        {"file:///etc/passwd", false},
        {"/usr/bin/xterm", false},
        {"javascript:alert(1)", false},
        {"", false},
    };
    for (auto [url, open] : cases) EXPECT_EQ(platform::OpenUrl(url), open) << url;
    // Exactly the three accepted addresses got here; the refused ones were stopped before the
    // opener was called.
    EXPECT_EQ(opened.size(), 3u);
    // The opener holds a reference to the local vector, so it must be taken out before the test
    // returns.
    platform::SetUrlOpener(nullptr);
}

}  // namespace
