#include "game/autoplay/autoplayer.h"

#include <charconv>

#include "game/player/input/input_filter_controller.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/ui/ui_system.h"

namespace stumbrix {

namespace {
constexpr int kFinger = 0;
// Screens animate in and out; a person waits for them before pressing again.
constexpr double kPressCooldown = 0.4;
// Buttons in the order a player moving through the flow would press them: a skin offer is
// taken when it can be (bought, or its video or missing coins watched), else let go.
constexpr const char* kFlowButtons[] = {
    "SkinBuy", "SkinVideo", "SkinMissingCoins", "SkinNext", "SkinLoseIt", "Next", "Play"};
constexpr const char* kRejectingFlowButtons[] = {"SkinLoseIt", "SkinNext", "Next", "Play"};
// The legendary offer costs a video: taken only by a player who takes rewarded offers.
constexpr const char* kTakingUltimateButtons[] = {"UltimateWatch", "UltimateWear"};
constexpr const char* kLosingUltimateButtons[] = {"UltimateLoseIt", "UltimateKeep"};
}  // namespace

std::optional<AutoplayStrategy> AutoplayStrategy::Parse(const std::string& full) {
    AutoplayStrategy s;
    const std::string& text = full;
    std::string kind = text.substr(0, text.find(','));
    for (size_t at = text.find(','); at != std::string::npos;) {
        size_t end = text.find(',', at + 1);
        std::string option = text.substr(at + 1, end == std::string::npos ? end : end - at - 1);
        if (option == "rv:watch") {
            s.rewarded = RewardedAnswer::Watch;
            s.takeRewardedOffers = true;
        } else if (option == "reject") {
            s.rejectSkins = true;
        } else if (option == "rv:decline") {
            s.rewarded = RewardedAnswer::Decline;
            s.takeRewardedOffers = false;
        } else {
            return std::nullopt;
        }
        at = end;
    }
    if (kind == "hold") return s;
    if (kind == "idle" || kind == "fall") {
        s.kind = kind == "idle" ? Kind::Idle : Kind::Fall;
        return s;
    }
    if (kind.rfind("tap:", 0) == 0) {
        std::string number = kind.substr(4);
        double seconds = 0;
        auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), seconds);
        if (ec != std::errc() || ptr != number.data() + number.size() || seconds <= 0)
            return std::nullopt;
        s.kind = Kind::Tap;
        s.tapInterval = seconds;
        return s;
    }
    return std::nullopt;
}

Autoplayer::Autoplayer(platform::World& world, GameSession& session, AutoplayStrategy strategy)
    : world_(world), session_(session), strategy_(strategy) {}

platform::Vec2 Autoplayer::WalkPoint() const {
    // The lower middle of the screen: on the course, clear of the corner buttons. Where a
    // button lies there (the large skip offer, over the walk point while the banner is up), a
    // finger held on it would never walk: a person touches the course higher up.
    platform::Vec2 size = world_.GetSystem<platform::Input>().ScreenSize();
    for (float height : {0.35f, 0.5f, 0.65f}) {
        platform::Vec2 point{size.x * 0.5f, size.y * height};
        if (TouchesCourse(point)) return point;
    }
    return {size.x * 0.5f, size.y * 0.35f};
}

bool Autoplayer::TouchesCourse(platform::Vec2 point) const {
    auto hit = world_.GetSystem<platform::UiSystem>().Raycast(point);
    return hit.object && hit.object->GetComponent<corvane::input::InputFilterController>();
}

void Autoplayer::PressButton(const platform::ScreenRect& rect) {
    platform::Vec2 centre{rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f};
    world_.GetSystem<platform::Input>().FingerDown(kFinger, centre);
    buttonHeldAt_ = centre;
}

void Autoplayer::Walk(bool playing) {
    auto& input = world_.GetSystem<platform::Input>();
    bool wantDown = false;
    if (playing && (strategy_.kind == AutoplayStrategy::Kind::Hold ||
                    strategy_.kind == AutoplayStrategy::Kind::Fall)) {
        wantDown = true;
    } else if (playing && strategy_.kind == AutoplayStrategy::Kind::Tap && !walking_) {
        // A tap is down for one frame and up on the next.
        double now = world_.time().time;
        if (now >= nextTapTime_) {
            nextTapTime_ = now + strategy_.tapInterval;
            wantDown = true;
        }
    }
    // A finger put down on a cover that is still fading out (after a video) never reaches the
    // course, and a held one would never walk: wait until the course is what it touches.
    platform::Vec2 at = walking_ ? walkingAt_ : WalkPoint();
    if (wantDown && !walking_ && !TouchesCourse(at)) return;
    if (wantDown && !walking_) {
        walkingAt_ = at;
        input.FingerDown(kFinger, walkingAt_);
        walking_ = true;
    } else if (!wantDown && walking_) {
        input.FingerUp(kFinger, walkingAt_);
        walking_ = false;
    }
}

