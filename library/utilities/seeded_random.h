#pragma once
// A seeded random generator that yields the same sequence for a seed on every machine and
// compiler: Knuth's subtractive generator (The Art of Computer Programming, vol. 2, 3.6) with
// the classic seeding of a 55-entry table. Stored seeds (the level reshuffle) depend on this
// exact algorithm, so it must never change.

#include <array>
#include <cstdint>

namespace corvane {

class SeededRandom {
public:
    explicit SeededRandom(int32_t seed);

    // A non-negative integer below 2^31 - 1.
    int32_t Next();
    // In [0, maxExclusive); 0 when maxExclusive <= 0.
    int32_t Next(int32_t maxExclusive);
    // In [minInclusive, maxExclusive); minInclusive when the range is empty.
    int32_t Next(int32_t minInclusive, int32_t maxExclusive);
    // In [0, 1).
    double NextDouble();

private:
    int32_t Sample();
    std::array<int32_t, 56> table_{};
    int next_ = 0;
    int nextP_ = 21;
};

}  // namespace corvane
