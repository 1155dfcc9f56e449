#include "platform/render/light.h"

#include "platform/core/world.h"

namespace platform {

Vec3 Light::Direction() const {
    return transform().Forward().Normalized();
}

Light* Light::Main(const World& world) {
    for (Light* l : world.FindObjectsOfType<Light>())
        if (l->Enabled()) return l;
    return nullptr;
}

}  // namespace platform
