#include "game/player/input/input_filter_controller.h"

#include "platform/core/world.h"
#include "platform/ui/ui_system.h"

namespace corvane::input {

void InputFilterController::AdoptHeldPresses() {
    auto* ui = world().FindSystem<platform::UiSystem>();
    if (!ui) {
        adoptedPresses_.clear();
        return;
    }
    std::erase_if(adoptedPresses_, [ui](const auto& entry) {
        return !ui->IsUnclaimedPressHeld({entry.first, entry.second});
    });
    if (!gameObject().ActiveInHierarchy() || !Enabled()) return;
    for (const platform::UiSystem::Press& press : ui->UnclaimedPressesOver(gameObject()))
        adoptedPresses_[press.pointerId] = press.number;
}

}  // namespace corvane::input
