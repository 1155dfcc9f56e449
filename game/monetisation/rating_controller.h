#pragma once
// Offers the app-rating prompt when the player has just unlocked an odd number of classic skins
// (the first, third, fifth...); the prompt's own rules decide whether it shows.

#include "platform/core/object.h"

namespace stumbrix {

class RatingController : public platform::Component {
public:
    void Inject(platform::di::Container& container) override;
    void Start() override;
    // Shows the prompt whatever its rules say (debug options).
    void ForceShow();

private:
    platform::di::Container* container_ = nullptr;
};

}  // namespace stumbrix
