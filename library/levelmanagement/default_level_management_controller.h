#pragma once
// The game's level order: the authored list, replayed after it has been played through with the
// levels enabled for a second playthrough, optionally in a new order drawn from a stored seed.
//
// The reshuffled order is a pure function of "Level Order Seed": a corvane::SeededRandom made
// from the seed draws one non-negative integer per entry, in list order, and the entries are
// sorted by their draws, stable for equal draws. SeededRandom is our own generator with a fixed
// algorithm, so the same seed gives the same order on every machine and after every restart.

#include <vector>

#include "library/levelmanagement/abstract_level_management_controller.h"

namespace platform::di {
class SignalHub;
}

namespace corvane {

class DefaultLevelManagementController : public AbstractLevelManagementController {
public:
    std::optional<LevelWrapper> GetLevelAtIndex(int index) override;
    LevelWrapperEnumerator GetLevelWrapperEnumeratorFromCurrent() override;
    void IncreaseLevel() override;
    virtual int GetNextLevelIndex();
    int NextLevelIndex() { return GetNextLevelIndex(); }

    // The authored list, or its reshuffle by the stored seed when there is one.
    std::vector<LevelWrapper> GetOrderedLevelsRandomizedIfNecessary() const;
    // The position played at `index` for the given progression: wraps an index past the list;
    // from the second playthrough on, searches forward for a level enabled for it.
    int PeakLevelIndex(int index, int progression) const;
    // The order for a seed (negative: the authored order).
    static std::vector<LevelWrapper> OrderForSeed(const std::vector<LevelWrapper>& levels,
                                                  int seed);

    void Inject(platform::di::Container& container) override;

protected:
    platform::di::SignalHub* signalBus = nullptr;
};

}  // namespace corvane
