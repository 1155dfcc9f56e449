#pragma once
// Plays the game as a person would, for tests and demos: presses the on-screen buttons that
// the flow needs through pointer events at their screen positions, and touches the course to
// walk. Ads and dialogs of the publisher SDK are closed by their buttons once they can be.
// Strategies differ only in walking: "hold" keeps the finger down while a level plays,
// "tap:S" taps once every S seconds, "idle" never touches the course, "fall" gives every level
// up with Retry as soon as it can (walking only where there is no Retry, the tutorials),
// "pause:N:D" holds but lets go for D seconds once the N-th step has landed, and
// "timed:A-B/C-D" keeps the finger down from A to B seconds after control arrives, then from C
// to D (an open end, "C-", holds on). Times count from the moment the level can be played, on
// every try alike, so a timing learned once is played again the same way.
// ",wait:S" waits S seconds on the main screen before pressing Play.
// A suffix decides the rewarded offers (the level skip, ad-free time, the legendary character,
// which it then wears): ",rv:watch" takes them and watches the video, ",rv:decline" turns them
// down, and without one they are turned down.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/flow/game_boot.h"
#include "platform/core/math.h"
#include "platform/sdk/publisher_sdk.h"

namespace platform {
class World;
class Input;
}  // namespace platform

namespace stumbrix {

struct AutoplayStrategy {
    enum class Kind { Hold, Tap, Idle, Fall, Pause, Timed } kind = Kind::Hold;
    double tapInterval = 0.5;
    int pauseStep = 0;        // Pause: the landed step after which the finger lets go
    double pauseSeconds = 0;  // Pause: for how long
    // Timed: (down, up) in seconds after control arrives; an up of infinity never lifts.
    std::vector<std::pair<double, double>> presses;
    double mainScreenWait = 0;  // seconds on the main screen before Play is pressed
    // How a rewarded video is answered: watched to its reward, or skipped.
    enum class RewardedAnswer { Watch, Decline } rewarded = RewardedAnswer::Watch;
    bool rejectSkins = false;  // every skin offer is let go instead of taken
    // Whether offers that cost a video (the level skip) are taken at all.
    bool takeRewardedOffers = false;
    // "hold", "idle", "fall", "tap:SECONDS", "pause:STEP:SECONDS" or "timed:A-B/C-D", then any
    // of ",rv:watch", ",rv:decline", ",reject", ",wait:SECONDS"; nothing for anything else.
    static std::optional<AutoplayStrategy> Parse(const std::string& text);
};

class Autoplayer {
public:
    Autoplayer(platform::World& world, GameSession& session, AutoplayStrategy strategy);
    // Call once before every frame: decides this frame's touches.
    void Step();

    // The button of the publisher SDK's open ad or dialog that this player presses, if any.
    static const char* SdkButtonFor(platform::SdkDialog dialog,
                                    AutoplayStrategy::RewardedAnswer rewarded);

private:
    bool AnswerSdk();
    bool AnswerAdFreeOffer();
    bool AnswerSkipOffer(bool playing);
    void PressButton(const platform::ScreenRect& rect);
    void Walk(bool playing);
    bool WantsFingerDown();
    platform::Vec2 WalkPoint() const;
    bool TouchesCourse(platform::Vec2 point) const;

    platform::World& world_;
    GameSession& session_;
    AutoplayStrategy strategy_;
    // Buttons are pressed with finger 0, like a mouse: down on one frame, up on the next.
    std::optional<platform::Vec2> buttonHeldAt_;
    bool walking_ = false;
    platform::Vec2 walkingAt_;  // where the walking finger went down
    double nextPressTime_ = 0;
    double nextTapTime_ = 0;
    bool wasPlaying_ = false;
    double playStart_ = 0;          // game time at which control last arrived
    double pauseUntil_ = -1;        // Pause: the finger is up until then (once per try)
    double playButtonSeenAt_ = -1;  // when the main screen's Play was first seen
};

}  // namespace stumbrix
