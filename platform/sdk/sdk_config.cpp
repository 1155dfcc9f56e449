/*
 * Turns JSON text into an SdkConfig that is complete whatever the text holds. LoadSdkConfig reads
 * a file into a string and passes it on with the path as the name for log lines. ParseSdkConfig
 * starts from the struct's defaults, warns of unknown keys, lets Read overwrite one field at a
 * time, and lets Limit clamp the numbers last, since it works on what Read has stored.
 */
#include "platform/sdk/sdk_config.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <utility>

#include "platform/core/checked_number.h"
#include "platform/core/log.h"

namespace platform {

namespace {

// Sender shown on the log lines written here.
constexpr const char* kSender = "SdkConfig";
// Ten minutes: far beyond any real ad, short enough that a test run is never held for good.
constexpr float kLongestAdSeconds = 600;
// The banner is measured on a 1080 x 1920 screen.
constexpr float kScreenHeight = 1920;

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

// Values outside what the simulation can act on are brought inside it, and said so.
void Limit(float& value, float low, float high, const char* key, const std::string& where) {
    // Both ends belong to the range. With 0..600, a value of -2 becomes 0 and 900 becomes 600.
    if (value >= low && value <= high) return;
    const float limited = value < low ? low : high;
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
    nlohmann::json j;
    try {
        j = ParseJsonChecked(text, where);
    } catch (const nlohmann::json::parse_error& e) {
        // parse_error derives from exception, so its handler has to come first; it is the one that
        // knows the byte.
        Log::Error(kSender, fmt::format("{}: malformed JSON at byte {}: {}; using the defaults",
                                        where, e.byte, e.what()));
        return c;
    } catch (const nlohmann::json::exception& e) {
        // A number past what a double holds (2e576) ends the parse without a place.
        Log::Error(kSender,
                   fmt::format("{}: unreadable JSON: {}; using the defaults", where, e.what()));
        return c;
    }
    // A text such as [1, 2] is valid JSON as well, and its elements would be reported below as
    // unknown keys "0" and "1".
    if (!j.is_object()) {
        Log::Error(kSender, where + ": not a JSON object; using the defaults");
        return c;
    }
    // Each key read below needs its entry here; one left out would still be read, yet be logged as
    // ignored.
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
    // Starting from the name of the default means that an absent key, or one that is not a text,
    // ends in a matching branch and changes nothing. Only a text with another spelling reaches the
    // error.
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
    // A share of 1.5 becomes 1, so that each request is filled.
    Limit(c.interstitialFill, 0, 1, "interstitialFill", where);
    // Negative durations would make ads arrive before they are asked for; endless ones would
    // hold the player in an ad that never lets go.
    const std::pair<const char*, float*> durations[] = {
        {"interstitialLoad", &c.interstitialLoad},
        {"interstitialSeconds", &c.interstitialSeconds},
        {"rewardedLoad", &c.rewardedLoad},
        {"rewardedSeconds", &c.rewardedSeconds}};
    for (auto [key, seconds] : durations) Limit(*seconds, 0, kLongestAdSeconds, key, where);
    Limit(c.bannerHeight, 0, kScreenHeight, "bannerHeight", where);
    return c;
}

SdkConfig LoadSdkConfig(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        Log::Error(kSender, path + ": cannot be read; using the defaults");
        return {};
    }
    std::stringstream text;
    text << in.rdbuf();
    return ParseSdkConfig(text.str(), path);
}

}  // namespace platform
