/*
 * Turns level starts, level ends and design events into calls on the publisher SDK, which is
 * looked up from the world on each call.
 */
#include "library/levelmanagement/abstract_progression_handler.h"

#include <fmt/format.h>

#include <regex>

#include "library/levelmanagement/abstract_level.h"
#include "platform/sdk/publisher_sdk.h"

namespace corvane {

// "Level 3 - Big Jump!" becomes "Level_3_Big_Jump_": a run gives one underscore, also at either
// end. Different names can therefore end up the same.
std::string AbstractProgressionHandler::GetSafeLevelName(const std::string& name) {
    static const std::regex unsafe("[^A-Za-z0-9]+");
    return std::regex_replace(name, unsafe, "_");
}

void PellowMixelProgressionHandler::OnLevelProgression(const AbstractLevel& level,
                                                       ProgressionStatus status) {
    auto& sdk = platform::PublisherSdk::Of(world());
    std::string safe = GetSafeLevelName(level.LevelNameAndProgressionFormatted());
    // Complete and Fail share the finished event and differ only in its success flag.
    if (status == ProgressionStatus::Start)
        sdk.TrackGameStarted(safe);
    else
        sdk.TrackGameFinished(safe, status == ProgressionStatus::Complete, 0);
}

void PellowMixelProgressionHandler::OnDesignEvent(const std::string& eventName) {
    platform::PublisherSdk::Of(world()).TrackCustomEvent(eventName);
}

void PellowMixelProgressionHandler::OnDesignEvent(const std::string& eventName, float value) {
    // The value travels as text, so 1.5 is sent as "1.5".
    platform::PublisherSdk::Of(world()).TrackCustomEvent(eventName,
                                                         {{"value", fmt::format("{}", value)}});
}

}  // namespace corvane
