#pragma once
// An authored curve of keyframes, evaluated piecewise as cubic Hermite segments.
//
// Between two keys a and b the curve uses a's outTangent and b's inTangent (slopes in value per
// second), scaled by the key interval. Outside the key range the curve holds the first or last
// value. An infinite tangent on either side of a segment makes it a step: the segment keeps a's
// value until b's time.

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <vector>

namespace platform {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
    // Weighted tangents are accepted from content but evaluation ignores them.
    float inWeight = 1.0f / 3.0f;
    float outWeight = 1.0f / 3.0f;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    // Keys are sorted by time (stable for equal times).
    explicit AnimationCurve(std::vector<Keyframe> keys);
    AnimationCurve(std::initializer_list<Keyframe> keys);

    // Straight line from (t0, v0) to (t1, v1).
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    // Flat tangents at both ends: a smooth rise from (t0, v0) to (t1, v1).
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
    // One value from t0 to t1.
    static AnimationCurve Constant(float t0, float t1, float value);

    // 0 for an empty curve; the key's value for a single key.
    float Evaluate(float time) const;

    const std::vector<Keyframe>& Keys() const { return keys_; }
    size_t KeyCount() const { return keys_.size(); }
    bool Empty() const { return keys_.empty(); }
    // Time of the last key (0 when empty): the span an easing curve is played over.
    float Length() const { return keys_.empty() ? 0.0f : keys_.back().time; }
    // Index of the inserted key.
    size_t AddKey(Keyframe key);
    size_t AddKey(float time, float value);
    void RemoveKey(size_t index);
    void Clear() { keys_.clear(); }
    // Sets the tangents of one key (or all) from its neighbours: the slope between them, flat
    // at the ends and at a local peak or dip so the curve never overshoots its keys.
    void SmoothTangents(size_t index);
    void SmoothAllTangents();

    bool operator==(const AnimationCurve&) const;

    // Parse content. Accepted: {"keys": [[t, v, in, out], ...]}, a bare array of keys, and keys
    // as [t, v] (tangents auto-smoothed), [t, v, in, out] or objects {"time", "value",
    // "inTangent", "outTangent"}; tangents may be the strings "inf" / "-inf" for steps.
    // Returns nothing and fills `error` when the value is not a curve.
    static std::optional<AnimationCurve> TryFromJson(const nlohmann::json& json,
                                                     std::string* error = nullptr);
    // As TryFromJson; bad content is logged as an error and gives `fallback`.
    static AnimationCurve FromJson(const nlohmann::json& json,
                                   const AnimationCurve& fallback = AnimationCurve());
    // {"keys": [[t, v, in, out], ...]}, readable by FromJson.
    nlohmann::json ToJson() const;

private:
    std::vector<Keyframe> keys_;
};

// Free helper for content readers.
AnimationCurve FromJson(const nlohmann::json& json);

}  // namespace platform
