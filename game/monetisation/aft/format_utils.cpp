/*
 * Turns a duration in seconds into display text, with 60 as the point where minutes come in.
 */
#include "game/monetisation/aft/format_utils.h"

#include <fmt/format.h>

#include <cmath>

namespace stumbrix::aft {

std::string FormatUtils::FormatTime(float seconds, bool shortFormat) {
    // Minutes round up, seconds are cut: 61 gives "2 minutes", 59.9 gives "59 seconds".
    if (seconds >= 60)
        return fmt::format("{0}{1}", static_cast<long long>(std::ceil(seconds / 60)),
                           shortFormat ? "m" : " minutes");
    return fmt::format("{0}{1}", static_cast<long long>(std::trunc(seconds)),
                       shortFormat ? "s" : " seconds");
}

std::string FormatUtils::FormatFullTime(float seconds) {
    // Minutes are floored because the remainder follows: 125 gives 2 and 5.
    if (seconds >= 60)
        return fmt::format("{0} minutes, {1} seconds",
                           static_cast<long long>(std::floor(seconds / 60)),
                           static_cast<long long>(std::trunc(std::fmod(seconds, 60.0f))));
    return fmt::format("{0} seconds", static_cast<long long>(std::trunc(seconds)));
}

}  // namespace stumbrix::aft
