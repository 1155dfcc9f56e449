#pragma once
// The date and time of day (UTC), as the game sees it. By default it is the system clock; a test
// or a headless run sets it to a chosen moment, from where it runs on with the world's unscaled
// time (so a simulated run sees the time it simulates), and can move it either way.
//
//   auto& clock = platform::WallClock::Of(world);
//   clock.Set(*platform::WallClock::ParseUtc("2030-01-01T12:00:00Z"));
//   clock.Advance(-3600);  // the player moved the date back an hour

#include <optional>
#include <string>

#include "platform/core/world.h"

namespace platform {

class WallClock final : public System {
public:
    static WallClock& Of(World& world);

    // Seconds since 1970-01-01 00:00:00 UTC.
    double Now() const;
    // From now on the clock reads `utcSeconds` and runs on with the world's unscaled time.
    void Set(double utcSeconds);
    // Moves the clock (negative: backwards); a system clock becomes a set one.
    void Advance(double seconds);
    // Back to the system clock.
    void UseSystemClock() { setAt_.reset(); }
    bool IsSet() const { return setAt_.has_value(); }

    // "YYYY-MM-DDTHH:MM:SSZ", whole seconds.
    static std::string FormatUtc(double utcSeconds);
    // Reads what FormatUtc writes (a trailing "Z" and fractional seconds optional); nothing for
    // anything else.
    static std::optional<double> ParseUtc(const std::string& text);

private:
    double WorldSeconds() const;
    World* world_ = nullptr;
    std::optional<double> setAt_;  // the clock's reading at worldSecondsAtSet_
    double worldSecondsAtSet_ = 0;
};

}  // namespace platform
