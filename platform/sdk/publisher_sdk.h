#pragma once
// The publisher SDK, in a simulated form that behaves like the real one: it initialises after a
// while and then reports it, paces and fills interstitials by the rules the game sets, loads
// rewarded videos over time and reports their availability, shows a banner, a cross-promotion
// tile, the privacy consent banner and settings and an app-rating prompt, hands out the A/B
// cohort, and writes analytics. Each ad and dialog is drawn over the game as a labelled test ad
// and closed by its buttons. Its clock is the game's unscaled time; answers come on a later
// frame, never inside the call that asked. Nothing is shown or answered positively before the
// SDK has initialised.
//
// One SDK per world (a world system); Instance() is the current world's.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/state_file.h"
#include "platform/core/world.h"
#include "platform/sdk/sdk_config.h"
#include "platform/ui/draw_list.h"

namespace platform {

class SdkOverlay;

// Interstitial pacing; -1 leaves a rule unset.
struct InterstitialConditions {
    float startUpDelay = -1;    // seconds after initialisation before the first
    float timeBetweenAds = -1;  // seconds from the end of one to the next
    int gamesBetweenAds = -1;   // after this many games since the last, timeBetweenAds is waived
    float rewardedToInterstitialDelay = -1;
    float firstOfRunDelay = -1;
    float appOpenToInterstitialDelay = -1;
    float cumulativeFirstDelay = -1;
};

// What is on screen, topmost first.
enum class SdkDialog {
    None,
    Interstitial,
    Rewarded,
    ConsentBanner,
    PrivacySettings,
    RatingPrompt,
    AbTestWindow
};
const char* SdkDialogName(SdkDialog dialog);

class PublisherSdk final : public System {
public:
    PublisherSdk();
    ~PublisherSdk() override;
    // The SDK of a world (a world system, one per world, not a process singleton), and of the
    // current one for the code the game reaches it from without a world at hand.
    static PublisherSdk& Of(World& world);
    static PublisherSdk& Instance() { return Of(World::Current()); }
    int Order() const override { return 90; }  // before the UI lays out what it shows
    void Update(World& world) override;

    void Configure(SdkConfig config);
    const SdkConfig& Config() const { return config_; }
    // Where analytics.jsonl and the SDK's own state go; empty: analytics stay in memory only.
    // A state file that cannot be read back is moved aside (logged) and the defaults stand.
    void SetStorageFolder(const std::string& folder);
    static constexpr const char* kStateFileName = "publisher_sdk.json";

    // Initialisation: starts the clock towards the notice (once; later calls do nothing).
    void Initialize();
    bool IsInitialized() const { return initialized_; }
    // The notice carries a result record; subscribers added after it are not called.
    struct InitResult {
        bool success = true;
    };
    int SubscribeInitializationFinished(std::function<void(const InitResult&)> handler);
    void UnsubscribeInitializationFinished(int id);

    // Interstitials.
    void SetInterstitialAdsDisplayConditions(const InterstitialConditions& conditions);
    const InterstitialConditions& InterstitialAdsDisplayConditions() const { return pacing_; }
    // Shows one when the pacing rules allow it (or ignoreConditions) and the network fills it;
    // `done` gets whether one was shown, after it was closed.
    void ShowInterstitial(bool ignoreConditions, const std::string& type,
                          std::function<void(bool shown)> done);

    // Rewarded videos.
    bool IsRewardedVideoAvailable(bool log) const;
    int SubscribeRewardedVideoLoaded(std::function<void(bool isLoaded)> handler);
    void UnsubscribeRewardedVideoLoaded(int id);
    // `done` gets whether the video was watched to its reward.
    // `offer` is what the player is told the video is for (shown over it); the placement names
    // it in analytics only.
    void ShowRewardedVideo(const std::string& placement, std::function<void(bool watched)> done,
                           const std::string& offer = {});
    void TrackRewardedVideoButtonShown(const std::string& placement);

