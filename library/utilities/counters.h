#pragma once
// Stored counters (progression, tries, unlock progress) only grow; at the top of int they stay
// there instead of wrapping to a negative count that would send a player back to level 1.

#include <limits>

namespace corvane {

constexpr int SaturatingAdd(int value, int amount) {
    if (amount > 0 && value > std::numeric_limits<int>::max() - amount)
        return std::numeric_limits<int>::max();
    if (amount < 0 && value < std::numeric_limits<int>::min() - amount)
        return std::numeric_limits<int>::min();
    return value + amount;
}

}  // namespace corvane
