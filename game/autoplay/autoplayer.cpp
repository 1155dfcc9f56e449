#include "game/autoplay/autoplayer.h"

#include <cmath>
#include <limits>
#include <string_view>

#include "game/levels/level_controller.h"

#include "game/player/input/input_filter_controller.h"
#include "platform/core/checked_number.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/ui/ui_system.h"

namespace stumbrix {

namespace {
constexpr int kFinger = 0;
// Screens animate in and out; a person waits for them before pressing again.
constexpr double kPressCooldown = 0.4;
// Buttons in the order a player moving through the flow would press them: a skin offer is
// taken when it can be (bought, or its video watched), else let go.
constexpr const char* kFlowButtons[] = {"SkinBuy",    "SkinVideo", "SkinNext",
                                        "SkinLoseIt", "Next",      "Play"};
// Seconds between taps: beyond this a tapping player would never get across a level.
constexpr double kLongestTapInterval = 60;
// Turning an offer down: lose it where a video is asked for, else not now (the skin is unlocked
// but the worn one stays).
constexpr const char* kRejectingFlowButtons[] = {"SkinLoseIt", "SkinNotNow", "SkinNext", "Next",
                                                 "Play"};
// The legendary offer costs a video: taken only by a player who takes rewarded offers.
constexpr const char* kTakingUltimateButtons[] = {"UltimateWatch", "UltimateWear"};
constexpr const char* kLosingUltimateButtons[] = {"UltimateLoseIt", "UltimateKeep"};
}  // namespace

namespace {
// A number that fills all of `text`, or nothing.
std::optional<double> ReadNumber(std::string_view text) {
    auto v = platform::ParseDecimal(text);
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return v;
}

// "A-B/C-D/E-": presses in order, each ending after it begins and before the next begins.
bool ReadPresses(std::string_view text, std::vector<std::pair<double, double>>& presses) {
    while (!text.empty()) {
        size_t slash = text.find('/');
        std::string_view one = text.substr(0, slash);
        size_t dash = one.find('-');
        if (dash == std::string_view::npos) return false;
        auto down = ReadNumber(one.substr(0, dash));
        std::string_view upText = one.substr(dash + 1);
        auto up = upText.empty() ? std::optional<double>(std::numeric_limits<double>::infinity())
                                 : ReadNumber(upText);
        if (!down || !up || *down < 0 || *up <= *down) return false;
        if (!presses.empty() && *down <= presses.back().second) return false;
        presses.emplace_back(*down, *up);
        if (slash == std::string_view::npos) break;
        text.remove_prefix(slash + 1);
        if (text.empty()) return false;
    }
    return !presses.empty();
}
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
        } else if (option.rfind("wait:", 0) == 0) {
            auto wait = ReadNumber(std::string_view(option).substr(5));
            if (!wait || *wait < 0) return std::nullopt;
            s.mainScreenWait = *wait;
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
        auto seconds = ReadNumber(std::string_view(kind).substr(4));
        // A tap a minute apart is already no way to walk.
        if (!seconds || *seconds <= 0 || *seconds > kLongestTapInterval) return std::nullopt;
        s.kind = Kind::Tap;
        s.tapInterval = *seconds;
        return s;
    }
    if (kind.rfind("pause:", 0) == 0) {
        std::string_view rest = std::string_view(kind).substr(6);
        size_t colon = rest.find(':');
        if (colon == std::string_view::npos) return std::nullopt;
        auto step = ReadNumber(rest.substr(0, colon));
        auto seconds = ReadNumber(rest.substr(colon + 1));
        if (!step || *step < 0 || *step != std::floor(*step) || *step > 1e6 || !seconds ||
            *seconds <= 0)
            return std::nullopt;
        s.kind = Kind::Pause;
        s.pauseStep = static_cast<int>(*step);
        s.pauseSeconds = *seconds;
        return s;
    }
    if (kind.rfind("timed:", 0) == 0) {
        if (!ReadPresses(std::string_view(kind).substr(6), s.presses)) return std::nullopt;
        s.kind = Kind::Timed;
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

bool Autoplayer::WantsFingerDown() {
    using Kind = AutoplayStrategy::Kind;
    const double now = world_.time().time;
    // Times are whole frames apart; a little slack keeps a press on the frame it was meant for.
    constexpr double kSlack = 1e-3;
    switch (strategy_.kind) {
        case Kind::Hold:
        case Kind::Fall:
            return true;
        case Kind::Idle:
            return false;
        case Kind::Tap:
            // A tap is down for one frame and up on the next.
            if (walking_ || now < nextTapTime_) return false;
            nextTapTime_ = now + strategy_.tapInterval;
            return true;
        case Kind::Pause: {
            if (pauseUntil_ < 0) {
                auto* game = session_.Controller();
                auto* level = game ? game->CurrentLevel() : nullptr;
                if (level && level->StepCount() >= strategy_.pauseStep)
                    pauseUntil_ = now + strategy_.pauseSeconds;
            }
            return pauseUntil_ < 0 || now + kSlack >= pauseUntil_;
        }
        case Kind::Timed: {
            const double since = now - playStart_ + kSlack;
            for (const auto& [down, up] : strategy_.presses)
                if (since >= down && since < up) return true;
            return false;
        }
    }
    return false;
}

void Autoplayer::Walk(bool playing) {
    auto& input = world_.GetSystem<platform::Input>();
    const bool wantDown = playing && WantsFingerDown();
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
        case D::AbTestWindow:
            return "Close";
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
    if (playing && !wasPlaying_) {
        nextTapTime_ = playStart_ = world_.time().time;
        pauseUntil_ = -1;
    }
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
    // Play waits as long as the player lingers on the main screen.
    if (platform::ScreenRect play; session_.FindButtonRect("Play", play)) {
        if (playButtonSeenAt_ < 0) playButtonSeenAt_ = now;
        if (now < playButtonSeenAt_ + strategy_.mainScreenWait) return;
    } else {
        playButtonSeenAt_ = -1;
    }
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
