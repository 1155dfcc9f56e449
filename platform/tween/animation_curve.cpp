/*
 * Evaluates keyframed curves as cubic Hermite segments and builds them from code or JSON. Evaluate
 * finds its segment by binary search, so the constructors sort the keys by time and AddKey inserts
 * at the sorted place. TryFromJson reads the keys, sorts them and only then smooths those given
 * without tangents; FromJson wraps it with a logged fallback. ToJson writes a form that
 * TryFromJson reads back.
 */
#include "platform/tween/animation_curve.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/log.h"
#include "platform/core/math.h"

namespace platform {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// The sort is stable because keys may share a time to make a jump: the earlier one ends the
// segment before it, the later one starts the segment after.
void SortKeys(std::vector<Keyframe>& keys) {
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

// A number, or "inf"/"-inf"/"Infinity"/"-Infinity" for step tangents.
bool ReadNumber(const nlohmann::json& j, float& out, bool allowInfinite) {
    if (j.is_number()) {
        out = j.get<float>();
        return std::isfinite(out) || allowInfinite;
    }
    // JSON numbers cannot express infinity, so step tangents arrive as text; times, values and
    // weights pass false here and reject it.
    if (allowInfinite && j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        if (s == "inf" || s == "Infinity" || s == "+inf") {
            out = kInf;
            return true;
        }
        if (s == "-inf" || s == "-Infinity") {
            out = -kInf;
            return true;
        }
    }
    return false;
}

// Returns false so a caller can report and give up in one statement; a null error drops the
// message.
bool Fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

// Reads one key; `smooth` is set when the key carries no tangents of its own.
bool ReadKey(const nlohmann::json& j, size_t index, Keyframe& key, bool& smooth,
             std::string* error) {
    // The index is the key's place in the input, before sorting, so the message points at what the
    // author wrote.
    std::string where = "key " + std::to_string(index);
    smooth = false;
    if (j.is_array()) {
        if (j.size() != 2 && j.size() != 4 && j.size() != 6)
            return Fail(error, where + ": expected [t, v] or [t, v, in, out]");
        if (!ReadNumber(j[0], key.time, false) || !ReadNumber(j[1], key.value, false))
            return Fail(error, where + ": time and value must be finite numbers");
        if (j.size() == 2) {
            smooth = true;
            return true;
        }
        if (!ReadNumber(j[2], key.inTangent, true) || !ReadNumber(j[3], key.outTangent, true))
            return Fail(error, where + ": tangents must be numbers or \"inf\"");
        if (j.size() == 6 &&
            (!ReadNumber(j[4], key.inWeight, false) || !ReadNumber(j[5], key.outWeight, false)))
            return Fail(error, where + ": weights must be numbers");
        return true;
    }
    if (j.is_object()) {
        if (!j.contains("time") || !j.contains("value"))
            return Fail(error, where + ": needs \"time\" and \"value\"");
        if (!ReadNumber(j["time"], key.time, false) || !ReadNumber(j["value"], key.value, false))
            return Fail(error, where + ": time and value must be finite numbers");
        bool hasIn = j.contains("inTangent"), hasOut = j.contains("outTangent");
        if (hasIn && !ReadNumber(j["inTangent"], key.inTangent, true))
            return Fail(error, where + ": bad inTangent");
        if (hasOut && !ReadNumber(j["outTangent"], key.outTangent, true))
            return Fail(error, where + ": bad outTangent");
        if (j.contains("inWeight") && !ReadNumber(j["inWeight"], key.inWeight, false))
            return Fail(error, where + ": bad inWeight");
        if (j.contains("outWeight") && !ReadNumber(j["outWeight"], key.outWeight, false))
            return Fail(error, where + ": bad outWeight");
        // One tangent is enough to turn smoothing off; the other then keeps the default it has in
        // Keyframe.
        smooth = !hasIn && !hasOut;
        return true;
    }
    return Fail(error, where + ": expected an array or an object");
}

}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    SortKeys(keys_);
}

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys) : keys_(keys) {
    SortKeys(keys_);
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    float dt = t1 - t0;
    // Both facing tangents equal the chord's slope, which reduces the cubic to a straight line:
    // (0,0) to (2,4) gives slope 2, and Evaluate(1) returns 2. Nearly equal times get slope 0
    // instead of a huge quotient.
    float slope = std::abs(dt) > kEpsilon ? (v1 - v0) / dt : 0.0f;
    return AnimationCurve({{t0, v0, 0, slope}, {t1, v1, slope, 0}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    // Zero tangents make the curve leave and arrive flat: from (0,0) to (1,1), Evaluate(0.25)
    // gives 0.15625.
    return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
    return AnimationCurve({{t0, value, 0, 0}, {t1, value, 0, 0}});
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0;
    // NaN fails every comparison, so it would slip past both range checks and the search would
    // return end().
    if (std::isnan(time)) return keys_.front().value;
    // Outside its keys the curve holds the end values. These two exits also guarantee that the
    // search finds a key that has another before it.
    if (time <= keys_.front().time) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;
    // First key strictly after `time`; the segment is [it - 1, it].
    auto it = std::upper_bound(keys_.begin(), keys_.end(), time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& a = *(it - 1);
    const Keyframe& b = *it;
    float dt = b.time - a.time;
    if (dt <= 0) return b.value;
    // An infinite tangent on either side makes a step: a's value holds until b's time. In the
    // polynomial it would yield NaN, as zero times infinity does at s = 0.
    if (std::isinf(a.outTangent) || std::isinf(b.inTangent)) return a.value;
    float s = (time - a.time) / dt;
    // Hermite weights for the position s in 0..1. Tangents are slopes per unit of time, so they
    // are scaled by dt to fit s. At s = 0.5 the values weigh 0.5 each and the tangents 0.125 and
    // -0.125.
    float s2 = s * s, s3 = s2 * s;
    float h00 = 2 * s3 - 3 * s2 + 1;
    float h10 = s3 - 2 * s2 + s;
    float h01 = -2 * s3 + 3 * s2;
    float h11 = s3 - s2;
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

size_t AnimationCurve::AddKey(Keyframe key) {
    // A key at an existing time goes after those already there, matching the stable sort. Indices
    // from the returned one on shift up by one.
    auto it = std::upper_bound(keys_.begin(), keys_.end(), key.time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    return static_cast<size_t>(keys_.insert(it, key) - keys_.begin());
}

size_t AnimationCurve::AddKey(float time, float value) {
    size_t i = AddKey(Keyframe{time, value, 0, 0});
    // Only the new key is smoothed; its neighbours keep the tangents they had.
    SmoothTangents(i);
    return i;
}

void AnimationCurve::RemoveKey(size_t index) {
    if (index < keys_.size()) keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(index));
}

void AnimationCurve::SmoothTangents(size_t index) {
    if (index >= keys_.size()) return;
    Keyframe& k = keys_[index];
    float slope = 0;
    if (index > 0 && index + 1 < keys_.size()) {
        const Keyframe& p = keys_[index - 1];
        const Keyframe& n = keys_[index + 1];
        // A key that is not strictly between its neighbours' values gets a flat tangent, so the
        // curve does not overshoot it: 0, 5, 3 gives 5 * -2 <= 0. Otherwise the slope joins the
        // neighbours: (0,0), (1,1), (2,4) gives 2. The first and last keys are flat too.
        bool peak = (k.value - p.value) * (n.value - k.value) <= 0;
        float dt = n.time - p.time;
        if (!peak && dt > kEpsilon) slope = (n.value - p.value) / dt;
    }
    k.inTangent = k.outTangent = slope;
}

void AnimationCurve::SmoothAllTangents() {
    // Order does not matter, since smoothing reads only times and values and writes only tangents.
    for (size_t i = 0; i < keys_.size(); ++i) SmoothTangents(i);
}

bool AnimationCurve::operator==(const AnimationCurve& o) const {
    if (keys_.size() != o.keys_.size()) return false;
    for (size_t i = 0; i < keys_.size(); ++i) {
        const Keyframe &a = keys_[i], &b = o.keys_[i];
        if (a.time != b.time || a.value != b.value || a.inTangent != b.inTangent ||
            a.outTangent != b.outTangent)
            return false;
    }
    return true;
}

std::optional<AnimationCurve> AnimationCurve::TryFromJson(const nlohmann::json& json,
                                                          std::string* error) {
    const nlohmann::json* list = &json;
    if (json.is_object()) {
        if (!json.contains("keys")) {
            Fail(error, "curve object needs \"keys\"");
            return std::nullopt;
        }
        list = &json["keys"];
    }
    if (!list->is_array()) {
        Fail(error, "curve must be an array of keys or {\"keys\": [...]}");
        return std::nullopt;
    }
    std::vector<Keyframe> keys;
    std::vector<bool> smooth;
    keys.reserve(list->size());
    for (size_t i = 0; i < list->size(); ++i) {
        Keyframe key;
        bool s = false;
        // One bad key rejects the whole curve.
        if (!ReadKey((*list)[i], i, key, s, error)) return std::nullopt;
        keys.push_back(key);
        smooth.push_back(s);
    }
    // Sort with the smoothing marks alongside.
    std::vector<size_t> order(keys.size());
    // Sorts indices rather than keys, so order[i] tells which input key landed at place i: times
    // 2, 0, 1 give order 1, 2, 0.
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return keys[a].time < keys[b].time; });
    std::vector<Keyframe> sorted;
    sorted.reserve(keys.size());
    for (size_t i : order) sorted.push_back(keys[i]);
    // The constructor sorts again, but a stable sort leaves sorted keys in place, so order still
    // matches the curve's indices.
    AnimationCurve curve(std::move(sorted));
    for (size_t i = 0; i < order.size(); ++i)
        if (smooth[order[i]]) curve.SmoothTangents(i);
    return curve;
}

AnimationCurve AnimationCurve::FromJson(const nlohmann::json& json,
                                        const AnimationCurve& fallback) {
    std::string error;
    // Moves the curve out of the optional instead of copying its keys.
    if (auto curve = TryFromJson(json, &error)) return *std::move(curve);
    Log::Write(LogLevel::Error, "AnimationCurve",
               "Bad curve in content (" + error + "); using the fallback");
    return fallback;
}

nlohmann::json AnimationCurve::ToJson() const {
    auto number = [](float v) -> nlohmann::json {
        // Uses the spellings ReadNumber accepts, so step tangents survive a round trip.
        if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
        return v;
    };
    nlohmann::json list = nlohmann::json::array();
    // Tangents are written for every key, so keys that were smoothed on loading come back with
    // fixed tangents and are not smoothed again.
    for (const Keyframe& k : keys_)
        list.push_back({k.time, k.value, number(k.inTangent), number(k.outTangent)});
    return {{"keys", list}};
}

AnimationCurve FromJson(const nlohmann::json& json) {
    return AnimationCurve::FromJson(json);
}

}  // namespace platform
