#pragma once
// The haptics package: seven patterns. Each request is logged at information level and, when
// an SDL haptic device exists, played as a rumble of the pattern's strength and length. Only
// SDL's haptic subsystem is started here, never video.

#include <functional>
#include <string_view>

namespace platform::haptics {

enum class HapticTypes {
    Selection,
    Success,
    Warning,
    Failure,
    LightImpact,
    MediumImpact,
    HeavyImpact,
    None,
};

std::string_view HapticTypeName(HapticTypes type);

class Haptics {
public:
    // Plays one pattern. defaultToRegularVibrate asks for a plain vibration on devices without
    // haptics; the rumble device is used either way when present. None does nothing.
    static void Haptic(HapticTypes type, bool defaultToRegularVibrate = false);

    // Looked for on the first request; false when SDL finds no haptic device.
    static bool HasDevice();
    // Closes the device and SDL's haptic subsystem (at shutdown; a later request reopens).
    static void Shutdown();

    // Observes every request, for tests and the debug panel. Null removes it.
    using Listener = std::function<void(HapticTypes)>;
    static void SetListener(Listener listener);
};

}  // namespace platform::haptics
