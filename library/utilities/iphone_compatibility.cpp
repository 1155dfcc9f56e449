/*
 * Classifies the device from screen pixels and density. The overloads without arguments read both
 * from the current world's Input and pass them to the ones that compute.
 */
#include "library/utilities/iphone_compatibility.h"

#include <algorithm>
#include <cmath>

#include "platform/input/input.h"

namespace corvane {

float IphoneCompatibility::DeviceDiagonalSizeInInches(platform::Vec2 screenSize, float dpi) {
    // Without a density there is no physical size to speak of.
    if (!(dpi > 0)) return 0;
    float w = screenSize.x / dpi;
    float h = screenSize.y / dpi;
    return std::sqrt(w * w + h * h);
}

// Both tests must pass for Tablet. 2048x1536 at 264 dpi has a diagonal of about 9.7 inches and
// ratio 1: Tablet. 2400x1080 at 400 dpi measures about 6.6 inches, but its ratio is 2: Phone. An
// unknown density gives diagonal 0, hence Phone.
DeviceTypes IphoneCompatibility::GetDeviceType(platform::Vec2 screenSize, float dpi) {
    int a = static_cast<int>(screenSize.x);
    int b = static_cast<int>(screenSize.y);
    int longSide = std::max(a, b);
    int shortSide = std::min(a, b);
    int ratio = shortSide == 0 ? 0 : longSide / shortSide;
    bool large = DeviceDiagonalSizeInInches(screenSize, dpi) > 6.5f;
    return large && ratio < 2 ? DeviceTypes::Tablet : DeviceTypes::Phone;
}

float IphoneCompatibility::DeviceDiagonalSizeInInches() {
    auto& input = platform::World::Current().GetSystem<platform::Input>();
    return DeviceDiagonalSizeInInches(input.ScreenSize(), input.Dpi());
}

DeviceTypes IphoneCompatibility::GetDeviceType() {
    auto& input = platform::World::Current().GetSystem<platform::Input>();
    return GetDeviceType(input.ScreenSize(), input.Dpi());
}

}  // namespace corvane
