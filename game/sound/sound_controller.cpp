#include "game/sound/sound_controller.h"

#include "platform/core/world.h"

namespace stumbrix {

SoundController* SoundController::Find() {
    if (!platform::World::HasCurrent()) return nullptr;
    return platform::World::Current().FindObjectOfType<SoundController>(true);
}

}  // namespace stumbrix
