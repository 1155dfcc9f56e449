#pragma once
// The publisher SDK as the game sees it, in its simulated form: no network, no ads yet. The
// cohort comes from a setting: SetPlayerCohort, else the STX_COHORT environment variable, else
// none (the empty cohort, the control group). Analytics calls are logged and kept in memory so
// tests and tools can read them back.

#include <map>
#include <string>
#include <vector>

namespace platform {

class PublisherSdk {
public:
    static PublisherSdk& Instance();

    // The player's A/B cohort name; empty when none was assigned.
    std::string GetPlayerCohort() const;
    void SetPlayerCohort(std::string cohort);
    // Back to the environment's cohort (or none).
    void ResetPlayerCohort();

    struct AnalyticsEvent {
        std::string name;  // "game_started", "game_finished" or a custom event's name
        std::map<std::string, std::string> properties;
    };
    void TrackGameStarted(const std::string& levelName);
    void TrackGameFinished(const std::string& levelName, bool completed, int score);
    void TrackCustomEvent(const std::string& eventName,
                          const std::map<std::string, std::string>& properties = {});
    const std::vector<AnalyticsEvent>& TrackedEvents() const { return events_; }
    void ClearTrackedEvents() { events_.clear(); }

private:
    PublisherSdk() = default;
    void Track(AnalyticsEvent event);

    bool cohortSet_ = false;
    std::string cohort_;
    std::vector<AnalyticsEvent> events_;
};

}  // namespace platform
