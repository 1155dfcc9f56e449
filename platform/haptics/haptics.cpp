/*
 * Turns a pattern request into a log line, a listener call and, where a rumble device opens, an
 * SDL rumble. That order means the log and the listener see requests even on machines without
 * haptics. The device is opened lazily by the first request or HasDevice query and then shared, as
 * is the listener, through function-local statics. Shutdown puts the device back to its unprobed
 * state.
 */
#include "platform/haptics/haptics.h"

#include <SDL2/SDL.h>

#include <string>

#include "platform/core/log.h"

namespace platform::haptics {

namespace {

struct Rumble {
    float strength;
    Uint32 milliseconds;
};

// Strength is on SDL's 0 to 1 scale. HeavyImpact gives 0.9 for 60 ms, a short knock, while Failure
// gives 0.8 for 220 ms.
Rumble RumbleOf(HapticTypes type) {
    switch (type) {
        case HapticTypes::Selection:
            return {0.15f, 15};
        case HapticTypes::Success:
            return {0.5f, 120};
        case HapticTypes::Warning:
            return {0.6f, 160};
        case HapticTypes::Failure:
            return {0.8f, 220};
        case HapticTypes::LightImpact:
            return {0.25f, 20};
        case HapticTypes::MediumImpact:
            return {0.5f, 35};
        case HapticTypes::HeavyImpact:
            return {0.9f, 60};
        case HapticTypes::None:
            break;
    }
    return {0, 0};
}

struct Device {
    bool probed = false;
    bool subsystem = false;
    SDL_Haptic* haptic = nullptr;
    bool rumble = false;

    void Probe() {
        if (probed) return;
        // Set before the attempt, so a failed probe is remembered and later requests do not start
        // SDL again.
        probed = true;
        if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) {
            Log::Info("Haptics", std::string("No haptic subsystem: ") + SDL_GetError());
            return;
        }
        subsystem = true;
        if (SDL_NumHaptics() <= 0) return;
        haptic = SDL_HapticOpen(0);
        if (!haptic) return;
        rumble = SDL_HapticRumbleSupported(haptic) == SDL_TRUE && SDL_HapticRumbleInit(haptic) == 0;
        // A device that cannot rumble is closed at once, so after a probe a non-null haptic
        // implies rumble is true.
        if (!rumble) {
            SDL_HapticClose(haptic);
            haptic = nullptr;
        }
    }
    void Close() {
        // The device goes before the subsystem that owns it. Without an earlier probe both
        // conditions are false and nothing happens.
        if (haptic) SDL_HapticClose(haptic);
        haptic = nullptr;
        rumble = false;
        if (subsystem) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
        subsystem = false;
        probed = false;
    }
};

Device& TheDevice() {
    static Device device;
    return device;
}

Haptics::Listener& TheListener() {
    static Haptics::Listener listener;
    return listener;
}

}  // namespace

std::string_view HapticTypeName(HapticTypes type) {
    switch (type) {
        case HapticTypes::Selection:
            return "Selection";
        case HapticTypes::Success:
            return "Success";
        case HapticTypes::Warning:
            return "Warning";
        case HapticTypes::Failure:
            return "Failure";
        case HapticTypes::LightImpact:
            return "LightImpact";
        case HapticTypes::MediumImpact:
            return "MediumImpact";
        case HapticTypes::HeavyImpact:
            return "HeavyImpact";
        case HapticTypes::None:
            return "None";
    }
    return "None";
}

void Haptics::Haptic(HapticTypes type, bool defaultToRegularVibrate) {
    if (type == HapticTypes::None) return;
    Log::Info("Haptics", std::string("Haptic ") + std::string(HapticTypeName(type)));
    if (auto& listener = TheListener()) listener(type);
    Device& device = TheDevice();
    device.Probe();
    if (!device.rumble) return;
    Rumble r = RumbleOf(type);
    SDL_HapticRumblePlay(device.haptic, r.strength, r.milliseconds);
}

// A haptic device without rumble support counts as none.
bool Haptics::HasDevice() {
    Device& device = TheDevice();
    device.Probe();
    return device.rumble;
}

void Haptics::Shutdown() {
    TheDevice().Close();
}

void Haptics::SetListener(Listener listener) {
    TheListener() = std::move(listener);
}

}  // namespace platform::haptics
