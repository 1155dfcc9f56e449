#pragma once
// Worlds as the flow reaches them. Placeholder until worlds land: a single endless world whose
// progress is never shown.

#include <string>

#include "platform/core/object.h"

namespace stumbrix {

class IWorldController {
public:
    virtual ~IWorldController() = default;
    virtual bool IsLastLevelOfWorld() const = 0;
    virtual void TryIncreaseProgress() = 0;
    virtual bool ShowWorldProgression() const = 0;
    // The localized title of the current world.
    virtual std::string CurrentWorldTitle() const = 0;
};

class WorldController : public platform::Component, public IWorldController {
public:
    bool IsLastLevelOfWorld() const override { return false; }
    void TryIncreaseProgress() override {}
    bool ShowWorldProgression() const override { return false; }
    std::string CurrentWorldTitle() const override { return {}; }
};

// Dresses a level in its world's styling; nothing to do with one plain world.
class WorldStylingController : public platform::Component {};

}  // namespace stumbrix