    // Banner, cross-promotion, privacy, rating.
    void ShowBanner();
    void HideBanner();
    bool IsBannerShown() const { return bannerWanted_ && initialized_; }
    // Height of the banner strip as a share of the screen height (0 while none shows).
    float BannerHeightFraction() const;
    void ShowCrossPromo();
    void HideCrossPromo();
    bool IsCrossPromoShown() const { return crossPromoWanted_ && initialized_; }
    // Screen height (pixels from the bottom) the tile centres on; unset: the upper third.
    void SetCrossPromoScreenY(std::optional<float> y) { crossPromoY_ = y; }
    void ShowConsentBanner();
    void ShowPrivacySettings();
    enum class Consent { Unknown, Accepted, Declined };
    Consent GetConsent() const { return consent_; }
    // Asks for the rating prompt; it shows once a run and never after the player rated, unless
    // forced.
    void ShowAppRatingPrompt(bool force);
    // The testers' window naming this player's A/B cohort, until its Close is pressed.
    void ShowAbTestDebugWindow();
    void CloseAbTestDebugWindow();

    std::string GetPlayerCohort() const { return config_.cohort; }
    void SetPlayerCohort(std::string cohort) { config_.cohort = std::move(cohort); }

    // Analytics: each event is kept and appended as one JSON line to analytics.jsonl.
    struct AnalyticsEvent {
        std::string name;
        std::map<std::string, std::string> properties;
        double gameTime = 0;
    };
    void TrackGameStarted(const std::string& levelName);
    void TrackGameFinished(const std::string& levelName, bool completed, int score);
    void TrackCustomEvent(const std::string& eventName,
                          const std::map<std::string, std::string>& properties = {});
    const std::vector<AnalyticsEvent>& TrackedEvents() const { return events_; }
    void ClearTrackedEvents() { events_.clear(); }

    // What is on screen and the buttons a finger can press there, by label ("Close", "Skip",
    // "Accept", "Options", "Rate", "Not now", "Personalised ads").
    SdkDialog OpenDialog() const;
    std::optional<ScreenRect> DialogButtonRect(const std::string& label) const;
    int InterstitialImpressions() const { return interstitialImpressions_; }

private:
    friend class SdkOverlay;
    double Now() const;
    void Later(std::function<void()> step);
    void Track(std::string name, std::map<std::string, std::string> properties);
    void SetRewardedLoaded(bool loaded);
    void ScheduleRewardedLoad();
    std::string InterstitialRefusal() const;
    void CloseInterstitial();
    void CloseRewarded();
    void SkipRewarded();
    void AnswerConsent(Consent consent);
    void ClosePrivacySettings();
    void AnswerRating(bool rate);
    void SaveState() const;
    void LoadState();
    void AppendAnalytics(const std::string& line);

    World* world_ = nullptr;
    SdkConfig config_;
    std::string folder_;
    AppendFile analytics_;
    bool analyticsFailing_ = false;
    std::mt19937 fillRandom_;
    std::unique_ptr<SdkOverlay> overlay_;
    std::vector<std::function<void()>> later_;
    std::vector<AnalyticsEvent> events_;

    bool initializeCalled_ = false;
    bool initialized_ = false;
    double initializeAt_ = 0;
    double initializedTime_ = 0;
    int nextId_ = 1;
    std::vector<std::pair<int, std::function<void(const InitResult&)>>> initHandlers_;
    std::vector<std::pair<int, std::function<void(bool)>>> rvHandlers_;

    InterstitialConditions pacing_;
    double lastInterstitialEnd_ = -1;
    int gamesSinceInterstitial_ = 0;
    int interstitialImpressions_ = 0;
    struct Pending {
        double showAt = 0;
        std::function<void(bool)> done;
        std::string type;
    };
    std::optional<Pending> pendingInterstitial_;
    std::function<void(bool)> interstitialDone_;
    double interstitialEndsAt_ = 0;

    bool rvLoaded_ = false;
    mutable std::optional<bool> lastLoggedRvAnswer_;
    std::optional<double> rvLoadAt_;
    std::function<void(bool)> rvDone_;
    std::string rvPlacement_;
    std::string rvOffer_;
    double rvEndsAt_ = 0;
    double rvSelfCancelAt_ = -1;
    enum class RvPhase { None, Playing, Rewarded, Cancelled } rvPhase_ = RvPhase::None;

    bool bannerWanted_ = false;
    bool crossPromoWanted_ = false;
    std::optional<float> crossPromoY_;
    bool consentOpen_ = false;
    bool privacyOpen_ = false;
    bool personalisedAds_ = true;
    Consent consent_ = Consent::Unknown;
    bool ratingOpen_ = false;
    bool abTestOpen_ = false;
    bool ratingShownThisRun_ = false;
    bool rated_ = false;
};

}  // namespace platform
