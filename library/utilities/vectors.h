#pragma once
// Random values in a range from a seeded generator.

#include "library/utilities/seeded_random.h"
#include "platform/core/math.h"

namespace corvane {

class Vectors {
public:
    // range.x + (range.y - range.x) * t, with t the generator's next double as a float, clamped
    // to [0, 1].
    static float RandomBetween(platform::Vec2 range, SeededRandom& generator);
};

}  // namespace corvane
