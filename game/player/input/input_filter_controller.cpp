/*
 * Keeps the adopted presses in step with what the interface system still reports as held, and
 * gives the input system a screen point for key presses.
 */
#include "game/player/input/input_filter_controller.h"

#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

namespace corvane::input {

void InputFilterController::AdoptHeldPresses() {
    auto* ui = world().FindSystem<platform::UiSystem>();
    if (!ui) {
        adoptedPresses_.clear();
        return;
    }
    // The press number tells a new press from an older one with the same pointer id. This runs
    // before the active check, so lifted presses are dropped even while the area is hidden.
    std::erase_if(adoptedPresses_, [ui](const auto& entry) {
        return !ui->IsUnclaimedPressHeld({entry.first, entry.second});
    });
    if (!gameObject().ActiveInHierarchy() || !Enabled()) return;
    for (const platform::UiSystem::Press& press : ui->UnclaimedPressesOver(gameObject()))
        adoptedPresses_[press.pointerId] = press.number;
}

void InputFilterController::Update() {
    auto& input = world().GetSystem<platform::Input>();
    if (!gaveKeyFingerArea_) {
        gaveKeyFingerArea_ = true;
        platform::Ref<platform::RectTransform> rect =
            gameObject().GetComponent<platform::RectTransform>();
        // The reference is checked at each call, so a destroyed area yields no point.
        input.SetKeyFingerArea([rect]() -> std::optional<platform::Vec2> {
            if (auto* r = rect.Get()) return r->ScreenCenter();
            return std::nullopt;
        });
    }
    input.MarkKeyFingerArea(world().time().frameCount);
}

}  // namespace corvane::input
