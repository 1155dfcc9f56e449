#pragma once
// The publisher SDK's own drawing: every ad and dialog as a clearly labelled test ad on a canvas
// above the game's, built on first use and kept in step with the SDK each frame.

#include <map>
#include <optional>
#include <string>

#include "platform/core/math.h"
#include "platform/ui/draw_list.h"

namespace platform {

class World;
class GameObject;
class Button;
class Text;
class PublisherSdk;

class SdkOverlay {
public:
    SdkOverlay(PublisherSdk& sdk, World& world);
    // Shows what the SDK shows now, with its countdowns.
    void Sync();
    // The screen rectangle of a button that a finger can press now, by label.
    std::optional<ScreenRect> ButtonRect(const std::string& label) const;

private:
    GameObject* Panel(const std::string& name, Vec2 anchorMin, Vec2 anchorMax, Color colour);
    GameObject* Card(GameObject* panel, Vec2 size, Color colour);
    Text* Label(GameObject* parent, const std::string& name, const std::string& text, float size,
                Vec2 position, Vec2 box, Color colour, bool bold = false);
    Button* AddButton(GameObject* parent, const std::string& dialog, const std::string& label,
                      Vec2 position, Vec2 size, Color colour);
    void TestAdTag(GameObject* parent, Vec2 position);

    PublisherSdk& sdk_;
    World& world_;
    GameObject* root_ = nullptr;
    GameObject* banner_ = nullptr;
    float bannerPlaced_ = 0;  // the height, screen and layout the banner was last placed for
    Vec2 bannerScreen_{};
    uint64_t bannerEpoch_ = 0;
    GameObject* crossPromo_ = nullptr;
    GameObject* interstitial_ = nullptr;
    GameObject* rewarded_ = nullptr;
    GameObject* consent_ = nullptr;
    GameObject* privacy_ = nullptr;
    GameObject* rating_ = nullptr;
    GameObject* abTest_ = nullptr;
    Text* abTestCohort_ = nullptr;
    Text* interstitialCountdown_ = nullptr;
    Text* rewardedTitle_ = nullptr;
    Text* rewardedCountdown_ = nullptr;
    Button* personalisedAds_ = nullptr;
    // Buttons by dialog and label.
    std::map<std::string, std::map<std::string, Button*>> buttons_;
};

}  // namespace platform
