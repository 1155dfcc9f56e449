#pragma once
// The authored tuning of ad-free time. Durations are in minutes.

#include <string>
#include <vector>

namespace stumbrix::aft {

struct AFTSettings {
    float DefaultAFT = 30;                 // granted on the very first start
    float OfferAFT = 15;                   // granted when an offer is taken with no time running
    std::vector<float> AdditionalAFT{10};  // added by the 1st, 2nd... extension of a run
    int AFTExtendsCount = 3;               // extensions when the count is full
    float LaunchOfferTimePeriod = 10;      // between two offers in one run
    float ExtendsResetTimePeriod = 60;     // from the first extension of a cycle to the refill

    // Minutes the n-th extension (0-based) adds: the index clamped into the list, 0 for none.
    float AdditionalMinutes(int index) const;
};

// Reads a settings file; problems are logged with the file and key, and what could not be read
// keeps its default.
AFTSettings LoadAFTSettings(const std::string& path);
AFTSettings ParseAFTSettings(const std::string& text, const std::string& where);

}  // namespace stumbrix::aft
