/*
 * Gives the UTC time from the system clock or from a reading tied to the world's unscaled time,
 * and converts it to and from text. While setAt_ holds a value, Now adds the unscaled seconds
 * passed since worldSecondsAtSet_; Set writes both together, and Advance goes through Set.
 * FormatUtc and ParseUtc rest on two calendar helpers that undo each other.
 */
#include "platform/core/wall_clock.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace platform {

namespace {

// Days from 1970-01-01 to a civil date (proleptic Gregorian), and back.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Counts years from March, so a leap day comes last in its year. An era is 400 years, or
    // 146097 days, floored for negative years. 1970-01-01 becomes year 1969, era 4, day 135080 of
    // that era: 584388 + 135080 - 719468 = 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<int64_t>(yoe) + era * 400 + (m <= 2);
}

}  // namespace

WallClock& WallClock::Of(World& world) {
    auto& clock = world.GetSystem<WallClock>();
    clock.world_ = &world;
    return clock;
}

double WallClock::WorldSeconds() const {
    return world_ ? world_->time().unscaledTime : 0.0;
}

double WallClock::Now() const {
    if (setAt_) return *setAt_ + (WorldSeconds() - worldSecondsAtSet_);
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

void WallClock::Set(double utcSeconds) {
    setAt_ = utcSeconds;
    worldSecondsAtSet_ = WorldSeconds();
}

void WallClock::Advance(double seconds) {
    Set(Now() + seconds);
}

std::string WallClock::FormatUtc(double utcSeconds) {
    auto total = static_cast<int64_t>(std::floor(utcSeconds));
    // Rounds down to the earlier day before 1970: -0.5 floors to -1, which gives day -1 and rest
    // 86399, so 1969-12-31T23:59:59Z.
    int64_t days = total >= 0 ? total / 86400 : (total - 86399) / 86400;
    int64_t rest = total - days * 86400;
    int64_t y;
    unsigned m, d;
    CivilFromDays(days, y, m, d);
    char out[64];
    std::snprintf(out, sizeof out, "%04lld-%02u-%02uT%02lld:%02lld:%02lldZ",
                  static_cast<long long>(y), m, d, static_cast<long long>(rest / 3600),
                  static_cast<long long>(rest / 60 % 60), static_cast<long long>(rest % 60));
    return out;
}

std::optional<double> WallClock::ParseUtc(const std::string& text) {
    int y = 0;
    unsigned mo = 0, d = 0, h = 0, mi = 0;
    double s = 0;
    int used = 0;
    if (std::sscanf(text.c_str(), "%4d-%2u-%2uT%2u:%2u:%lf%n", &y, &mo, &d, &h, &mi, &s, &used) !=
        6)
        return std::nullopt;
    std::string rest = text.substr(static_cast<size_t>(used));
    if (!(rest.empty() || rest == "Z")) return std::nullopt;
    // Seconds from 60 up to 61 pass, as in a leap second, and count into the next minute. The
    // negated range test also rejects NaN.
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || !(s >= 0 && s < 61))
        return std::nullopt;
    return static_cast<double>(DaysFromCivil(y, mo, d)) * 86400.0 + h * 3600.0 + mi * 60.0 + s;
}

}  // namespace platform
