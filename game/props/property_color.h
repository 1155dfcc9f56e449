#pragma once
// Gives one renderer of the prop pack its own colour without touching the shared material.

#include <cstdint>

#include "platform/core/object.h"

namespace platform {
class MaterialRenderer;
}

namespace quenby::puffcourse {

struct Color32 {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Color32&) const = default;
};

class PropertyColor : public platform::Component {
public:
    void Awake() override;
    void Update() override;

    // authored; opaque black by default, since an alpha byte of 1 would hide the object
    Color32 color{0, 0, 0, 255};

private:
    Color32 currentColor{0, 0, 0, 0};
    platform::MaterialRenderer* rendererComp = nullptr;
};

}  // namespace quenby::puffcourse
