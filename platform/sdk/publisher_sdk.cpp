/*
 * Simulates an ad, consent and analytics service as a set of timers and flags moved on by the
 * per-frame Update. Calls such as Initialize or ShowInterstitial record a due time on the Now()
 * clock, and Update compares those times with the current one to change state. Callers' callbacks
 * go through the Later queue, which Update empties before it looks at the timers. OpenDialog
 * derives what is on screen from the same flags, and the overlay is synced last so that it sees
 * the state of this frame. Consent and rating answers are saved to a state file, while events go
 * to memory and, once a folder is set, to a log.
 */
#include "platform/sdk/publisher_sdk.h"

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/core/state_file.h"
#include "platform/sdk/sdk_overlay.h"

namespace platform {

namespace {

// Joins UTC calendar fields with the milliseconds taken from the same clock reading, so both parts
// describe one instant. A count of 1234567 ms since the epoch, for example, contributes 567.
std::string UtcTimestamp() {
    using namespace std::chrono;
    auto now = system_clock::now();
    auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::time_t t = system_clock::to_time_t(now);
    std::tm tm{};
    gmtime_r(&t, &tm);
    // tm_year counts from 1900 and tm_mon from 0, hence the two offsets.
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", tm.tm_year + 1900,
                       tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
}

// These texts go into analytics and also into the state file. StateProblem and LoadState compare
// against the same spellings, so a change here must be made there too, or saved files will be
// reported as damaged.
const char* ConsentName(PublisherSdk::Consent c) {
    switch (c) {
        case PublisherSdk::Consent::Accepted:
            return "accepted";
        case PublisherSdk::Consent::Declined:
            return "declined";
        case PublisherSdk::Consent::Unknown:
            break;
    }
    // Reached for Unknown and for a value outside the enum, since the switch has no default.
    return "unknown";
}

}  // namespace

const char* SdkDialogName(SdkDialog dialog) {
    switch (dialog) {
        case SdkDialog::None:
            return "none";
        case SdkDialog::Interstitial:
            return "interstitial";
        case SdkDialog::Rewarded:
            return "rewarded";
        case SdkDialog::ConsentBanner:
            return "consent banner";
        case SdkDialog::PrivacySettings:
            return "privacy settings";
        case SdkDialog::RatingPrompt:
            return "rating prompt";
        case SdkDialog::AbTestWindow:
            return "A/B test window";
    }
    return "none";
}

// config_ is declared before fillRandom_ in the class, so its default seed is already set when the
// generator reads it. Swapping the two members would read an uninitialised seed.
PublisherSdk::PublisherSdk() : fillRandom_(config_.seed) {}
// Defined here, where SdkOverlay's header is included, because the unique_ptr needs the complete
// type to delete it and the class header only forward-declares it.
PublisherSdk::~PublisherSdk() = default;

PublisherSdk& PublisherSdk::Of(World& world) {
    auto& sdk = world.GetSystem<PublisherSdk>();
    // Stored on each lookup so that Now() reads this world's clock even before the first Update
    // has run.
    sdk.world_ = &world;
    return sdk;
}

// Prefers the world this SDK was reached through, then the current world, and gives 0 when there
// is neither.
double PublisherSdk::Now() const {
    const World* world = world_ ? world_ : (World::HasCurrent() ? &World::Current() : nullptr);
    return world ? world->time().unscaledTime : 0;
}

// Queues a step for the start of the next Update. A caller's callback therefore never runs in the
// middle of the method that accepted it, when state may be half changed.
void PublisherSdk::Later(std::function<void()> step) {
    later_.push_back(std::move(step));
}

void PublisherSdk::Configure(SdkConfig config) {
    config_ = std::move(config);
    // Reseeding restarts the fill sequence, so the same seed and the same run of requests give the
    // same fills.
    fillRandom_.seed(config_.seed);
    // A configured consent stands in only while no answer is known. One already loaded from disk
    // or given by the player is kept.
    if (config_.consentGiven && consent_ == Consent::Unknown) consent_ = Consent::Accepted;
}

void PublisherSdk::SetStorageFolder(const std::string& folder) {
    folder_ = folder;
    LoadState();
}

// ---- Initialisation ----

void PublisherSdk::Initialize() {
    if (initializeCalled_) return;
    initializeCalled_ = true;
    // The delay is fixed at this call: 2 s asked for at time 5 is due at 7. A negative delay gives
    // a time in the past, which is why Update also tests initDelay itself.
    initializeAt_ = Now() + config_.initDelay;
    Log::Info(*this, config_.initDelay < 0
                         ? "Initialising (configured never to finish)"
                         : fmt::format("Initialising ({:.1f} s)", config_.initDelay));
}

int PublisherSdk::SubscribeInitializationFinished(std::function<void(const InitResult&)> handler) {
    // Both subscriber lists draw from this one counter, which starts at 1. An id is therefore not
    // shared between the lists, and 0 can serve callers as "not subscribed".
    int id = nextId_++;
    initHandlers_.emplace_back(id, std::move(handler));
    return id;
}

void PublisherSdk::UnsubscribeInitializationFinished(int id) {
    std::erase_if(initHandlers_, [id](auto& h) { return h.first == id; });
}

// ---- Interstitials ----

void PublisherSdk::SetInterstitialAdsDisplayConditions(const InterstitialConditions& c) {
    pacing_ = c;
    Log::Info(*this, fmt::format("Interstitial conditions: start-up delay {}, time between {}, "
                                 "games between {}",
                                 c.startUpDelay, c.timeBetweenAds, c.gamesBetweenAds));
}

// Returns the first rule that forbids an interstitial now, or an empty string when none does.
// ShowInterstitial compares two of these texts literally, so they must be reworded in both places
// together.
std::string PublisherSdk::InterstitialRefusal() const {
    if (!initialized_) return "not initialised";
    // OpenDialog tests the ads before the other dialogs, so an open consent banner or prompt
    // cannot hide a running ad from this check. An interstitial still loading counts as showing.
    if (OpenDialog() == SdkDialog::Interstitial || OpenDialog() == SdkDialog::Rewarded ||
        pendingInterstitial_)
        return "an ad is showing";
    double now = Now();
    if (pacing_.startUpDelay >= 0 && now - initializedTime_ < pacing_.startUpDelay)
        return "start-up delay";
    // lastInterstitialEnd_ is -1 until one has been closed, so the first interstitial is not held
    // back by this rule.
    if (lastInterstitialEnd_ >= 0 && pacing_.timeBetweenAds >= 0 &&
        now - lastInterstitialEnd_ < pacing_.timeBetweenAds) {
        // Enough games lift the wait. With 60 s and 3 games set and the last ad closed at 100, a
        // request at 130 is refused after 2 games and allowed after 3.
        bool enoughGames =
            pacing_.gamesBetweenAds >= 0 && gamesSinceInterstitial_ >= pacing_.gamesBetweenAds;
        if (!enoughGames) return "time between ads";
    }
    return {};
}

void PublisherSdk::ShowInterstitial(bool ignoreConditions, const std::string& type,
                                    std::function<void(bool)> done) {
    std::string refusal = InterstitialRefusal();
    // ignoreConditions waives the pacing rules only. An uninitialised SDK or a running ad still
    // refuses, which keeps a second request from overwriting the pending one and losing its
    // callback.
    if (ignoreConditions && refusal != "not initialised" && refusal != "an ad is showing")
        refusal.clear();
    // The && draws a random number only for requests that passed the rules, so refused ones do not
    // shift the seeded sequence. With a fill of 0.7, a draw of 0.65 is filled and 0.8 is not.
    bool filled = refusal.empty() && std::uniform_real_distribution<float>(0, 1)(fillRandom_) <
                                         config_.interstitialFill;
    if (refusal.empty() && !filled) refusal = "no fill";
    Track(
        "ad_request",
        {{"ad", "interstitial"}, {"type", type}, {"result", refusal.empty() ? "filled" : refusal}});
    if (!refusal.empty()) {
        Log::Info(*this, "Interstitial not shown: " + refusal);
        Later([done = std::move(done)] {
            if (done) done(false);
        });
        return;
    }
    // From here the request waits for Update, which shows the ad once the load time has passed.
    // The callback stays unanswered until the ad is closed.
    pendingInterstitial_ = Pending{Now() + config_.interstitialLoad, std::move(done), type};
}

// Ends the ad, but ignores the call until its minimum showing time is over.
void PublisherSdk::CloseInterstitial() {
    if (OpenDialog() != SdkDialog::Interstitial || Now() < interstitialEndsAt_) return;
    auto done = std::move(interstitialDone_);
    // A moved-from std::function has an unspecified value, and OpenDialog takes a non-empty one to
    // mean that the ad is showing. Without this reset the ad could seem to stay open.
    interstitialDone_ = nullptr;
    // The time between ads is counted from closing, not from the moment the ad appeared.
    lastInterstitialEnd_ = Now();
    Log::Info(*this, "Interstitial closed");
    Later([done = std::move(done)] {
        if (done) done(true);
    });
}

// ---- Rewarded videos ----

bool PublisherSdk::IsRewardedVideoAvailable(bool log) const {
    bool available = initialized_ && rvLoaded_ && rvPhase_ == RvPhase::None;
    // Asked every frame by views that follow it: only a changed answer is worth a line.
    if (log && available != lastLoggedRvAnswer_) {
        Log::Info(*this, fmt::format("Rewarded video available: {}", available));
        lastLoggedRvAnswer_ = available;
    }
    return available;
}

int PublisherSdk::SubscribeRewardedVideoLoaded(std::function<void(bool)> handler) {
    int id = nextId_++;
    rvHandlers_.emplace_back(id, std::move(handler));
    return id;
}

void PublisherSdk::UnsubscribeRewardedVideoLoaded(int id) {
    std::erase_if(rvHandlers_, [id](auto& h) { return h.first == id; });
}

// Changes the loaded flag and tells subscribers at once, not through Later. The flag is set first,
// so a handler that asks for availability gets the new state.
void PublisherSdk::SetRewardedLoaded(bool loaded) {
    // Setting the same value again is silent, so subscribers hear changes only.
    if (rvLoaded_ == loaded) return;
    rvLoaded_ = loaded;
    Log::Info(*this, loaded ? "Rewarded video loaded" : "Rewarded video unavailable");
    // A handler may unsubscribe itself while being told.
    auto handlers = rvHandlers_;
    for (auto& [id, handler] : handlers)
        if (handler) handler(loaded);
}

void PublisherSdk::ScheduleRewardedLoad() {
    rvLoadAt_ = Now() + config_.rewardedLoad;
}

void PublisherSdk::ShowRewardedVideo(const std::string& placement, std::function<void(bool)> done,
                                     const std::string& offer) {
    // The rewarded phase is covered by IsRewardedVideoAvailable, so only a showing or loading
    // interstitial is left to rule out here.
    bool available = IsRewardedVideoAvailable(false) && OpenDialog() != SdkDialog::Interstitial &&
                     !pendingInterstitial_;
    bool fails = config_.rewardedOutcome == RewardedOutcome::Failed;
    Track("ad_request", {{"ad", "rewarded"},
                         {"placement", placement},
                         {"result", !available ? "unavailable"
                                    : fails    ? "failed"
                                               : "filled"}});
    if (!available || fails) {
        Log::Info(*this, "Rewarded video '" + placement + "' could not be shown");
        // When nothing was available there is no video to discard, and a load already scheduled
        // keeps its due time.
        if (available) {
            // The loaded video turned out broken: it is gone and another one loads.
            SetRewardedLoaded(false);
            ScheduleRewardedLoad();
        }
        Later([done = std::move(done)] {
            if (done) done(false);
        });
        return;
    }
    rvPlacement_ = placement;
    rvOffer_ = offer;
    rvDone_ = std::move(done);
    rvPhase_ = RvPhase::Playing;
    rvEndsAt_ = Now() + config_.rewardedSeconds;
    // A Cancelled outcome stops the video halfway: started at 100 with 10 s to run, it is skipped
    // at 105 and never reaches its end at 110. -1 means no self-cancel.
    rvSelfCancelAt_ = config_.rewardedOutcome == RewardedOutcome::Cancelled
                          ? Now() + config_.rewardedSeconds * 0.5
                          : -1;
    // Comes after the phase is set to Playing. Handlers run inside this call, and one that asks
    // for another video at this point is refused.
    SetRewardedLoaded(false);
    Track("ad_impression", {{"ad", "rewarded"}, {"placement", placement}});
}

// Ends playback without a reward but leaves the video on screen as Cancelled. CloseRewarded then
// takes it down and answers the caller.
void PublisherSdk::SkipRewarded() {
    if (rvPhase_ != RvPhase::Playing) return;
    rvPhase_ = RvPhase::Cancelled;
    Log::Info(*this, "Rewarded video '" + rvPlacement_ + "' skipped");
}

void PublisherSdk::CloseRewarded() {
    if (rvPhase_ == RvPhase::None) return;
    // Closing early counts as a skip, so watched below is true only if Update had already moved
    // the phase to Rewarded.
    if (rvPhase_ == RvPhase::Playing) SkipRewarded();
    bool watched = rvPhase_ == RvPhase::Rewarded;
    // Must follow the reading of watched, which depends on the old phase.
    rvPhase_ = RvPhase::None;
    Track("rewarded_video_finished",
          {{"placement", rvPlacement_}, {"result", watched ? "watched" : "cancelled"}});
    ScheduleRewardedLoad();
    Later([done = std::move(rvDone_), watched] {
        if (done) done(watched);
    });
    // Clears the moved-from callback so that no stale one is held until the next video.
    rvDone_ = nullptr;
}

void PublisherSdk::TrackRewardedVideoButtonShown(const std::string& placement) {
    Track("rv_button_shown", {{"placement", placement}});
}

// ---- Banner, cross-promotion, privacy, rating ----

void PublisherSdk::ShowBanner() {
    bannerWanted_ = true;
}
void PublisherSdk::HideBanner() {
    bannerWanted_ = false;
}

float PublisherSdk::BannerHeightFraction() const {
    // bannerHeight is measured against a screen 1920 units high, so a height of 192 gives 0.1.
    return IsBannerShown() ? config_.bannerHeight / 1920.0f : 0.0f;
}

void PublisherSdk::ShowCrossPromo() {
    crossPromoWanted_ = true;
}
void PublisherSdk::HideCrossPromo() {
    crossPromoWanted_ = false;
}

void PublisherSdk::ShowConsentBanner() {
    if (!initialized_) {
        Log::Warning(*this, "Consent banner asked for before initialisation; not shown");
        return;
    }
    // The question is put only while it is open; an earlier answer can be changed through the
    // privacy settings.
    if (consent_ != Consent::Unknown) return;
    consentOpen_ = true;
}

void PublisherSdk::AnswerConsent(Consent consent) {
    consentOpen_ = false;
    consent_ = consent;
    personalisedAds_ = consent == Consent::Accepted;
    Log::Info(*this, std::string("Consent ") + ConsentName(consent));
    Track("consent", {{"consent", ConsentName(consent)}});
    SaveState();
}

void PublisherSdk::ShowPrivacySettings() {
    if (!initialized_) {
        Log::Warning(*this, "Privacy settings asked for before initialisation; not shown");
        return;
    }
    privacyOpen_ = true;
}

// Takes the personalisation switch as the player's answer, so consent is never Unknown afterwards.
void PublisherSdk::ClosePrivacySettings() {
    privacyOpen_ = false;
    // The settings have just answered what an open consent banner was asking.
    if (consentOpen_) consentOpen_ = false;
    consent_ = personalisedAds_ ? Consent::Accepted : Consent::Declined;
    Track("consent", {{"consent", ConsentName(consent_)}});
    SaveState();
}

void PublisherSdk::ShowAppRatingPrompt(bool force) {
    // force skips all three rules, yet a forced prompt still uses up this run's one unforced
    // showing.
    if (!force && (!config_.ratingPrompt || rated_ || ratingShownThisRun_)) {
        Log::Info(*this, "App rating prompt held back by its rules");
        return;
    }
    ratingOpen_ = true;
    ratingShownThisRun_ = true;
    Track("rating_prompt", {{"forced", force ? "true" : "false"}});
}

void PublisherSdk::ShowAbTestDebugWindow() {
    abTestOpen_ = true;
    Track("ab_test_window", {{"cohort", config_.cohort}});
}

void PublisherSdk::CloseAbTestDebugWindow() {
    abTestOpen_ = false;
}

void PublisherSdk::AnswerRating(bool rate) {
    ratingOpen_ = false;
    // "Later" leaves rated_ as it was, so the prompt may return in another run.
    if (rate) rated_ = true;
    Track("rating_answer", {{"answer", rate ? "rate" : "later"}});
    SaveState();
}

// ---- Analytics ----

void PublisherSdk::Track(std::string name, std::map<std::string, std::string> properties) {
    AnalyticsEvent event{std::move(name), std::move(properties), Now()};
    if (!folder_.empty()) {
        nlohmann::ordered_json j;
        j["time"] = UtcTimestamp();
        // Rounds to whole milliseconds: 12.34567 becomes 12346 / 1000, which is 12.346.
        j["gameTime"] = std::round(event.gameTime * 1000.0) / 1000.0;
        j["event"] = event.name;
        // Properties share the top level with the three fields above, and one named "time",
        // "gameTime" or "event" would replace that field in the line.
        for (const auto& [key, value] : event.properties) j[key] = value;
        AppendAnalytics(j.dump() + '\n');
    }
    events_.push_back(std::move(event));
}

void PublisherSdk::TrackGameStarted(const std::string& levelName) {
    // Counts starts, not finishes. Update sets it back to 0 when an interstitial appears, and
    // InterstitialRefusal compares it with gamesBetweenAds.
    ++gamesSinceInterstitial_;
    Track("game_started", {{"level", levelName}});
}

void PublisherSdk::TrackGameFinished(const std::string& levelName, bool completed, int score) {
    Track("game_finished", {{"level", levelName},
                            {"completed", completed ? "true" : "false"},
                            {"score", std::to_string(score)}});
}

void PublisherSdk::TrackCustomEvent(const std::string& eventName,
                                    const std::map<std::string, std::string>& properties) {
    auto all = properties;
    // Set after the copy, so the event name wins over a property that is also called "name".
    all["name"] = eventName;
    Track("custom_event", std::move(all));
}

// ---- State the SDK keeps between runs ----

void PublisherSdk::AppendAnalytics(const std::string& line) {
    std::filesystem::path path = std::filesystem::path(folder_) / "analytics.jsonl";
    // The failure flag belongs to one path, so a new folder gets its own first error message.
    if (analytics_.Path() != path) analyticsFailing_ = false;
    // A file that could not be opened is tried again at each event, which lets logging resume
    // without a restart.
    if (analytics_.Path() != path || !analytics_.IsOpen()) analytics_.Open(path);
    const bool ok = analytics_.IsOpen() && analytics_.Append(line);
    // One line for a run of failures (a full disk loses every event until it has room).
    if (!ok && !analyticsFailing_)
        Log::Error(*this, analytics_.Error() +
                              "; analytics events are not kept until it can be "
                              "written.");
    if (ok && analyticsFailing_)
        Log::Info(*this, "Analytics are written again to " + path.string());
    analyticsFailing_ = !ok;
}

void PublisherSdk::SaveState() const {
    // Without a folder the answers last for this run only.
    if (folder_.empty()) return;
    nlohmann::ordered_json j;
    j["consent"] = ConsentName(consent_);
    j["personalisedAds"] = personalisedAds_;
    j["rated"] = rated_;
    std::filesystem::path path = std::filesystem::path(folder_) / kStateFileName;
    if (std::string error = WriteFileAtomically(path, j.dump(1) + '\n'); !error.empty())
        Log::Error(*this, fmt::format("Cannot write {}: {}; the answer is kept for this run only "
                                      "and asked again at the next start.",
                                      path.string(), error));
}

namespace {

// Why a state file the SDK wrote cannot be read back, or nothing. Fields may be missing (an
// older file); a field of the wrong type is damage, not a default.
std::string StateProblem(const nlohmann::json& j) {
    if (j.is_discarded()) return "not JSON";
    if (!j.is_object()) return fmt::format("a JSON {}, not an object", j.type_name());
    if (auto it = j.find("consent"); it != j.end()) {
        // A wrong type must be caught here, because the typed reads in LoadState would throw on
        // it.
        if (!it->is_string()) return fmt::format("\"consent\" is {}, not a text", it->type_name());
        const auto& name = it->get_ref<const std::string&>();
        if (name != "accepted" && name != "declined" && name != "unknown")
            return fmt::format("\"consent\" is \"{}\"", name);
    }
    for (const char* key : {"personalisedAds", "rated"})
        if (auto it = j.find(key); it != j.end() && !it->is_boolean())
            return fmt::format("\"{}\" is {}, not true or false", key, it->type_name());
    return {};
}

}  // namespace

void PublisherSdk::LoadState() {
    std::filesystem::path path = std::filesystem::path(folder_) / kStateFileName;
    StateFileRead read = ReadStateFile(path, 64 * 1024);
    // With no file yet, the values already in memory stay as they are.
    if (read.status == StateFileRead::Status::Missing) return;
    nlohmann::json j;
    std::string problem = read.error;
    if (read.status == StateFileRead::Status::Ok) {
        // Exceptions are switched off, so bad JSON comes back as a discarded value, which
        // StateProblem reports as "not JSON".
        j = nlohmann::json::parse(read.text, nullptr, false);
        problem = StateProblem(j);
    }
    if (!problem.empty()) {
        MoveDamagedFileAside(path, TypeName<PublisherSdk>(),
                             problem + "; consent will be asked again");
        return;
    }
    // From here each field is absent or of the right type. An absent one falls back to "unknown"
    // or to the current member value.
    const std::string consent = j.value("consent", std::string("unknown"));
    if (consent == "accepted") consent_ = Consent::Accepted;
    if (consent == "declined") consent_ = Consent::Declined;
    personalisedAds_ = j.value("personalisedAds", personalisedAds_);
    rated_ = j.value("rated", rated_);
}

// ---- The frame ----

SdkDialog PublisherSdk::OpenDialog() const {
    if (interstitialDone_) return SdkDialog::Interstitial;
    if (rvPhase_ != RvPhase::None) return SdkDialog::Rewarded;
    if (privacyOpen_) return SdkDialog::PrivacySettings;
    if (consentOpen_) return SdkDialog::ConsentBanner;
    if (ratingOpen_) return SdkDialog::RatingPrompt;
    if (abTestOpen_) return SdkDialog::AbTestWindow;
    return SdkDialog::None;
}

void PublisherSdk::Update(World& world) {
    world_ = &world;
    double now = Now();
    // Answers queued by earlier calls; answers queued now wait for the next frame.
    auto answers = std::move(later_);
    // Leaves the queue surely empty after the move, so a step queued by an answer below lands in
    // the new queue and waits a frame.
    later_.clear();
    for (auto& answer : answers) answer();

    if (initializeCalled_ && !initialized_ && config_.initDelay >= 0 && now >= initializeAt_) {
        initialized_ = true;
        // The start-up delay for interstitials runs from this moment, not from the Initialize
        // call.
        initializedTime_ = now;
        Log::Info(*this, "Initialised; cohort \"" + config_.cohort + "\"");
        Track("sdk_initialised", {{"cohort", config_.cohort}});
        ScheduleRewardedLoad();
        // Iterates over a copy, since a handler may subscribe or unsubscribe and so invalidate
        // iterators into the live list.
        auto handlers = initHandlers_;
        for (auto& [id, handler] : handlers)
            if (handler) handler(InitResult{});
    }
    if (rvLoadAt_ && now >= *rvLoadAt_) {
        // Cleared before the handlers run. One of them may request the video and have it fail,
        // which schedules a new load, and clearing afterwards would erase that.
        rvLoadAt_.reset();
        SetRewardedLoaded(true);
    }
    if (pendingInterstitial_ && now >= pendingInterstitial_->showAt) {
        Pending p = std::move(*pendingInterstitial_);
        pendingInterstitial_.reset();
        // A non-empty interstitialDone_ is what marks the ad as showing, so a request without a
        // callback gets an empty function. Otherwise the ad would never appear open and could not
        // be closed.
        interstitialDone_ = p.done ? std::move(p.done) : [](bool) {};
        interstitialEndsAt_ = now + config_.interstitialSeconds;
        gamesSinceInterstitial_ = 0;
        ++interstitialImpressions_;
        Log::Info(*this, "Interstitial shown");
        Track("ad_impression", {{"ad", "interstitial"}, {"type", p.type}});
    }
    if (rvPhase_ == RvPhase::Playing) {
        // Tested before the end time, so after a long frame that passes both, a self-cancelling
        // video still ends without a reward.
        if (rvSelfCancelAt_ >= 0 && now >= rvSelfCancelAt_)
            SkipRewarded();
        else if (now >= rvEndsAt_) {
            rvPhase_ = RvPhase::Rewarded;
            Log::Info(*this, "Rewarded video '" + rvPlacement_ + "': reward granted");
        }
    }
    // The overlay is built when there is first something to show, then kept and synced every
    // frame, so it can also take down what has closed.
    if (!overlay_ && (OpenDialog() != SdkDialog::None || IsBannerShown() || IsCrossPromoShown()))
        overlay_ = std::make_unique<SdkOverlay>(*this, world);
    if (overlay_) overlay_->Sync();
}

std::optional<ScreenRect> PublisherSdk::DialogButtonRect(const std::string& label) const {
    // Before the overlay exists there are no buttons to find.
    return overlay_ ? overlay_->ButtonRect(label) : std::nullopt;
}

}  // namespace platform
