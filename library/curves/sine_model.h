#pragma once

#include <cmath>

namespace corvane::curves {

// An authored bob: amplitude * sin(frequency * time + offset), radians.
struct SineModel {
    float amplitude = 1;
    float frequency = 1;

    float Evaluate(float time, float offset) const {
        return amplitude * std::sin(frequency * time + offset);
    }
};

}  // namespace corvane::curves
