/*
 * Turns a linear fraction of time into an eased one, and maps eases to and from their authored
 * names. EvaluateEase settles both ends first, so an exact 0 or 1 never reaches the formulas; one
 * switch then picks the shape, and the bounce, elastic and flash families lean on the helpers
 * above it. The two name lookups scan one shared table. Nothing here keeps state, so a result
 * depends on the arguments alone.
 */
#include "platform/tween/ease.h"

#include <array>
#include <cmath>
#include <numbers>
#include <utility>

namespace platform {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Four parabolas of equal steepness, each meeting the next at 1. Since d * d equals n, the first
// reaches n / (d * d) = 1 at t = 1 / d; the later ones are centred on their low points 0.75,
// 0.9375 and 0.984375. Changing one constant alone opens a jump between arcs.
float OutBounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// Phase shift so an elastic of amplitude a and period p still passes through its end points.
float ElasticShift(float& a, float p) {
    // Raising a through the reference also changes the caller's amplitude, which must match the
    // returned shift. It keeps asin's argument within 1 as well; a quarter period is what the
    // formula below gives for a = 1.
    if (a < 1) {
        a = 1;
        return p / 4;
    }
    return p / (2 * kPi) * std::asin(1 / a);
}

// Triangle wave of n straight legs, even legs rising and odd ones falling. An odd n makes the last
// leg rise and end at 1. With overshoot 4, n becomes 5; t = 0.25 gives s = 1.25, so leg 1, u =
// 0.25 and a result of 0.75.
float Flash(float t, float overshoot) {
    int n = std::max(1, static_cast<int>(std::lround(overshoot)));
    if (n % 2 == 0) ++n;
    float s = t * static_cast<float>(n);
    int k = std::min(static_cast<int>(s), n - 1);
    float u = s - static_cast<float>(k);
    return k % 2 == 0 ? u : 1 - u;
}

// Both lookups rely on this table, so a new Ease needs a row and a larger array size. A missing
// row still compiles, but EaseName then answers "Unset" for that ease.
constexpr std::array<std::pair<Ease, std::string_view>, 37> kNames{{
    {Ease::Unset, "Unset"},           {Ease::Linear, "Linear"},
    {Ease::InSine, "InSine"},         {Ease::OutSine, "OutSine"},
    {Ease::InOutSine, "InOutSine"},   {Ease::InQuad, "InQuad"},
    {Ease::OutQuad, "OutQuad"},       {Ease::InOutQuad, "InOutQuad"},
    {Ease::InCubic, "InCubic"},       {Ease::OutCubic, "OutCubic"},
    {Ease::InOutCubic, "InOutCubic"}, {Ease::InQuart, "InQuart"},
    {Ease::OutQuart, "OutQuart"},     {Ease::InOutQuart, "InOutQuart"},
    {Ease::InQuint, "InQuint"},       {Ease::OutQuint, "OutQuint"},
    {Ease::InOutQuint, "InOutQuint"}, {Ease::InExpo, "InExpo"},
    {Ease::OutExpo, "OutExpo"},       {Ease::InOutExpo, "InOutExpo"},
    {Ease::InCirc, "InCirc"},         {Ease::OutCirc, "OutCirc"},
    {Ease::InOutCirc, "InOutCirc"},   {Ease::InElastic, "InElastic"},
    {Ease::OutElastic, "OutElastic"}, {Ease::InOutElastic, "InOutElastic"},
    {Ease::InBack, "InBack"},         {Ease::OutBack, "OutBack"},
    {Ease::InOutBack, "InOutBack"},   {Ease::InBounce, "InBounce"},
    {Ease::OutBounce, "OutBounce"},   {Ease::InOutBounce, "InOutBounce"},
    {Ease::Flash, "Flash"},           {Ease::InFlash, "InFlash"},
    {Ease::OutFlash, "OutFlash"},     {Ease::InOutFlash, "InOutFlash"},
    {Ease::Custom, "Custom"},
}};

}  // namespace

