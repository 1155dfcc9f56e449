/*
 * Checks the easing curves as plain functions from progress to eased progress, with no tween
 * involved. One table of eases drives the tests of end points and names, while separate lists
 * cover exact values and symmetry. SCOPED_TRACE puts the ease's name into a failure message, since
 * the loops run the same lines for many curves.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/tween/ease.h"

namespace platform {
namespace {

// The table is written by hand: an ease added to the enum is not covered by the end point and name
// tests until it is listed here.
constexpr Ease kAllEases[] = {
    Ease::Linear,      Ease::InSine,    Ease::OutSine,    Ease::InOutSine,  Ease::InQuad,
    Ease::OutQuad,     Ease::InOutQuad, Ease::InCubic,    Ease::OutCubic,   Ease::InOutCubic,
    Ease::InQuart,     Ease::OutQuart,  Ease::InOutQuart, Ease::InQuint,    Ease::OutQuint,
    Ease::InOutQuint,  Ease::InExpo,    Ease::OutExpo,    Ease::InOutExpo,  Ease::InCirc,
    Ease::OutCirc,     Ease::InOutCirc, Ease::InElastic,  Ease::OutElastic, Ease::InOutElastic,
    Ease::InBack,      Ease::OutBack,   Ease::InOutBack,  Ease::InBounce,   Ease::OutBounce,
    Ease::InOutBounce, Ease::Flash,     Ease::InFlash,    Ease::OutFlash,   Ease::InOutFlash,
};

TEST(TweenEase, EveryEaseStartsAtZeroAndEndsAtOne) {
    for (Ease e : kAllEases) {
        SCOPED_TRACE(std::string(EaseName(e)));
        EXPECT_NEAR(EvaluateEase(e, 0), 0, 1e-6);
        EXPECT_NEAR(EvaluateEase(e, 1), 1, 1e-6);
        // Just inside the ends the curves are continuous with them.
        EXPECT_NEAR(EvaluateEase(e, 1e-5f), 0, 0.02);
        // The tolerance is wider than at the ends because some curves are steep there. InCirc at 1
        // - 1e-5 is about 1 - sqrt(2e-5) = 0.9955, far outside 1e-6 but within 0.02.
        EXPECT_NEAR(EvaluateEase(e, 1 - 1e-5f), 1, 0.02);
        // Outside [0, 1] the ease holds its ends.
        EXPECT_EQ(EvaluateEase(e, -0.5f), 0);
        EXPECT_EQ(EvaluateEase(e, 1.5f), 1);
    }
}

TEST(TweenEase, KnownValues) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // Expected values come from the closed formulas. An Out ease mirrors its In ease: InQuad gives
    // 0.5 * 0.5 = 0.25 and OutQuad 1 - 0.25 = 0.75. OutBounce touches 1 at 1 / 2.75 and 2 / 2.75,
    // so the mirrored InBounce is 0 at 1 - 1 / 2.75.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::InQuint, 0.5f, 0.03125f},
        {Ease::InSine, 0.5f, 1 - std::cos(0.25f * 3.14159265f)},
        {Ease::OutSine, 0.5f, std::sin(0.25f * 3.14159265f)},
        {Ease::InExpo, 0.5f, std::pow(2.0f, -5.0f)},
        {Ease::OutExpo, 0.5f, 1 - std::pow(2.0f, -5.0f)},
        {Ease::InCirc, 0.5f, 1 - std::sqrt(0.75f)},
        // Back overshoot: s = 1.70158 gives the classic 10 % dip / overshoot.
        {Ease::InBack, 0.5f, 0.25f * (2.70158f * 0.5f - 1.70158f)},
        {Ease::OutBounce, 1 / 2.75f, 1.0f},
        {Ease::OutBounce, 2 / 2.75f, 1.0f},
        {Ease::InBounce, 1 - 1 / 2.75f, 0.0f},
        {Ease::OutElastic, 0.5f,
         1 + 1.70158f * std::pow(2.0f, -5.0f) *
                 std::sin((0.5f - 0.3f / (2 * 3.14159265f) * std::asin(1 / 1.70158f)) * 2 *
                          3.14159265f / 0.3f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(EaseName(c.ease)) + " at " + std::to_string(c.t));
        EXPECT_NEAR(EvaluateEase(c.ease, c.t), c.expected, 1e-4);
    }
}

TEST(TweenEase, InOutEasesAreSymmetricAroundTheMiddle) {
    // InOutElastic and InOutFlash are not in this list, so their symmetry is not checked here.
    const Ease inOut[] = {Ease::InOutSine,  Ease::InOutQuad,  Ease::InOutCubic,
                          Ease::InOutQuart, Ease::InOutQuint, Ease::InOutExpo,
                          Ease::InOutCirc,  Ease::InOutBack,  Ease::InOutBounce};
    for (Ease e : inOut) {
        SCOPED_TRACE(std::string(EaseName(e)));
        EXPECT_NEAR(EvaluateEase(e, 0.5f), 0.5f, 1e-4);
        // Points at equal distance from the middle must add up to 1: InOutQuad gives 0.02 at 0.1
        // and 0.98 at 0.9.
        for (float t : {0.1f, 0.2f, 0.35f})
            EXPECT_NEAR(EvaluateEase(e, t) + EvaluateEase(e, 1 - t), 1.0f, 1e-4);
    }
}

TEST(TweenEase, BackOvershootsAndOutEasesLeadLinear) {
    // With the default overshoot this is 0.04 * (2.70158 * 0.2 - 1.70158), about -0.046; OutBack
    // mirrors it above 1.
    EXPECT_LT(EvaluateEase(Ease::InBack, 0.2f), 0);
    EXPECT_GT(EvaluateEase(Ease::OutBack, 0.8f), 1);
    EXPECT_GT(EvaluateEase(Ease::OutElastic, 0.1f), 1);
    // The third argument sets the overshoot. At 0 the curve becomes a plain cubic, 1 - 0.008 =
    // 0.992.
    EXPECT_NEAR(EvaluateEase(Ease::OutBack, 0.8f, 0), 1 - std::pow(0.2f, 3.0f), 1e-5);
}

TEST(TweenEase, NamesRoundTrip) {
    for (Ease e : kAllEases) {
        auto parsed = EaseFromName(EaseName(e));
        // ASSERT rather than EXPECT, because the next line dereferences the optional.
        ASSERT_TRUE(parsed.has_value()) << EaseName(e);
        EXPECT_EQ(*parsed, e);
    }
    EXPECT_EQ(EaseFromName("OutBack"), Ease::OutBack);
    // Names are matched with case, and an unknown one gives an empty optional rather than some
    // default ease.
    EXPECT_FALSE(EaseFromName("outback").has_value());
    EXPECT_FALSE(EaseFromName("").has_value());
}

}  // namespace
}  // namespace platform
