#pragma once
// Views that make room for, and place, what the publisher SDK draws over the game.

#include "platform/core/object.h"

namespace platform {
class RectTransform;
}

namespace stumbrix {

// Keeps a stretched screen clear of the banner strip: its bottom edge sits on the banner's top
// while a banner shows.
class BannerSafeArea : public platform::Component {
public:
    void LateUpdate() override;

private:
    float applied_ = -1;
    float seenFraction_ = -1;  // the banner, screen and layout this area was last fitted to
    platform::Vec2 seenScreen_{};
    uint64_t seenEpoch_ = 0;
};

// The area the cross-promotion tile appears in. At start it lines up vertically with its anchor;
// from then on the SDK's tile follows the area's height on screen.
class CrossPromoView : public platform::Component {
public:
    static void Describe(platform::Fields<CrossPromoView> f);
    platform::RectTransform* anchor = nullptr;  // authored

    void Start() override;
    void LateUpdate() override;
    void OnDisable() override;
};

}  // namespace stumbrix
