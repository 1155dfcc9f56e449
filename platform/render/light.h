#pragma once
// The sun: one directional light shining along its transform's forward (+z), with a soft shadow
// map. The first enabled light of the world is used.
//
// Scene file fields: "color", "intensity", "shadows", "shadowStrength", "shadowDistance".

#include "platform/core/object.h"

namespace platform {

class Light : public Component {
public:
    Color color = Color::FromHex("#FFF1DC");
    float intensity = 0.9f;
    bool shadows = true;
    float shadowStrength = 0.75f;  // 0: no darkening, 1: only ambient in shadow
    float shadowDistance = 45;     // shadows drawn this far from the camera

    Vec3 Direction() const;  // where the light travels (unit)
    static Light* Main(const World& world);
};

}  // namespace platform
