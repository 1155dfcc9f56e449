#include "library/utilities/set_quality_settings.h"

#include <fmt/format.h>

#include "platform/core/log.h"
#include "platform/core/quality_settings.h"
#include "platform/core/world.h"

namespace corvane {

void SetQualitySettings::Awake() {
    // There is no editor build: the override always applies when asked for.
    if (!overrideQualityLevel) return;
    auto& quality = world().GetSystem<platform::QualitySettings>();
    platform::Log::Info(*this, fmt::format("Setting quality level to: {0} ({1})", qualityLevel,
                                           quality.NameOf(qualityLevel)));
    quality.SetQualityLevel(qualityLevel, true);
}

}  // namespace corvane
