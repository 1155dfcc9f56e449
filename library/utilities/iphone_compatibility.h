#pragma once
// Device class from the screen's size and density (scene component with static operations).

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace corvane {

enum class DeviceTypes { Tablet = 0, Phone = 1 };

class IphoneCompatibility : public platform::Component {
public:
    // From the current world's Input screen size (pixels) and dpi.
    static float DeviceDiagonalSizeInInches();
    // Tablet when the diagonal exceeds 6.5 inches and long side / short side (integer division,
    // 0 when the short side is 0) is below 2; else Phone. A large phone below 2:1 is a tablet.
    static DeviceTypes GetDeviceType();
    static bool Iphone6OrLower() { return false; }

    // The same for given metrics. A dpi of 0 or less gives a diagonal of 0 (unknown density).
    static float DeviceDiagonalSizeInInches(platform::Vec2 screenSize, float dpi);
    static DeviceTypes GetDeviceType(platform::Vec2 screenSize, float dpi);
};

}  // namespace corvane
