#include "platform/sdk/sdk_config.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/log.h"

namespace platform {

namespace {

constexpr const char* kSender = "SdkConfig";

template <class T>
void Read(const nlohmann::json& j, const char* key, T& out, const std::string& where) {
    auto it = j.find(key);
    if (it == j.end()) return;
    try {
        if constexpr (std::is_same_v<T, bool>) {
            if (!it->is_boolean()) throw std::invalid_argument("not true or false");
        } else if constexpr (std::is_arithmetic_v<T>) {
            if (!it->is_number()) throw std::invalid_argument("not a number");
        } else {
            if (!it->is_string()) throw std::invalid_argument("not a text");
        }
        out = it->get<T>();
    } catch (const std::exception& e) {
        Log::Error(kSender, fmt::format("{}: \"{}\" is {}; keeping {}", where, key, e.what(),
                                        nlohmann::json(out).dump()));
    }
}

float Clamp01(float v) {
    return v < 0 ? 0 : v > 1 ? 1 : v;
}

}  // namespace

const char* RewardedOutcomeName(RewardedOutcome outcome) {
    switch (outcome) {
        case RewardedOutcome::Watched:
            return "watched";
        case RewardedOutcome::Cancelled:
            return "cancelled";
        case RewardedOutcome::Failed:
            return "failed";
    }
    return "watched";
}

SdkConfig ParseSdkConfig(const std::string& text, const std::string& where) {
    SdkConfig c;
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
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
    c.interstitialFill = Clamp01(c.interstitialFill);
    // Negative durations would make ads that never end or arrive before they are asked for.
    for (float* seconds :
         {&c.interstitialLoad, &c.interstitialSeconds, &c.rewardedLoad, &c.rewardedSeconds})
        if (*seconds < 0) *seconds = 0;
    if (c.bannerHeight < 0) c.bannerHeight = 0;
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
