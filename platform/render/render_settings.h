#pragma once
// World-wide render values: ambient light and distance fog. One per world:
// world.GetSystem<RenderSettings>(). Scenes set them with the "RenderSettings" component
// (fields as below), which copies its values when it is enabled.

#include "platform/core/object.h"
#include "platform/core/world.h"

namespace platform {

class RenderSettings final : public System {
public:
    Color ambientSky = Color::FromHex("#B8D8F0");     // from above
    Color ambientGround = Color::FromHex("#E8D6C0");  // from below
    float ambientIntensity = 0.5f;
    bool fog = true;
    Color fogColor = Color::FromHex("#CFEFFF");  // usually the camera's horizon colour
    float fogStart = 25;
    float fogEnd = 110;
};

// Scene component: {"type": "RenderSettings", "ambientSky": ..., "ambientGround": ...,
// "ambientIntensity": ..., "fog": true, "fogColor": ..., "fogStart": ..., "fogEnd": ...}.
class RenderSettingsComponent : public Component {
public:
    RenderSettings values;
    void OnEnable() override;
};

}  // namespace platform
