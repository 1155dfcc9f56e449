/*
 * Chooses, once at creation, which screen dimension drives the canvas scale. A later change of
 * screen metrics is not followed, since the device type is read only in Awake.
 */
#include "library/utilities/scale_canvas_for_tablet.h"

#include "library/utilities/iphone_compatibility.h"
#include "platform/core/log.h"
#include "platform/ui/canvas.h"

namespace corvane {

void ScaleCanvasForTablet::Awake() {
    auto* scaler = GetComponent<platform::CanvasScaler>();
    if (!scaler) {
        platform::Log::Error(*this, "No CanvasScaler on this object; nothing to scale");
        return;
    }
    scaler->matchWidthOrHeight =
        IphoneCompatibility::GetDeviceType() == DeviceTypes::Phone ? 0.0f : 1.0f;
}

}  // namespace corvane
