#pragma once
// A worn skin is a character object of its own whose skinned mesh follows the player's bones:
// at its start, SkinFollowController rebinds each bone of the mesh to the player's transform of
// the same name, so the outfit moves with the physics without being parented to it.

#include <string>

#include "game/skins/skin_managers.h"
#include "platform/core/object.h"

namespace platform::di {
class Container;
}

namespace stumbrix {

class PlayerController;

class SkinFollowController : public platform::Component {
public:
    void Inject(platform::di::Container& container) override { container_ = &container; }
    void Start() override;
    // Rebinds the first skinned mesh below this object to `root`'s namesakes; bones without one
    // stay empty. Returns how many bones found a namesake.
    int BindTo(platform::Transform& root);
    bool IsBound() const { return bound_; }

    // Depth first in child order, the node itself before its children; the first match wins.
    static platform::Transform* FindNamesake(platform::Transform& node, const std::string& name);

private:
    platform::di::Container* container_ = nullptr;
    bool bound_ = false;
};

class SkinFactory {
public:
    void Inject(platform::di::Container& container) { container_ = &container; }
    // Builds the skin's character object through the container, under `parent`; null (with the
    // error logged) when the record has no usable template.
    SkinFollowController* Create(const SkinRecord& skin, platform::Transform* parent = nullptr);

private:
    platform::di::Container* container_ = nullptr;
};

}  // namespace stumbrix
