/*
 * Maps a seeded draw onto a range: (2, 6) with t = 0.25 gives 3.
 */
#include "library/utilities/vectors.h"

#include <algorithm>

namespace corvane {

float Vectors::RandomBetween(platform::Vec2 range, SeededRandom& generator) {
    float t = std::clamp(static_cast<float>(generator.NextDouble()), 0.0f, 1.0f);
    return range.x + (range.y - range.x) * t;
}

}  // namespace corvane
