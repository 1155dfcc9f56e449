#pragma once
// Forwards level progression and design events to analytics. Nothing in the game triggers these
// today (the controller's hook is empty); GetSafeLevelName serves the objective text.

#include <string>

#include "platform/core/object.h"

namespace corvane {

class AbstractLevelManagementController;
class AbstractLevel;

enum class ProgressionStatus { Start, Complete, Fail };

class AbstractProgressionHandler : public platform::Component {
public:
    AbstractLevelManagementController* LevelManagementController() const {
        return levelManagementController;
    }
    void SetLevelManagementController(AbstractLevelManagementController* controller) {
        levelManagementController = controller;
    }

    virtual void OnLevelProgression(const AbstractLevel& level, ProgressionStatus status) {}
    virtual void OnDesignEvent(const std::string& eventName) {}
    virtual void OnDesignEvent(const std::string& eventName, float value) {}

    // Every run of characters outside A-Z, a-z and 0-9 becomes one "_".
    static std::string GetSafeLevelName(const std::string& name);

protected:
    AbstractLevelManagementController* levelManagementController = nullptr;
};

// Sends progression to the publisher SDK: start as a game-started event, complete and fail as a
// game-finished event, both under the safe form of the level's formatted name.
class PellowMixelProgressionHandler : public AbstractProgressionHandler {
public:
    void OnLevelProgression(const AbstractLevel& level, ProgressionStatus status) override;
    void OnDesignEvent(const std::string& eventName) override;
    void OnDesignEvent(const std::string& eventName, float value) override;
};

// Does nothing, for builds without analytics.
class TinyMixelProgressionHandler : public AbstractProgressionHandler {};

}  // namespace corvane
