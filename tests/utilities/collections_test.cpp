/*
 * Checks index lookups, random picks and shuffles over vectors, the number sequence of
 * SeededRandom and random values between two bounds. The global generator belongs to a
 * platform::World, so tests that draw from it build a World first. Tests that need repeatable
 * results pass their own SeededRandom, and equal seeds must then give equal results.
 */
#include "library/utilities/collections.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "library/utilities/seeded_random.h"
#include "library/utilities/vectors.h"
#include "platform/core/world.h"

using corvane::Collections;
using corvane::SeededRandom;

namespace {

struct IndexCase {
    int index;
    // Both expectations are elements of the list, not indices; the elements start at 10 so that
    // the two cannot be confused.
    int clamped;
    int looped;
};

TEST(Collections, ClampedAndLoopedIndicesOfAThreeElementList) {
    const std::vector<int> list{10, 11, 12};
    // Index 7 clamps to 2 and gives 12, and loops to 7 % 3 = 1 and gives 11. Index -5 separates
    // the looped rule from a true wrap-around: wrapping would land on index 1 (11), but each
    // negative index gives the last element, 12.
    const IndexCase cases[] = {
        {0, 10, 10},  {1, 11, 11},  {2, 12, 12},  // inside
        {3, 12, 10},  {7, 12, 11},  {9, 12, 10},  // past the end: clamp to last, loop by modulo
        {-1, 10, 12}, {-4, 10, 12}, {-5, 10, 12}  // below 0: first when clamped, LAST when looped
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Collections::GetClamped(list, c.index), c.clamped) << "index " << c.index;
        EXPECT_EQ(Collections::GetLooped(list, c.index), c.looped) << "index " << c.index;
    }
}

TEST(Collections, LookupsReturnReferencesIntoTheList) {
    std::vector<std::string> list{"a", "b"};
    // 3 % 2 = 1, so this writes the second element; the clamped -2 below writes the first.
    Collections::GetLooped(list, 3) = "B";
    Collections::GetClamped(list, -2) = "A";
    EXPECT_EQ(list, (std::vector<std::string>{"A", "B"}));
}

TEST(Collections, LookupsOnAnEmptyListAreOutOfRange) {
    platform::World world;
    std::vector<int> empty;
    // An empty list has no last element to clamp to and no size to take a modulo by, so the lookup
    // must throw.
    EXPECT_THROW(Collections::GetClamped(empty, 0), std::out_of_range);
    EXPECT_THROW(Collections::GetLooped(empty, 0), std::out_of_range);
    EXPECT_THROW(Collections::GetRandom(empty), std::out_of_range);
}

TEST(Collections, GetRandomDrawsEveryIndexFromTheGlobalGenerator) {
    platform::World world;
    // A fixed seed makes the counts below the same on each run.
    world.random().Seed(7);
    const std::vector<int> list{0, 1, 2, 3};
    std::vector<int> hits(4, 0);
    // Each element equals its own index, so the drawn value names its counter.
    for (int i = 0; i < 400; ++i) ++hits[static_cast<size_t>(Collections::GetRandom(list))];
    // 400 draws over four elements average 100 each; an index that is missed or drawn far too
    // rarely fails.
    for (int h : hits) EXPECT_GT(h, 50);
}

TEST(Collections, GetRandomsIsAPermutation) {
    platform::World world;
    const std::vector<int> list{1, 2, 3, 4, 5, 6, 7, 8};
    auto shuffled = Collections::GetRandoms(list);
    // This compares contents and ignores order, so an unshuffled copy would pass too; the seeded
    // test below checks that the order changes.
    EXPECT_TRUE(std::is_permutation(shuffled.begin(), shuffled.end(), list.begin()));
    SeededRandom g(5);
    auto seeded = Collections::GetRandoms(list, g);
    EXPECT_TRUE(std::is_permutation(seeded.begin(), seeded.end(), list.begin()));
}

TEST(Collections, SeededShuffleIsTheSameForTheSameSeed) {
    std::vector<int> list(20);
    for (int i = 0; i < 20; ++i) list[static_cast<size_t>(i)] = i;
    SeededRandom a(1234), b(1234), c(4321);
    auto first = Collections::GetRandoms(list, a);
    EXPECT_EQ(first, Collections::GetRandoms(list, b));
    // Different seeds may in principle give equal orders; for these two and 20 elements they do
    // not.
    EXPECT_NE(first, Collections::GetRandoms(list, c));
    EXPECT_NE(first, list);
}

TEST(Collections, IndexOfFindsTheFirstMatchOrMinusOne) {
    const std::vector<std::string> list{"a", "b", "b"};
    EXPECT_EQ(Collections::IndexOf(list, [](const std::string& s) { return s == "b"; }), 1);
    EXPECT_EQ(Collections::IndexOf(list, [](const std::string& s) { return s == "z"; }), -1);
}

// The level reshuffle stores only a seed: the sequence for a seed is fixed for good.
TEST(SeededRandom, SequenceForASeedIsFixed) {
    SeededRandom g(0);
    EXPECT_EQ(g.Next(), 1559595546);
    EXPECT_EQ(g.Next(), 1755192844);
    EXPECT_EQ(g.Next(), 1649316166);
}

TEST(SeededRandom, RangesHold) {
    SeededRandom g(-99);  // negative seeds are folded, never rejected
    for (int i = 0; i < 1000; ++i) {
        double d = g.NextDouble();
        EXPECT_GE(d, 0.0);
        EXPECT_LT(d, 1.0);
        EXPECT_GE(g.Next(), 0);
        int n = g.Next(5);
        EXPECT_GE(n, 0);
        EXPECT_LT(n, 5);
        // The lower bound can be drawn and the upper cannot: -3 to 2.
        int m = g.Next(-3, 3);
        EXPECT_GE(m, -3);
        EXPECT_LT(m, 3);
    }
    // The smallest int32 has no positive counterpart, so folding it by plain negation would
    // overflow.
    SeededRandom extreme(std::numeric_limits<int32_t>::min());
    EXPECT_GE(extreme.Next(), 0);
}

TEST(Vectors, RandomBetweenStaysInTheRangeAndFollowsTheSeed) {
    SeededRandom a(3), b(3);
    for (int i = 0; i < 100; ++i) {
        float v = corvane::Vectors::RandomBetween({2, 5}, a);
        EXPECT_GE(v, 2.0f);
        EXPECT_LE(v, 5.0f);
        // Both generators make one call per pass and stay in step, so the floats must match
        // exactly.
        EXPECT_EQ(v, corvane::Vectors::RandomBetween({2, 5}, b));
    }
    SeededRandom c(3);
    // A range of zero width returns its bound exactly.
    EXPECT_EQ(corvane::Vectors::RandomBetween({4, 4}, c), 4.0f);
}

}  // namespace
