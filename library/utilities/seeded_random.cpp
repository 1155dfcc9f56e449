/*
 * Generates repeatable random numbers from a table filled by the constructor. Sample is the one
 * place that advances the state, and the public draws scale its result, so the number and order of
 * calls decide every later value.
 */
#include "library/utilities/seeded_random.h"

#include <cstdlib>
#include <limits>

namespace corvane {

namespace {
constexpr int32_t kBig = std::numeric_limits<int32_t>::max();
constexpr int32_t kSeed = 161803398;

// The table arithmetic wraps like 32-bit two's complement, which the seeding relies on.
int32_t WrapSub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
}  // namespace

SeededRandom::SeededRandom(int32_t seed) {
    // The absolute value of the smallest int32 does not fit in an int32, so it is replaced by
    // kBig. Seeds 5 and -5 give the same sequence.
    int32_t subtraction = seed == std::numeric_limits<int32_t>::min() ? kBig : std::abs(seed);
    int32_t mj = kSeed - subtraction;
    table_[55] = mj;
    int32_t mk = 1;
    for (int i = 1; i < 55; ++i) {
        // Since 21 and 55 share no factor, ii visits slots 1 to 54 once each, starting 21, 42, 8.
        // Slot 55 was set above and slot 0 stays unused.
        int ii = (21 * i) % 55;
        table_[static_cast<size_t>(ii)] = mk;
        mk = WrapSub(mj, mk);
        if (mk < 0) mk += kBig;
        mj = table_[static_cast<size_t>(ii)];
    }
    for (int k = 1; k < 5; ++k) {
        for (int i = 1; i < 56; ++i) {
            auto& v = table_[static_cast<size_t>(i)];
            v = WrapSub(v, table_[static_cast<size_t>(1 + (i + 30) % 55)]);
            if (v < 0) v += kBig;
        }
    }
    next_ = 0;
    nextP_ = 21;
}

int32_t SeededRandom::Sample() {
    int n = next_ + 1;
    if (n >= 56) n = 1;
    int np = nextP_ + 1;
    if (np >= 56) np = 1;
    int32_t value = WrapSub(table_[static_cast<size_t>(n)], table_[static_cast<size_t>(np)]);
    // Keeps the sample below kBig, so NextDouble stays below 1.
    if (value == kBig) --value;
    if (value < 0) value += kBig;
    table_[static_cast<size_t>(n)] = value;
    next_ = n;
    nextP_ = np;
    return value;
}

int32_t SeededRandom::Next() {
    return Sample();
}

double SeededRandom::NextDouble() {
    return Sample() * (1.0 / kBig);
}

int32_t SeededRandom::Next(int32_t maxExclusive) {
    if (maxExclusive <= 0) return 0;
    return static_cast<int32_t>(NextDouble() * maxExclusive);
}

int32_t SeededRandom::Next(int32_t minInclusive, int32_t maxExclusive) {
    // An empty range returns without drawing, leaving the sequence where it was.
    if (maxExclusive <= minInclusive) return minInclusive;
    // The width can exceed int32: from -2000000000 to 2000000000 it is 4000000000.
    int64_t range = static_cast<int64_t>(maxExclusive) - minInclusive;
    return static_cast<int32_t>(static_cast<int64_t>(NextDouble() * static_cast<double>(range)) +
                                minInclusive);
}

}  // namespace corvane
