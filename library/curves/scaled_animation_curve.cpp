/*
 * Evaluates a shape stretched to a length and a height, and converts it to and from JSON.
 * TryFromJson starts from a default curve and overwrites only the members it finds, stopping at
 * the first bad one. ToJson writes the same five members, so its output can be read back.
 */
#include "library/curves/scaled_animation_curve.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace corvane::curves {

ScaledAnimationCurve::ScaledAnimationCurve()
    : animationCurve({platform::Keyframe{0, 0, 0, 0}, platform::Keyframe{1, 1, 0, 0}}) {}

ScaledAnimationCurve::ScaledAnimationCurve(platform::AnimationCurve shape, float x_, float y_)
    : animationCurve(std::move(shape)), x(x_), y(y_) {}

float ScaledAnimationCurve::Evaluate(float t) const {
    // With x 2 and y 3, a t of 0.5 reads the shape at 0.25 and multiplies the result by 3, while a
    // t of 5 stays at the shape's end. An x of 0 or less skips the division; a negative t then
    // reads the start and any other t the end.
    float u = x > 0 ? std::clamp(t / x, 0.0f, 1.0f) : (t < 0 ? 0.0f : 1.0f);
    return y * animationCurve.Evaluate(u);
}

// Builds the new curve from the key list alone. Unlike a plain copy of the object, it does not
// carry the labels over.
ScaledAnimationCurve ScaledAnimationCurve::Clone() const {
    return ScaledAnimationCurve(platform::AnimationCurve(animationCurve.Keys()), x, y);
}

std::optional<ScaledAnimationCurve> ScaledAnimationCurve::TryFromJson(const nlohmann::json& json,
                                                                      std::string* error) {
    auto fail = [error](std::string text) -> std::optional<ScaledAnimationCurve> {
        // The caller may pass no error string, and one that is passed is written only on failure.
        if (error) *error = std::move(text);
        return std::nullopt;
    };
    if (!json.is_object()) return fail("a scaled curve is an object with \"curve\", \"x\", \"y\"");
    ScaledAnimationCurve result;
    if (auto it = json.find("curve"); it != json.end()) {
        std::string curveError;
        auto curve = platform::AnimationCurve::TryFromJson(*it, &curveError);
        if (!curve) return fail("\"curve\": " + curveError);
        // A member that is present but holds no keys is refused, whereas a missing one leaves the
        // default two-key rise in place.
        if (curve->Empty()) return fail("\"curve\" has no keys");
        result.animationCurve = std::move(*curve);
    }
    // Integers pass as numbers too. The sign is not checked, since Evaluate has its own branch for
    // an x of 0 or less. The labels need a loop of their own because their targets are strings,
    // not floats.
    for (auto [key, target] : {std::pair{"x", &result.x}, std::pair{"y", &result.y}}) {
        if (auto it = json.find(key); it != json.end()) {
            if (!it->is_number()) return fail(std::string("\"") + key + "\" is not a number");
            *target = it->get<float>();
        }
    }
    for (auto [key, target] :
         {std::pair{"labelX", &result.labelX}, std::pair{"labelY", &result.labelY}}) {
        if (auto it = json.find(key); it != json.end()) {
            if (!it->is_string()) return fail(std::string("\"") + key + "\" is not a text");
            *target = it->get<std::string>();
        }
    }
    return result;
}

nlohmann::json ScaledAnimationCurve::ToJson() const {
    // Writes the bare labels, not LabelX() and LabelY(), whose added " (x)" and " (y)" would pile
    // up with each save and load.
    return {{"curve", animationCurve.ToJson()},
            {"x", x},
            {"y", y},
            {"labelX", labelX},
            {"labelY", labelY}};
}

}  // namespace corvane::curves