float EvaluateEase(Ease ease, float t, float overshoot, float period) {
    // Some formulas miss the ends slightly: InExpo would give 2^-10, about 0.001, at t = 0.
    // Returning here makes each ease start and finish on exact values.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    switch (ease) {
        case Ease::Linear:
        case Ease::Custom:
            return t;
        case Ease::InSine:
            return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine:
            return std::sin(t * kPi / 2);
        case Ease::InOutSine:
            return -(std::cos(kPi * t) - 1) / 2;
        case Ease::InQuad:
            return t * t;
        case Ease::Unset:
        case Ease::OutQuad:
            return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad:
            return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            return 1 - std::pow(1 - t, 3.0f);
        case Ease::InOutCubic:
            return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
        case Ease::InQuart:
            return t * t * t * t;
        case Ease::OutQuart:
            return 1 - std::pow(1 - t, 4.0f);
        case Ease::InOutQuart:
            return t < 0.5f ? 8 * t * t * t * t : 1 - std::pow(-2 * t + 2, 4.0f) / 2;
        case Ease::InQuint:
            return t * t * t * t * t;
        case Ease::OutQuint:
            return 1 - std::pow(1 - t, 5.0f);
        case Ease::InOutQuint:
            return t < 0.5f ? 16 * t * t * t * t * t : 1 - std::pow(-2 * t + 2, 5.0f) / 2;
        case Ease::InExpo:
            return std::pow(2.0f, 10 * t - 10);
        case Ease::OutExpo:
            return 1 - std::pow(2.0f, -10 * t);
        case Ease::InOutExpo:
            return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2
                            : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
        case Ease::InCirc:
            return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc:
            return std::sqrt(1 - (t - 1) * (t - 1));
        case Ease::InOutCirc:
            return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                            : (std::sqrt(1 - std::pow(-2 * t + 2, 2.0f)) + 1) / 2;
        case Ease::InElastic: {
            float a = overshoot, p = period > 0 ? period : 0.3f;
            float s = ElasticShift(a, p);
            float u = t - 1;
            return -(a * std::pow(2.0f, 10 * u) * std::sin((u - s) * 2 * kPi / p));
        }
        case Ease::OutElastic: {
            float a = overshoot, p = period > 0 ? period : 0.3f;
            float s = ElasticShift(a, p);
            // At t = 0 the shift makes the sine -1 / a, so the amplitude cancels out and the curve
            // starts from 0 however large a is.
            return a * std::pow(2.0f, -10 * t) * std::sin((t - s) * 2 * kPi / p) + 1;
        }
        case Ease::InOutElastic: {
            float a = overshoot, p = period > 0 ? period : 0.45f;
            float s = ElasticShift(a, p);
            float u = 2 * t - 1;
            if (u < 0)
                return -0.5f * (a * std::pow(2.0f, 10 * u) * std::sin((u - s) * 2 * kPi / p));
            return a * std::pow(2.0f, -10 * u) * std::sin((u - s) * 2 * kPi / p) * 0.5f + 1;
        }
        case Ease::InBack: {
            float s = overshoot;
            // Negative while t is below s / (s + 1); the default overshoot dips to about -0.1 near
            // t = 0.42. An overshoot of 0 leaves plain t * t * t.
            return t * t * ((s + 1) * t - s);
        }
        case Ease::OutBack: {
            float s = overshoot, u = t - 1;
            return 1 + (s + 1) * u * u * u + s * u * u;
        }
        case Ease::InOutBack: {
            // Each half is drawn at half height, so s is enlarged to keep the default dip at about
            // 0.1.
            float s = overshoot * 1.525f;
            if (t < 0.5f) return (4 * t * t * ((s + 1) * 2 * t - s)) / 2;
            float u = 2 * t - 2;
            return (u * u * ((s + 1) * u + s) + 2) / 2;
        }
        case Ease::InBounce:
            return 1 - OutBounce(1 - t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
        case Ease::Flash:
            return Flash(t, overshoot);
        case Ease::InFlash:
            return Flash(t * t, overshoot);
        case Ease::OutFlash:
            return Flash(1 - (1 - t) * (1 - t), overshoot);
        case Ease::InOutFlash:
            return Flash(EvaluateEase(Ease::InOutQuad, t), overshoot);
    }
    return t;
}

std::optional<Ease> EaseFromName(std::string_view name) {
    for (auto& [ease, n] : kNames)
        if (n == name) return ease;
    return std::nullopt;
}

std::string_view EaseName(Ease ease) {
    for (auto& [e, n] : kNames)
        if (e == ease) return n;
    return "Unset";
}

}  // namespace platform
