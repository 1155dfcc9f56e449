/*
 * Reads the ad-free-time tuning from JSON into an AFTSettings that starts with its built-in
 * values. Loading hands the text to the parser, which replaces one field per valid key, so a
 * single bad entry does not cost the others. Callers get a usable result even when the file cannot
 * be read.
 */
#include "game/monetisation/aft/aft_settings.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

#include "platform/core/checked_number.h"
#include "platform/core/content_file.h"
#include "platform/core/log.h"

namespace stumbrix::aft {

namespace {
constexpr const char* kSender = "AFTSettings";

// Accepts 0 up to a year of minutes and writes out only on success, which lets callers pass the
// live field. The finite test is needed because NaN would pass both comparisons.
bool ReadMinutes(const nlohmann::json& value, float& out) {
    if (!value.is_number()) return false;
    double v = value.get<double>();
    if (!std::isfinite(v) || v < 0 || v > 60 * 24 * 365) return false;
    out = static_cast<float>(v);
    return true;
}
}  // namespace

float AFTSettings::AdditionalMinutes(int index) const {
    // Must come first, as the clamp below needs at least one entry. With {10, 5}, index 0 gives
    // 10, while 1 and anything above give 5.
    if (AdditionalAFT.empty()) return 0;
    index = std::clamp(index, 0, static_cast<int>(AdditionalAFT.size()) - 1);
    return AdditionalAFT[static_cast<size_t>(index)];
}

AFTSettings ParseAFTSettings(const std::string& text, const std::string& where) {
    AFTSettings s;
    std::string error;
    nlohmann::json j = platform::ParseJsonOrError(text, where, error).value_or(nullptr);
    // A parse failure becomes null and lands here too; an empty error means the text was valid
    // JSON of another type.
    if (!j.is_object()) {
        platform::Log::Error(kSender, (error.empty() ? where + ": not a JSON object" : error) +
                                          "; using the built-in values");
        return s;
    }
    auto bad = [&](const std::string& key, const char* want) {
        platform::Log::Error(
            kSender, where + ": \"" + key + "\" must be " + want + "; keeping the built-in value");
    };
    for (auto& [key, value] : j.items()) {
        if (key == "DefaultAFT" || key == "OfferAFT" || key == "LaunchOfferTimePeriod" ||
            key == "ExtendsResetTimePeriod") {
            float* field = key == "DefaultAFT"              ? &s.DefaultAFT
                           : key == "OfferAFT"              ? &s.OfferAFT
                           : key == "LaunchOfferTimePeriod" ? &s.LaunchOfferTimePeriod
                                                            : &s.ExtendsResetTimePeriod;
            if (!ReadMinutes(value, *field)) bad(key, "a number of minutes, 0 or more");
        } else if (key == "AdditionalAFT") {
            // Collected apart and taken over whole, so one bad entry keeps the entire built-in
            // list. An empty list is accepted and makes extensions add 0 minutes.
            std::vector<float> list;
            bool ok = value.is_array();
            for (size_t i = 0; ok && i < value.size(); ++i) {
                float m = 0;
                ok = ReadMinutes(value[i], m);
                list.push_back(m);
            }
            if (ok)
                s.AdditionalAFT = std::move(list);
            else
                bad(key, "a list of minutes, each 0 or more");
        } else if (key == "AFTExtendsCount") {
            // The type test guards the conversions after it, and the range is checked as long long
            // before narrowing to int. A value written 3.0 is refused.
            if (value.is_number_integer() && value.get<long long>() >= 0 &&
                value.get<long long>() <= 1000)
                s.AFTExtendsCount = value.get<int>();
            else
                bad(key, "a whole number from 0 to 1000");
        } else {
            // Logged so that a misspelt key is noticed; the remaining keys are still read.
            platform::Log::Error(kSender, where + ": unknown key \"" + key + "\"");
        }
    }
    return s;
}

AFTSettings LoadAFTSettings(const std::string& path) {
    std::string error;
    auto text = platform::ReadBoundedFile(path, platform::content_limits::kJsonFileBytes, error);
    if (!text) {
        platform::Log::Error(kSender, error + "; using the built-in values");
        return {};
    }
    return ParseAFTSettings(*text, path);
}

}  // namespace stumbrix::aft
