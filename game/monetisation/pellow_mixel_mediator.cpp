/*
 * Passes ad, consent and tracking calls on to the publisher SDK and turns its ad callbacks into
 * promises. Start subscribes to rewarded-video loading and OnDestroy ends that subscription;
 * OnRvLoaded passes each change on as an event and a signal. The derived mediator runs the base
 * request first, then hands its promise to WithLoadingOverlay, which races it against a delay
 * timer. The caller gets a separate promise that settles after the overlay has been dealt with.
 */
#include "game/monetisation/pellow_mixel_mediator.h"

#include "game/flow/signals.h"
#include "game/monetisation/ad_free_time.h"
#include "game/ui/ad_load_screen.h"
#include "library/curves/timer.h"
#include "library/screens/screen_waits.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/di/container.h"
#include "platform/localization/localization.h"
#include "platform/sdk/publisher_sdk.h"

namespace stumbrix {

using platform::Promise;
using platform::PublisherSdk;

namespace {
const char* TrueFalse(bool b) {
    return b ? "True" : "False";
}
}  // namespace

void PellowMixelMediator::Inject(platform::di::Container& container) {
    container_ = &container;
}

void PellowMixelMediator::Start() {
    // The SDK may call back after this component is gone, so the callback holds a Ref and tests it
    // first.
    platform::Ref<PellowMixelMediator> self(this);
    rvSubscription_ = PublisherSdk::Of(world()).SubscribeRewardedVideoLoaded([self](bool loaded) {
        if (self) self->OnRvLoaded(loaded);
    });
}

void PellowMixelMediator::OnDestroy() {
    // Zero means no subscription, so destroying a component that never started unsubscribes
    // nothing.
    if (rvSubscription_) PublisherSdk::Of(world()).UnsubscribeRewardedVideoLoaded(rvSubscription_);
    rvSubscription_ = 0;
}

void PellowMixelMediator::OnRvLoaded(bool isLoaded) {
    OnRvLoadedChange.Raise(isLoaded);
    // Before Inject there is no container, and only the event above is raised.
    if (container_) container_->Signals().TryFire(RvLoadedSignal{isLoaded});
}

bool PellowMixelMediator::IsAdFreeTimeActive() const {
    // With no container or no IAdFreeTime bound, ad-free time counts as inactive and ads may show.
    auto* aft = container_ ? container_->TryResolve<IAdFreeTime>() : nullptr;
    return aft && aft->IsActive();
}

bool PellowMixelMediator::IsRvAvailable() const {
    return PublisherSdk::Of(world()).IsRewardedVideoAvailable(true);
}

void PellowMixelMediator::SetInterstitialAdsDisplayConditions(float startUpDelay,
                                                              float timeBetweenAds,
                                                              int gamesBetweenAds) {
    platform::InterstitialConditions c;
    c.startUpDelay = startUpDelay;
    c.timeBetweenAds = timeBetweenAds;
    c.gamesBetweenAds = gamesBetweenAds;
    PublisherSdk::Of(world()).SetInterstitialAdsDisplayConditions(c);
}

void PellowMixelMediator::ToggleShowBanner(bool toggle) {
    platform::Log::Info(*this, fmt::format("Show banner: {}", TrueFalse(toggle)));
    auto& sdk = PublisherSdk::Of(world());
    // Hiding always goes through. A show request during ad-free time is dropped and not
    // remembered, so it must be made again afterwards.
    if (!toggle)
        sdk.HideBanner();
    else if (!IsAdFreeTimeActive())
        sdk.ShowBanner();
}

Promise<> PellowMixelMediator::TryShowInterstitialAd() {
    // Counts requests that reach this method; the derived class returns earlier during ad-free
    // time, so those are not counted.
    ++interstitialRequests_;
    platform::Log::Info(*this, "try show interstitial ad");
    Promise<> answered;
    // The lambda's copy and the returned promise share one state. The pending check lets only the
    // first answer settle it.
    PublisherSdk::Of(world()).ShowInterstitial(false, "", [answered](bool) mutable {
        if (answered.IsPending()) answered.Resolve();
    });
    return answered;
}

void PellowMixelMediator::ToggleShowCrossPromo(bool toggle) {
    auto& sdk = PublisherSdk::Of(world());
    if (!toggle)
        sdk.HideCrossPromo();
    else if (!IsAdFreeTimeActive())
        sdk.ShowCrossPromo();
}

void PellowMixelMediator::ShowGdprBanner() {
    PublisherSdk::Of(world()).ShowConsentBanner();
}

void PellowMixelMediator::ToggleShowGdprSettings() {
    PublisherSdk::Of(world()).ShowPrivacySettings();
}

Promise<> PellowMixelMediator::ShowRv(const std::string& tag) {
    platform::Log::Info(*this, "show RV with tag '" + tag + "'");
    Promise<> watched;
    // The player reads what the video is for, in their language, never the placement's tag.
    auto& texts = world().GetSystem<platform::Localization>();
    // Falls back from the tag's own text to the general "Reward" text, then to an empty string.
    std::string offer = texts.Get("RewardedVideos/" + tag)
                            .value_or(texts.Get("RewardedVideos/Reward").value_or(std::string()));
    PublisherSdk::Of(world()).ShowRewardedVideo(
        tag,
        [watched](bool ok) mutable {
            if (!watched.IsPending()) return;
            if (ok)
                watched.Resolve();
            else
                watched.Reject(kRvNotWatched);
        },
        offer);
    return watched;
}

std::string PellowMixelMediator::GetPlayerCohort() const {
    return PublisherSdk::Of(world()).GetPlayerCohort();
}

void PellowMixelMediator::TrackCustomEvent(
    const std::string& eventName, const std::map<std::string, std::string>& eventProperties) {
    PublisherSdk::Of(world()).TrackCustomEvent(eventName, eventProperties);
}

void PellowMixelMediator::ShowAbTestDebugWindow() {
    PublisherSdk::Of(world()).ShowAbTestDebugWindow();
}

// ---- The game's mediator ----

void CustomPellowMixelMediator::Inject(platform::di::Container& container) {
    // The base call stores container_, which Overlay and IsAdFreeTimeActive both read.
    PellowMixelMediator::Inject(container);
    adDelayTimer_ = container.TryResolve<corvane::curves::Timer>();
}

// Looked up for each ad rather than kept from Inject, so the screen bound at that moment is the
// one used.
AdLoadScreenController* CustomPellowMixelMediator::Overlay() const {
    return container_ ? container_->TryResolve<AdLoadScreenController>() : nullptr;
}

Promise<> CustomPellowMixelMediator::TryShowInterstitialAd() {
    // The caller continues at once, with no SDK call and no overlay.
    if (IsAdFreeTimeActive()) return Promise<>::Resolved();
    return WithLoadingOverlay(PellowMixelMediator::TryShowInterstitialAd());
}

Promise<> CustomPellowMixelMediator::ShowRv(const std::string& tag) {
    // Ad-free time is not checked here: rewarded videos stay available during it.
    return WithLoadingOverlay(PellowMixelMediator::ShowRv(tag));
}

Promise<> CustomPellowMixelMediator::WithLoadingOverlay(const Promise<>& ad) {
    AdLoadScreenController* overlay = Overlay();
    corvane::curves::Timer* timer = adDelayTimer_;
    // Without a screen or a timer the ad still runs, and its own promise is returned unwrapped.
    if (!overlay || !timer) return ad;
    // Either object can be destroyed while the ad is pending, so the later steps hold Refs and
    // test them before use.
    platform::Ref<AdLoadScreenController> screen(overlay);
    platform::Ref<corvane::curves::Timer> delay(timer);

    // 1. The overlay comes up only when the answer takes longer than the delay.
    timer->SetDuration(kOverlayDelay);
    timer->SetScaledTime(true);
    timer->Play().Then([screen] {
        if (screen) screen->Toggle(true, false, 1).Done();
    });

    // 2. The answer, its failure kept for the end.
    Promise<> result;
    // Catch turns a failure into a normal continuation, so the next step runs for both outcomes.
    // The error is kept in shared storage because several lambdas need the same value.
    auto error = std::make_shared<std::exception_ptr>();
    auto waitOverlay = [screen] {
        // A destroyed screen also ends the wait; otherwise the result would never settle.
        return corvane::screens::WaitUntil([screen] { return !screen || !screen->IsAnimating(); });
    };
    auto hide = [screen] {
        return screen ? screen->Toggle(false, false, 1) : Promise<>::Resolved();
    };
    ad.Catch([error](const std::exception_ptr& e) { *error = e; })
        .Then([=]() -> Promise<> {
            // A timer still playing means the overlay has not come up. With the 0.1 second delay,
            // an answer after 0.05 stops the timer and nothing is shown; one after 0.3 finds the
            // overlay open and has to close it.
            bool timerRunning = delay && delay->IsPlaying();
            if (timerRunning) delay->Stop();
            if (!*error) {
                // 3. Answered: close the overlay, once its show animation has ended.
                if (timerRunning || !screen) return Promise<>::Resolved();
                return waitOverlay().Then(hide);
            }
            // 4. Failed: the message is shown, even when the answer came at once.
            if (!screen) return Promise<>::Resolved();
            // The timer was stopped before it could open the overlay, so it is opened here;
            // otherwise it is already up.
            if (timerRunning) screen->Toggle(true, false, 1).Done();
            screen->ShowVideoUnavailable();
            return waitOverlay().Then(hide);
        })
        // 5. The caller hears the ad's own answer.
        .Finally([result, error]() mutable {
            // Runs after the hide step, so the caller does not resume while the overlay is still
            // closing.
            if (*error)
                result.Reject(*error);
            else
                result.Resolve();
        })
        .Done();
    return result;
}

}  // namespace stumbrix
