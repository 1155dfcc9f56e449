#include "game/props/sunken_props.h"

#include "platform/core/world.h"
#include "platform/physics/rigidbody.h"

namespace stumbrix {

void SunkenProps::Update() {
    const float floor = transform().Position().y - depth;
    for (platform::Component* c : world().Tracked<platform::Rigidbody>()) {
        if (c->IsDestroyed() || !c->IsActiveAndEnabled()) continue;
        auto* body = platform::ComponentCast<platform::Rigidbody>(c);
        if (body->IsKinematic() || body->transform().Position().y >= floor) continue;
        if (!body->IsSleeping()) body->Sleep();
    }
}

}  // namespace stumbrix
