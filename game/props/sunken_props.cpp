#include "game/props/sunken_props.h"

#include "platform/core/world.h"
#include "platform/physics/rigidbody.h"

namespace stumbrix {

void SunkenProps::Update() {
    const float floor = transform().Position().y - depth;
    for (platform::Component* c : world().Tracked<platform::Rigidbody>()) {
        if (c->IsDestroyed() || !c->IsActiveAndEnabled()) continue;
        auto* body = platform::ComponentCast<platform::Rigidbody>(c);
        // Most props of a level are asleep: their transforms are not read (cold) for nothing.
        if (body->IsKinematic() || body->IsSleeping()) continue;
        if (body->transform().Position().y < floor) body->Sleep();
    }
}

}  // namespace stumbrix
