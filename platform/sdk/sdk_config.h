#pragma once
// How the simulated publisher SDK behaves: read from the JSON file given with --sdk. Every key
// is optional; the defaults are what a player meets (ads fill, a video is ready a few seconds
// after start and after each one, and counts as watched when the player lets it run).

#include <string>

namespace platform {

enum class RewardedOutcome { Watched, Cancelled, Failed };

struct SdkConfig {
    // Seconds (game time) from start until the SDK reports its initialisation; < 0: never.
    float initDelay = 0.5f;
    // The A/B cohort name the SDK hands out.
    std::string cohort;
    // Share of interstitial requests that get an ad (0..1).
    float interstitialFill = 1;
    // Seconds an interstitial takes to arrive, and its countdown before it can be closed.
    float interstitialLoad = 0.3f;
    float interstitialSeconds = 3;
    // Seconds until a rewarded video is available (after initialisation and after each video),
    // and the length of a video.
    float rewardedLoad = 3;
    float rewardedSeconds = 5;
    // Watched: a video that runs to its end grants the reward. Cancelled: it stops itself
    // half-way without one. Failed: it cannot be shown.
    RewardedOutcome rewardedOutcome = RewardedOutcome::Watched;
    // Height of the banner strip in units of a 1080 x 1920 screen.
    float bannerHeight = 150;
    // Consent already given: the consent banner is not shown again.
    bool consentGiven = false;
    // The app-rating prompt may show (it still shows at most once a run unless forced).
    bool ratingPrompt = true;
    // Seed of the fill draws.
    unsigned seed = 1;
};

const char* RewardedOutcomeName(RewardedOutcome outcome);

// Reads a configuration file. Problems (a missing or broken file, an unknown key, a value of
// the wrong kind or out of range) are logged with the file and key or place; what was read
// stays, the rest is default. Shares and durations outside what the simulation can act on are
// brought inside it (an ad lasts at most ten minutes).
SdkConfig LoadSdkConfig(const std::string& path);
// The same from JSON text; `where` names the source in log lines.
SdkConfig ParseSdkConfig(const std::string& text, const std::string& where);

}  // namespace platform