const char* Autoplayer::SdkButtonFor(platform::SdkDialog dialog,
                                     AutoplayStrategy::RewardedAnswer rewarded) {
    using D = platform::SdkDialog;
    switch (dialog) {
        case D::Interstitial:
            return "Close";
        // "Close" appears once the reward is granted (or the video stopped without it).
        case D::Rewarded:
            return rewarded == AutoplayStrategy::RewardedAnswer::Watch ? "Close" : "Skip";
        case D::ConsentBanner:
            return "Accept";
        case D::PrivacySettings:
            return "Close";
        case D::RatingPrompt:
            return "Not now";
        case D::None:
            break;
    }
    return nullptr;
}

// A dialog covers the game: it is answered first, the walking finger lifted.
bool Autoplayer::AnswerSdk() {
    auto& sdk = platform::PublisherSdk::Of(world_);
    platform::SdkDialog dialog = sdk.OpenDialog();
    if (dialog == platform::SdkDialog::None) return false;
    if (walking_) {
        Walk(false);
        return true;
    }
    if (world_.time().unscaledTime < nextPressTime_) return true;
    const char* label = SdkButtonFor(dialog, strategy_.rewarded);
    // A rewarded video that is skipped still ends with its close button.
    if (label && !sdk.DialogButtonRect(label) && dialog == platform::SdkDialog::Rewarded)
        label = "Close";
    if (auto rect = label ? sdk.DialogButtonRect(label) : std::nullopt) PressButton(*rect);
    return true;
}

// The ad-free offer's popup covers the game: it is answered as soon as it shows, taken only
// when offers are taken.
bool Autoplayer::AnswerAdFreeOffer() {
    platform::ScreenRect rect;
    const char* answer = strategy_.rewarded == AutoplayStrategy::RewardedAnswer::Watch &&
                                 strategy_.takeRewardedOffers
                             ? "AftWatch"
                             : "AftDecline";
    if (!session_.FindButtonRect(answer, rect)) return false;
    if (walking_) {
        Walk(false);
        return true;
    }
    if (world_.time().unscaledTime >= nextPressTime_) PressButton(rect);
    return true;
}

// The skip offer: its small button is pressed while the level plays when offers are taken, and
// its confirmation screen is answered either way. A player giving up presses Retry instead.
bool Autoplayer::AnswerSkipOffer(bool playing) {
    platform::ScreenRect rect;
    const char* answer = strategy_.rewarded == AutoplayStrategy::RewardedAnswer::Watch &&
                                 strategy_.takeRewardedOffers
                             ? "SkipWatch"
                             : "SkipReject";
    const char* press = nullptr;
    if (session_.FindButtonRect(answer, rect))
        press = answer;
    else if (playing && strategy_.takeRewardedOffers && session_.FindButtonRect("Skip", rect))
        press = "Skip";
    else if (playing && strategy_.kind == AutoplayStrategy::Kind::Fall &&
             session_.FindButtonRect("Retry", rect))
        press = "Retry";
    if (!press) return false;
    if (walking_) {
        Walk(false);
        return true;
    }
    if (world_.time().unscaledTime >= nextPressTime_) PressButton(rect);
    return true;
}

void Autoplayer::Step() {
    auto& input = world_.GetSystem<platform::Input>();
    double now = world_.time().unscaledTime;
    if (buttonHeldAt_) {
        input.FingerUp(kFinger, *buttonHeldAt_);
        buttonHeldAt_.reset();
        nextPressTime_ = now + kPressCooldown;
        return;
    }
    if (AnswerSdk()) return;
    if (AnswerAdFreeOffer()) return;
    bool playing = session_.IsLevelPlaying();
    if (playing && !wasPlaying_) nextTapTime_ = world_.time().time;
    wasPlaying_ = playing;
    if (AnswerSkipOffer(playing)) return;
    if (playing) {
        Walk(true);
        return;
    }
    if (walking_) {
        Walk(false);
        return;
    }
    if (now < nextPressTime_) return;
    auto pressFirst = [&](const auto& roles) {
        for (const char* role : roles) {
            platform::ScreenRect rect;
            if (session_.FindButtonRect(role, rect)) {
                PressButton(rect);
                return true;
            }
        }
        return false;
    };
    bool takeUltimate = strategy_.takeRewardedOffers && !strategy_.rejectSkins &&
                        strategy_.rewarded == AutoplayStrategy::RewardedAnswer::Watch;
    if (takeUltimate ? pressFirst(kTakingUltimateButtons) : pressFirst(kLosingUltimateButtons))
        return;
    if (strategy_.rejectSkins)
        pressFirst(kRejectingFlowButtons);
    else
        pressFirst(kFlowButtons);
}

}  // namespace stumbrix
