#pragma once
// What the mediator needs of ad-free time: whether it runs now. While it does, no interstitial
// is asked for and the banner ad and the cross-promotion stay off. Bound in the game container
// by the ad-free-time controller; unbound, ad-free time is never active.

namespace stumbrix {

class IAdFreeTime {
public:
    virtual ~IAdFreeTime() = default;
    virtual bool IsActive() const = 0;
};

}  // namespace stumbrix
