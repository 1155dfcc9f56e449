/*
 * Checks curves made of keys, each holding a time, a value, an in tangent and an out tangent.
 * Evaluation is compared with a cubic Hermite formula written out separately and with values
 * worked out by hand, including times outside the keys, infinite tangents and curves with one key
 * or none. The later tests send curves through JSON: TryFromJson returns nothing and fills an
 * error text on bad content, while FromJson logs the error and returns a fallback. Keys may arrive
 * in a different order and are sorted by time.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/tween/animation_curve.h"

namespace platform {
namespace {

using nlohmann::json;

// Cubic Hermite of one segment, written out by hand for the checks below.
float Hermite(float t0, float v0, float m0, float t1, float v1, float m1, float t) {
    float dt = t1 - t0, s = (t - t0) / dt;
    // Tangents are slopes per unit of time while s runs from 0 to 1, so each is multiplied by dt.
    // The two keys must differ in time, or s would divide by zero.
    return (2 * s * s * s - 3 * s * s + 1) * v0 + (s * s * s - 2 * s * s + s) * dt * m0 +
           (-2 * s * s * s + 3 * s * s) * v1 + (s * s * s - s * s) * dt * m1;
}

TEST(AnimationCurve, DefaultEaseInOutMatchesSmoothstep) {
    // With flat tangents from 0 to 1 the Hermite form shrinks to t * t * (3 - 2 * t); at 0.25 that
    // is 0.0625 * 2.5 = 0.15625.
    AnimationCurve c({{0, 0, 0, 0}, {1, 1, 0, 0}});
    for (float t : {0.0f, 0.1f, 0.25f, 0.5f, 0.9f, 1.0f})
        EXPECT_NEAR(c.Evaluate(t), t * t * (3 - 2 * t), 1e-6) << t;
    EXPECT_EQ(c, AnimationCurve::EaseInOut(0, 0, 1, 1));
}

TEST(AnimationCurve, UsesOutTangentOfLeftKeyAndInTangentOfRightKeyScaledByInterval) {
    // Tangents that differ on each side of the middle key tell the sides apart.
    AnimationCurve c({{0, 1, 9, 2}, {2, 3, -1, 4}, {3, 0, -5, 7}});
    // Of the first key only the out tangent 2 matters and of the second only the in tangent -1;
    // the 9 and the 4 would show up as a wrong result.
    EXPECT_NEAR(c.Evaluate(0.5f), Hermite(0, 1, 2, 2, 3, -1, 0.5f), 1e-5);
    EXPECT_NEAR(c.Evaluate(1.5f), Hermite(0, 1, 2, 2, 3, -1, 1.5f), 1e-5);
    EXPECT_NEAR(c.Evaluate(2.25f), Hermite(2, 3, 4, 3, 0, -5, 2.25f), 1e-5);
    EXPECT_NEAR(c.Evaluate(2.0f), 3, 1e-6);
    // Hand value: segment [0, 2], s = 0.5: 0.5*1 + 0.125*2*2 + 0.5*3 - 0.125*2*(-1) = 2.75.
    EXPECT_NEAR(c.Evaluate(1.0f), 2.75f, 1e-5);
}

TEST(AnimationCurve, ClampsOutsideTheKeys) {
    AnimationCurve c({{1, 5, 3, 3}, {2, 7, 3, 3}});
    EXPECT_EQ(c.Evaluate(-10), 5);
    EXPECT_EQ(c.Evaluate(1), 5);
    EXPECT_EQ(c.Evaluate(2), 7);
    EXPECT_EQ(c.Evaluate(99), 7);
    EXPECT_EQ(c.Length(), 2);
}

TEST(AnimationCurve, InfiniteTangentMakesAStep) {
    const float inf = std::numeric_limits<float>::infinity();
    AnimationCurve out({{0, 1, 0, inf}, {1, 4, 0, 0}});
    // An infinite slope cannot go through the formula, so the segment holds its left value until
    // the next key's time. An infinite in tangent on the right key does the same.
    EXPECT_EQ(out.Evaluate(0.999f), 1);
    EXPECT_EQ(out.Evaluate(1.0f), 4);
    AnimationCurve in({{0, 1, 0, 0}, {1, 4, inf, 0}});
    EXPECT_EQ(in.Evaluate(0.5f), 1);
}

TEST(AnimationCurve, EmptySingleAndConstructors) {
    EXPECT_EQ(AnimationCurve().Evaluate(3), 0);
    EXPECT_EQ(AnimationCurve().Length(), 0);
    EXPECT_EQ(AnimationCurve({{2, 6, 0, 0}}).Evaluate(-1), 6);
    auto lin = AnimationCurve::Linear(0, 0, 2, 10);
    for (float t : {0.0f, 0.3f, 1.0f, 1.7f, 2.0f}) EXPECT_NEAR(lin.Evaluate(t), 5 * t, 1e-5);
    auto k = AnimationCurve::Constant(0, 1, 0.4f);
    EXPECT_NEAR(k.Evaluate(0.5f), 0.4f, 1e-6);
}

TEST(AnimationCurve, KeysAreKeptInTimeOrder) {
    AnimationCurve c({{1, 1, 0, 0}, {0, 0, 0, 0}});
    EXPECT_EQ(c.Keys().front().time, 0);
    c.AddKey(0.5f, 2);
    ASSERT_EQ(c.KeyCount(), 3u);
    EXPECT_EQ(c.Keys()[1].value, 2);
    // A peak gets flat tangents so the curve does not overshoot it.
    EXPECT_EQ(c.Keys()[1].inTangent, 0);
    EXPECT_NEAR(c.Evaluate(0.5f), 2, 1e-6);
}

TEST(AnimationCurve, ReadsEveryContentForm) {
    struct Case {
        const char* text;
        float t;
        float expected;
    };
    // Keys come as arrays or objects, bare or inside "keys". JSON has no infinity, hence the
    // string "inf", which makes the curve hold 1 until the next key. In the bare middle key the
    // slope is (2 - 0) / 2 = 1, which equals the first key's out tangent, so the segment is a
    // straight line and gives 0.5 at 0.5.
    const Case cases[] = {
        {R"({"keys": [[0, 0, 0, 0], [1, 1, 0, 0]]})", 0.5f, 0.5f},
        {R"([[0, 0, 1, 1], [1, 1, 1, 1]])", 0.25f, 0.25f},
        {R"([{"time": 0, "value": 2, "inTangent": 0, "outTangent": 0}, {"time": 1, "value": 4}])",
         0.5f, 3.0f},
        // Two bare keys smooth to flat ends: an ease-in-out.
        {R"([[0, 0], [2, 1]])", 1.0f, 0.5f},
        // Middle bare key takes the slope of its neighbours (0 -> 2 over 2 s).
        {R"([[0, 0, 0, 1], [1, 1], [2, 2, 1, 0]])", 0.5f, 0.5f},
        {R"({"keys": [[0, 1, 0, "inf"], [1, 3, 0, 0]]})", 0.5f, 1.0f},
        {R"([[1, 1, 0, 0], [0, 0, 0, 0]])", 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        auto curve = AnimationCurve::TryFromJson(json::parse(c.text), &error);
        ASSERT_TRUE(curve.has_value()) << error;
        EXPECT_NEAR(curve->Evaluate(c.t), c.expected, 1e-5);
    }
}

TEST(AnimationCurve, BadContentIsReportedAndFallsBack) {
    // A key needs two or four numbers, so one and three are both refused, as are a missing value
    // and text other than numbers.
    const char* bad[] = {
        R"({"points": []})",    R"(42)",          R"([[0]])",
        R"([[0, "x"]])",        R"([[0, 1, 2]])", R"([{"time": 1}])",
        R"([[0, 1, "up", 0]])",
    };
    std::vector<std::string> lines;
    int sink = Log::AddSink([&](LogLevel level, const std::string& line) {
        if (level == LogLevel::Error) lines.push_back(line);
    });
    AnimationCurve fallback = AnimationCurve::Constant(0, 1, 7);
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        std::string error;
        EXPECT_FALSE(AnimationCurve::TryFromJson(json::parse(text), &error).has_value());
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(AnimationCurve::FromJson(json::parse(text), fallback).Evaluate(0.5f), 7);
    }
    // The sink writes to the local `lines`, so it must be gone before the test ends.
    Log::RemoveSink(sink);
    // Each text was parsed twice but logged once: TryFromJson leaves reporting to its caller,
    // FromJson does it itself.
    ASSERT_EQ(lines.size(), std::size(bad));
    EXPECT_NE(lines[0].find("[AnimationCurve]"), std::string::npos);
}

TEST(AnimationCurve, JsonRoundTrip) {
    const float inf = std::numeric_limits<float>::infinity();
    // The infinite tangent is included because it has to survive as text.
    AnimationCurve c({{0, 1, 0, inf}, {0.5f, 2, -1, 3}, {2, 0, 0.25f, 0}});
    auto back = AnimationCurve::TryFromJson(c.ToJson());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, c);
    EXPECT_EQ(FromJson(c.ToJson()), c);
}

}  // namespace
}  // namespace platform
