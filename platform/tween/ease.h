#pragma once
// Easing functions: the classic Penner set plus easing by an authored curve.

#include <optional>
#include <string_view>

namespace platform {

class AnimationCurve;

enum class Ease {
    Unset,  // take the engine's default ease
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
    Flash,
    InFlash,
    OutFlash,
    InOutFlash,
    Custom,  // set by SetEase(AnimationCurve); never evaluated through EvaluateEase
};

inline constexpr float kDefaultOvershoot = 1.70158f;  // Back overshoot, Elastic amplitude

// Eased fraction for t in [0, 1]. Back and Elastic leave [0, 1] on the way; all end at 0 and 1.
// `overshoot` is the Back overshoot, the Elastic amplitude (values below 1 count as 1) or the
// number of Flash flashes (made odd so a flash ends lit); `period` is the Elastic period (0 means
// the usual 0.3, or 0.45 for InOutElastic). Unset evaluates as OutQuad, Custom as Linear.
float EvaluateEase(Ease ease, float t, float overshoot = kDefaultOvershoot, float period = 0);

// Names as authored in content ("OutBack", "InOutQuad", "Linear"...), case-sensitive.
std::optional<Ease> EaseFromName(std::string_view name);
std::string_view EaseName(Ease ease);

}  // namespace platform
