#pragma once
// The base of everything drawn in the world. The renderer module supplies the kinds
// (meshes, sprites, skinned meshes, particles); game code that only needs bounds or
// visibility sees this.

#include <optional>

#include "platform/core/object.h"

namespace platform {

class Renderer : public Component {
public:
    // World-space box around what this renderer draws, or nothing when it draws nothing.
    virtual std::optional<Bounds> WorldBounds() const = 0;
    virtual bool IsParticleRenderer() const { return false; }
    bool Visible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }

private:
    bool visible_ = true;
};

}  // namespace platform
