#pragma once
// A normalised authored shape (input and output 0 to 1) stretched to an input length x and an
// output scale y: a duration and a distance, say, for a foot's swing.

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

#include "platform/tween/animation_curve.h"

namespace corvane::curves {

class ScaledAnimationCurve {
public:
    // Two flat keys, (0, 0) and (1, 1): an ease-in-out rise.
    ScaledAnimationCurve();
    ScaledAnimationCurve(platform::AnimationCurve shape, float x, float y);

    // y * shape(clamp(t / x, 0, 1)). An x of 0 or less reads as the end of the shape.
    float Evaluate(float t) const;
    // A copy of the keys with the same x and y; labels go back to their defaults.
    ScaledAnimationCurve Clone() const;

    const platform::AnimationCurve& AnimationCurve() const { return animationCurve; }
    void SetAnimationCurve(platform::AnimationCurve curve) { animationCurve = std::move(curve); }
    float X() const { return x; }
    void SetX(float value) { x = value; }
    float Y() const { return y; }
    void SetY(float value) { y = value; }
    std::string LabelX() const { return labelX + " (x)"; }
    std::string LabelY() const { return labelY + " (y)"; }

    // Content form: {"curve": <animation curve>, "x": 1, "y": 1, "labelX": "x", "labelY": "y"}.
    // Missing members keep their defaults; returns nothing and fills `error` for a bad value.
    static std::optional<ScaledAnimationCurve> TryFromJson(const nlohmann::json& json,
                                                           std::string* error = nullptr);
    nlohmann::json ToJson() const;

    platform::AnimationCurve animationCurve;
    float x = 1;
    float y = 1;
    std::string labelX = "x";
    std::string labelY = "y";
};

}  // namespace corvane::curves
