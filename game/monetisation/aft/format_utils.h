#pragma once
// Texts of durations for the ad-free banner and popups.

#include <string>

namespace stumbrix::aft {

struct FormatUtils {
    // From a minute on the minutes rounded up ("2 minutes" / "2m"), below it the whole seconds
    // ("45 seconds" / "45s").
    static std::string FormatTime(float seconds, bool shortFormat);
    // "2 minutes, 5 seconds", or "45 seconds" below a minute.
    static std::string FormatFullTime(float seconds);
};

}  // namespace stumbrix::aft
