/*
 * Makes the utility components creatable by their scene type names. Only SetQualitySettings has
 * fields to read; the other two are registered by name alone.
 */
#include "library/utilities/utility_components.h"

#include "library/utilities/iphone_compatibility.h"
#include "library/utilities/scale_canvas_for_tablet.h"
#include "library/utilities/set_quality_settings.h"
#include "platform/core/scene.h"

namespace corvane {

void RegisterUtilityComponents() {
    auto& registry = platform::ComponentRegistry::Instance();
    registry.Register<SetQualitySettings>(
        "SetQualitySettings", [](SetQualitySettings& c, const platform::FieldReader& f) {
            // The member's current value goes in as the second argument, so the defaults are
            // written only in the class.
            c.overrideQualityLevel = f.Bool("overrideQualityLevel", c.overrideQualityLevel);
            c.qualityLevel = f.Int("qualityLevel", c.qualityLevel);
        });
    registry.Register<ScaleCanvasForTablet>("ScaleCanvasForTablet");
    registry.Register<IphoneCompatibility>("IphoneCompatibility");
}

}  // namespace corvane
