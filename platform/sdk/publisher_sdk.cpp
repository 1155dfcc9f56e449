#include "platform/sdk/publisher_sdk.h"

#include <cstdlib>

#include "platform/core/log.h"

namespace platform {

PublisherSdk& PublisherSdk::Instance() {
    static PublisherSdk sdk;
    return sdk;
}

std::string PublisherSdk::GetPlayerCohort() const {
    if (cohortSet_) return cohort_;
    const char* env = std::getenv("STX_COHORT");
    return env ? env : "";
}

void PublisherSdk::SetPlayerCohort(std::string cohort) {
    cohort_ = std::move(cohort);
    cohortSet_ = true;
}

void PublisherSdk::ResetPlayerCohort() {
    cohort_.clear();
    cohortSet_ = false;
}

void PublisherSdk::Track(AnalyticsEvent event) {
    std::string line = "Track " + event.name;
    for (const auto& [key, value] : event.properties) line += " " + key + "=" + value;
    Log::Info(*this, line);
    events_.push_back(std::move(event));
}

void PublisherSdk::TrackGameStarted(const std::string& levelName) {
    Track({"game_started", {{"level", levelName}}});
}

void PublisherSdk::TrackGameFinished(const std::string& levelName, bool completed, int score) {
    Track({"game_finished",
           {{"level", levelName},
            {"completed", completed ? "true" : "false"},
            {"score", std::to_string(score)}}});
}

void PublisherSdk::TrackCustomEvent(const std::string& eventName,
                                    const std::map<std::string, std::string>& properties) {
    Track({eventName, properties});
}

}  // namespace platform
