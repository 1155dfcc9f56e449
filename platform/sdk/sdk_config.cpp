#include "platform/sdk/sdk_config.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <tuple>
#include <utility>

#include "platform/core/checked_number.h"
#include "platform/core/content_file.h"
#include "platform/core/log.h"

namespace platform {

namespace {

constexpr const char* kSender = "SdkConfig";
// Ten minutes: far beyond any real ad, short enough that a test run is never held for good.
constexpr float kLongestAdSeconds = 600;
// The banner is measured on a 1080 x 1920 screen. A large banner is 100 dp, 300 of these units
// at this size; a taller strip would cover the buttons a player needs (the Next and skip
// buttons sit in the lowest fifth).
constexpr float kTallestBanner = 300;

// The value already in out is the fallback: it is assigned only after the checks have passed, so a
// failed read leaves it as it was. The throws go no further than the catch below, which logs their
// text as the reason.
template <class T>
void Read(const nlohmann::json& j, const char* key, T& out, const std::string& where) {
    auto it = j.find(key);
    // Null: absent, or a number no reader can hold, already reported by the parser.
    if (it == j.end() || it->is_null()) return;
    try {
        // bool and unsigned count as arithmetic types too, so their branches have to stand before
        // the general one.
        if constexpr (std::is_same_v<T, bool>) {
            if (!it->is_boolean()) throw std::invalid_argument("not true or false");
            out = it->get<bool>();
        } else if constexpr (std::is_same_v<T, unsigned>) {
            // Converting a double outside the range (1e20, -1) would be undefined.
            const double v = it->is_number() ? it->get<double>() : -1;
            // The limit is exact as a double: 4294967295 passes and 4294967296 does not. The
            // comparison with floor turns away fractions such as 1.5.
            if (!it->is_number() || v < 0 || v > std::numeric_limits<unsigned>::max() ||
                v != std::floor(v))
                throw std::invalid_argument("not a whole number from 0 to 4294967295");
            out = static_cast<unsigned>(v);
        } else if constexpr (std::is_arithmetic_v<T>) {
            // Without this check the library would turn true into 1 for a float.
            if (!it->is_number()) throw std::invalid_argument("not a number");
            out = it->get<T>();
        } else {
            if (!it->is_string()) throw std::invalid_argument("not a text");
            out = it->get<T>();
        }
    } catch (const std::exception& e) {
        // Going through json prints a text in quotes and numbers and booleans plainly, so one
        // message serves each type.
        Log::Error(kSender, fmt::format("{}: \"{}\" is {}; keeping {}", where, key, e.what(),
                                        nlohmann::json(out).dump()));
    }
}

// Values outside what the simulation can act on are brought inside it, and said so; a value
// that is no number at all goes back to the default.
void Limit(float& value, float low, float high, float fallback, const char* key,
           const std::string& where) {
    if (value >= low && value <= high) return;
    const float limited = std::isnan(value) ? fallback : value < low ? low : high;
    Log::Warning(kSender, fmt::format("{}: \"{}\" is {}, outside {}..{}; using {}", where, key,
                                      value, low, high, limited));
    value = limited;
}

}  // namespace

// ParseSdkConfig compares against these same texts, so a changed name has to change there as well.
const char* RewardedOutcomeName(RewardedOutcome outcome) {
    switch (outcome) {
        case RewardedOutcome::Watched:
            return "watched";
        case RewardedOutcome::Cancelled:
            return "cancelled";
        case RewardedOutcome::Failed:
            return "failed";
    }
    // Reached only by a value that is none of the enumerators.
    return "watched";
}

SdkConfig ParseSdkConfig(const std::string& text, const std::string& where) {
    SdkConfig c;
    std::string error;
    auto parsed = ParseJsonOrError(text, where, error);
    if (!parsed) {
        Log::Error(kSender, error + "; using the defaults");
        return c;
    }
    const nlohmann::json& j = *parsed;
    if (!j.is_object()) {
        Log::Error(kSender, where + ": not a JSON object; using the defaults");
        return c;
    }
    static const char* known[] = {
        "initDelay",           "cohort",       "interstitialFill", "interstitialLoad",
        "interstitialSeconds", "rewardedLoad", "rewardedSeconds",  "rewardedOutcome",
        "bannerHeight",        "consentGiven", "ratingPrompt",     "seed"};
    for (auto& [key, value] : j.items()) {
        bool ok = false;
        for (const char* k : known) ok = ok || key == k;
        if (!ok) Log::Warning(kSender, where + ": unknown key \"" + key + "\" ignored");
    }
    Read(j, "initDelay", c.initDelay, where);
    Read(j, "cohort", c.cohort, where);
    Read(j, "interstitialFill", c.interstitialFill, where);
    Read(j, "interstitialLoad", c.interstitialLoad, where);
    Read(j, "interstitialSeconds", c.interstitialSeconds, where);
    Read(j, "rewardedLoad", c.rewardedLoad, where);
    Read(j, "rewardedSeconds", c.rewardedSeconds, where);
    Read(j, "bannerHeight", c.bannerHeight, where);
    Read(j, "consentGiven", c.consentGiven, where);
    Read(j, "ratingPrompt", c.ratingPrompt, where);
    Read(j, "seed", c.seed, where);
    std::string outcome = RewardedOutcomeName(c.rewardedOutcome);
    Read(j, "rewardedOutcome", outcome, where);
    if (outcome == "watched")
        c.rewardedOutcome = RewardedOutcome::Watched;
    else if (outcome == "cancelled")
        c.rewardedOutcome = RewardedOutcome::Cancelled;
    else if (outcome == "failed")
        c.rewardedOutcome = RewardedOutcome::Failed;
    else
        Log::Error(kSender, where +
                                ": \"rewardedOutcome\" must be \"watched\", \"cancelled\" or "
                                "\"failed\", not \"" +
                                outcome + "\"; keeping \"watched\"");
    const SdkConfig defaults;
    Limit(c.interstitialFill, 0, 1, defaults.interstitialFill, "interstitialFill", where);
    // Negative durations would make ads arrive before they are asked for; endless ones would
    // hold the player in an ad that never lets go.
    const std::tuple<const char*, float*, float> durations[] = {
        {"interstitialLoad", &c.interstitialLoad, defaults.interstitialLoad},
        {"interstitialSeconds", &c.interstitialSeconds, defaults.interstitialSeconds},
        {"rewardedLoad", &c.rewardedLoad, defaults.rewardedLoad},
        {"rewardedSeconds", &c.rewardedSeconds, defaults.rewardedSeconds}};
    for (auto [key, seconds, fallback] : durations)
        Limit(*seconds, 0, kLongestAdSeconds, fallback, key, where);
    Limit(c.bannerHeight, 0, kTallestBanner, defaults.bannerHeight, "bannerHeight", where);
    return c;
}

SdkConfig LoadSdkConfig(const std::string& path) {
    std::string error;
    auto text = ReadBoundedFile(path, content_limits::kJsonFileBytes, error);
    if (!text) {
        Log::Error(kSender, error + "; using the defaults");
        return {};
    }
    return ParseSdkConfig(*text, path);
}

}  // namespace platform
