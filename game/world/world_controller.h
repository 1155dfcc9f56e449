#pragma once
// Where the player stands among the worlds: the stored world index and the levels won in it,
// the current and next world's records, and when a world is complete.
//
// A world's size comes from Settings.levelsPerWorld, but a world is judged on the levels that
// exist: when the authored list runs out inside a world, the world ends with its last authored
// level. A world lying wholly past the list (reached through replays) keeps its full size.

#include <string>
#include <vector>

#include "game/world/world_styling_model.h"
#include "platform/core/object.h"

namespace corvane {
class DataModel;
}

namespace stumbrix {

struct Settings;
class AbTestController;

class IWorldController {
public:
    virtual ~IWorldController() = default;
    virtual const WorldStylingModel& CurrentWorldStyle() const = 0;
    virtual const WorldStylingModel& NextWorldStyle() const = 0;
    virtual int LevelsCompletedSinceNewWorld() const = 0;
    virtual int LevelsInCurrentWorld() const = 0;
    virtual int WorldIndex() const = 0;
    virtual bool IsLastLevelOfWorld() const = 0;
    virtual bool ShowWorldProgression() const = 0;
    virtual void TryIncreaseProgress() = 0;
};

class WorldController : public platform::Component, public IWorldController {
public:
    void Inject(platform::di::Container& container) override;

    const WorldStylingModel& CurrentWorldStyle() const override;
    const WorldStylingModel& NextWorldStyle() const override;
    int LevelsCompletedSinceNewWorld() const override;
    int LevelsInCurrentWorld() const override;
    int WorldIndex() const override;
    bool IsLastLevelOfWorld() const override;
    bool ShowWorldProgression() const override;
    void TryIncreaseProgress() override;
    bool ShowWorldInMainMenu() const { return WorldIndex() > 0; }
    bool HasNewWorlds() const;

    const std::vector<WorldStylingModel>& Worlds() const { return worlds_; }
    // The authored size of world `index` cut to the levels that exist for it.
    int LevelsInWorld(int index) const;

    // For tests and tools that build a controller without a container.
    void Configure(const Settings& settings, corvane::DataModel& dataModel,
                   std::vector<WorldStylingModel> worlds, int authoredLevelCount);

private:
    int NextWorldIndex() const;

    const Settings* settings_ = nullptr;
    corvane::DataModel* dataModel_ = nullptr;
    AbTestController* abTestController_ = nullptr;
    std::vector<WorldStylingModel> worlds_;
    int authoredLevelCount_ = 0;  // 0: unknown, every world keeps its size
};

}  // namespace stumbrix
