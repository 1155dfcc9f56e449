/*
 * Overwrites the world's shared settings whole, so the last component enabled wins.
 */
#include "platform/render/render_settings.h"

namespace platform {

void RenderSettingsComponent::OnEnable() {
    world().GetSystem<RenderSettings>() = values;
}

}  // namespace platform
