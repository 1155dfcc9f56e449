#pragma once
// A coin pickup in a level: bobs and spins, and gives one coin to the character that touches
// it. Anything else (a prop, a falling crate) passes through.
//
// Scene field: {"type": "GemController", "playHoverAnimation": true}, on an object with a
// trigger collider; the first child is the visual that bobs and spins.

#include "platform/core/object.h"

namespace platform {
class Collider;
}

namespace stumbrix {

class CurrencyController;
struct Settings;

class GemController : public platform::Component {
public:
    void Inject(platform::di::Container& container) override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(platform::Collider& other) override;

    bool playHoverAnimation = true;  // authored
    bool IsCollected() const { return collected_; }

private:
    CurrencyController* currencyController_ = nullptr;
    const Settings* settings_ = nullptr;
    platform::Transform* visual_ = nullptr;
    bool collected_ = false;
};

}  // namespace stumbrix
