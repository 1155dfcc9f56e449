#pragma once
// One try of one level, played by the game itself in this process: a fresh store, the main
// screen of a player who arrives at the level, Play, and then a strategy of the autoplayer, or
// a recorded solution replayed as it was recorded. What the try did comes back as a record.

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace level_report {

struct RunPlan {
    int level = 1;         // 1-based place in the level order
    std::string strategy;  // an --autoplay strategy; empty with a replay
    // A recording replayed as recorded, from a first launch (the way it was made); the run
    // also reads which of its touches walked, as times after control arrived.
    std::string replay;
    // The level's props taken out (the names of the objects under the level's root).
    std::vector<std::string> removeProps;
    std::string contentRoot;
    double maxPlaySeconds = 45;  // a try still going after this long ends as a timeout
};

struct RunResult {
    bool finished = false, won = false;
    double seconds = 0;  // from control to the finish, or until the timeout
    int coins = 0, steps = 0;
    std::map<std::string, int> contacts;  // prop (object under the level's root) -> contacts
    std::vector<std::pair<double, double>> presses;  // replay only: the walking touches
    std::string error;
};

RunResult RunLevel(const RunPlan& plan);

// The props of a level scene: the objects under its root that come from a prop template, carry
// a component beyond the plain ones (meshes, colliders, bodies, footprints, water) or group
// such objects; the group named Scenery holds dressing and is left out.
std::vector<std::string> LevelProps(const std::string& sceneFile);

// A result as one JSON line and back, for the worker processes.
std::string ToJson(const RunResult& r);
RunResult FromJson(const std::string& line);

}  // namespace level_report
