/*
 * Takes the light's travel direction from its transform and picks the first active, enabled light
 * the world tracks.
 */
#include "platform/render/light.h"

#include "platform/core/world.h"

namespace platform {

Vec3 Light::Direction() const {
    return transform().Forward().Normalized();
}

Light* Light::Main(const World& world) {
    for (Component* l : world.Tracked<Light>())
        if (l->IsActiveAndEnabled()) return static_cast<Light*>(l);
    return nullptr;
}

}  // namespace platform
