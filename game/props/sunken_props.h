#pragma once
// Props that sink under the sea are out of sight and out of play; left alone they would fall
// for ever, each paying a swept collision test every step.

#include "platform/core/object.h"

namespace stumbrix {

// On a level's water: every dynamic body that sinks `depth` below this object falls asleep where
// it is. Whatever brings a prop back (a pool, a respawn) moves it, which wakes it.
class SunkenProps : public platform::Component {
public:
    void Update() override;

    float depth = 1;
};

}  // namespace stumbrix
