#include "game/skins/skin_managers.h"

#include "platform/core/world.h"
#include "platform/di/container.h"

namespace stumbrix {

void PlaceholderSkinManagerBase::Fire(const SkinModel& skin) {
    if (container_) container_->Signals().TryFire(ActivateSkinSignal{skin});
}

platform::GameObject* SkinFactory::Create(const SkinModel& skin, platform::Transform* parent) {
    platform::World& world = parent ? parent->gameObject().world() : platform::World::Current();
    return world.CreateObject("Skin " + skin.name, parent);
}

}  // namespace stumbrix
