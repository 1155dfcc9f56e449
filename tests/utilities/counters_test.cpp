/*
 * Checks that SaturatingAdd returns the exact sum where it fits in int and the nearer end where it
 * does not.
 */
#include "library/utilities/counters.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();

// Stored counters (progression, coins, world progress) stop at the ends of int.
TEST(Counters, SaturatingAddStopsAtTheEndsOfInt) {
    struct Case {
        int value, amount, expected;
    };
    // kMax - 1 plus 5 would overflow and stops at kMax, while kMax plus kMin fits and gives
    // exactly -1.
    for (const Case& c : {Case{kMax, 1, kMax}, Case{kMax - 1, 5, kMax}, Case{kMax - 5, 5, kMax},
                          Case{kMin, -1, kMin}, Case{kMin + 2, -7, kMin}, Case{5, -3, 2},
                          Case{0, kMin, kMin}, Case{-1, kMax, kMax - 1}, Case{kMax, kMin, -1}})
        EXPECT_EQ(corvane::SaturatingAdd(c.value, c.amount), c.expected)
            << c.value << " + " << c.amount;
}

}  // namespace
