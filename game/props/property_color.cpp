#include "game/props/property_color.h"

#include "platform/core/log.h"
#include "platform/render/material_renderer.h"

namespace quenby::puffcourse {

void PropertyColor::Awake() {
    rendererComp = gameObject().GetComponent<platform::MaterialRenderer>();
    if (!rendererComp)
        platform::Log::Error(*this, "\"" + gameObject().Name() + "\" has no renderer to colour");
}

void PropertyColor::Update() {
    if (!rendererComp || color == currentColor) return;
    const platform::Color c{color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f};
    // The renderer's own material copy stands in for a property block. Our shaders draw the main
    // colour, so it is set alongside the pack's own property name.
    auto material = rendererComp->material();
    material->SetColor("_ColorProp", c);
    material->SetColor(c);
    currentColor = color;
}

}  // namespace quenby::puffcourse
