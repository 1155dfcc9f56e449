/*
 * Decides which level comes next and keeps that choice in the preference store. The order in use
 * is rebuilt from the authored list and the stored seed whenever it is needed, so the seed, not
 * the shuffled list, is what survives a restart. levelIndex is a position in that order, while
 * levelProgression keeps counting across wraps. IncreaseLevel peeks at the next position, may
 * store a new seed on a wrap, and then saves; GetLevelAtIndex turns a position into a level.
 */
#include "library/levelmanagement/default_level_management_controller.h"

#include <fmt/format.h>

#include "library/levelmanagement/level_signals.h"
#include "library/utilities/collections.h"
#include "library/utilities/counters.h"
#include "library/utilities/seeded_random.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/di/container.h"
#include "platform/store/preference_store.h"

namespace corvane {

void DefaultLevelManagementController::Inject(platform::di::Container& container) {
    AbstractLevelManagementController::Inject(container);
    signalBus = &container.Signals();
}

std::vector<LevelWrapper> DefaultLevelManagementController::OrderForSeed(
    const std::vector<LevelWrapper>& levels, int seed) {
    if (seed < 0) return levels;
    // A fresh generator per call makes the result depend on the list and the seed alone, so
    // repeated calls agree on which level a position means.
    SeededRandom generator(seed);
    return Collections::GetRandoms(levels, generator);
}

std::vector<LevelWrapper> DefaultLevelManagementController::GetOrderedLevelsRandomizedIfNecessary()
    const {
    // The fallback -1 stands for "no seed stored yet" and selects the authored order in
    // OrderForSeed.
    return OrderForSeed(OrderedLevels(), Store().GetInt(kLevelOrderSeedKey, -1));
}

int DefaultLevelManagementController::PeakLevelIndex(int index, int progression) const {
    const std::vector<LevelWrapper> levels = GetOrderedLevelsRandomizedIfNecessary();
    const int count = static_cast<int>(levels.size());
    // With 5 levels, index 5 and progression 6, the index wraps to 0; if entries 0 and 1 are not
    // enabled for a second playthrough, the result is 2. When no entry from there to the end is
    // enabled, the index itself is returned.
    if (index >= count && count > 0) index %= count;
    if (progression < count) return index;
    for (int i = std::max(index, 0); i < count; ++i)
        if (levels[static_cast<size_t>(i)].EnabledOnSecondPlaythrough()) return i;
    return index;
}

int DefaultLevelManagementController::GetNextLevelIndex() {
    // Peeks with both counters one ahead and changes neither, so IncreaseLevel can call it again
    // after reseeding.
    return PeakLevelIndex(SaturatingAdd(levelIndex, 1), SaturatingAdd(levelProgression, 1));
}

std::optional<LevelWrapper> DefaultLevelManagementController::GetLevelAtIndex(int index) {
    std::vector<LevelWrapper> levels = GetOrderedLevelsRandomizedIfNecessary();
    const int count = static_cast<int>(levels.size());
    // Returning here leaves the stored index untouched and keeps the lookup below off an empty
    // vector.
    if (count == 0) {
        platform::Log::Error(*this, fmt::format("The ordered levels list is empty! Could not load "
                                                "level with index {}. Are the levels enabled, and "
                                                "was the ordered list generated in the editor?",
                                                index));
        return std::nullopt;
    }
    if (index >= count || index < 0) {
        platform::Log::Error(
            *this, fmt::format("Loading level with index {} is out of bounds of the ordered "
                               "levels list (count = {}).\r\nResetting LevelIndex and saving.",
                               index, count));
        // The stored index and the local one are reset together, so the level returned matches the
        // position saved.
        SetLevelIndex(0);
        index = 0;
    }
    return levels[static_cast<size_t>(index)];
}

// The enumerator starts from copies of the current counters, but its lookup holds this controller,
// so it must not outlive the controller.
LevelWrapperEnumerator DefaultLevelManagementController::GetLevelWrapperEnumeratorFromCurrent() {
    // Peeked positions are positions of the played (possibly reshuffled) order, so they index
    // that list and not the authored one.
    return LevelWrapperEnumerator(
        [this](int index, int progression) -> std::optional<LevelWrapper> {
            std::vector<LevelWrapper> levels = GetOrderedLevelsRandomizedIfNecessary();
            if (levels.empty()) return std::nullopt;
            int position = PeakLevelIndex(index, progression);
            // PeakLevelIndex can hand back a negative index unchanged; the clamp turns it into 0.
            return levels[static_cast<size_t>(std::clamp(position, 0, int(levels.size()) - 1))];
        },
        levelIndex, levelProgression);
}

void DefaultLevelManagementController::IncreaseLevel() {
    const std::vector<LevelWrapper>& authored = OrderedLevels();
    if (authored.empty()) {
        platform::Log::Info(
            *this, fmt::format("Increasing level progression from {} -> {}.", levelProgression,
                               SaturatingAdd(levelProgression, 1)));
    } else {
        // The pointer below refers into this copy, so the copy must stay alive and unmodified
        // while the pointer is used.
        std::vector<LevelWrapper> played = GetOrderedLevelsRandomizedIfNecessary();
        const LevelWrapper* current = levelIndex >= 0 && levelIndex < int(played.size())
                                          ? &played[static_cast<size_t>(levelIndex)]
                                          : nullptr;
        // The repeat flag counts for generated levels only; a scene level that carries it still
        // advances.
        if (current && current->IsGeneratedLevel() && current->RepeatInfinitely()) {
            platform::Log::Info(*this, fmt::format("Level {} is set to repeat. Increasing level "
                                                   "progression from {} -> {}.",
                                                   levelIndex, levelProgression,
                                                   SaturatingAdd(levelProgression, 1)));
        } else {
            int next = GetNextLevelIndex();
            // A smaller position means the order wrapped: from 4 in a list of 5, the next is 5 % 5
            // = 0.
            if (next < levelIndex) {
                if (levelManagementSettings && levelManagementSettings->repeatRandomized) {
                    int seed = world().random().Range(0, 100);
                    platform::Log::Info(
                        *this, "NOTE: levels are repeating. Generated seed for new random order: " +
                                   std::to_string(seed));
                    // The seed must be stored before GetNextLevelIndex runs again below, because
                    // that call rebuilds the order from the store.
                    Store().SetInt(kLevelOrderSeedKey, seed);
                    Store().Save();
                    if (signalBus) signalBus->TryFire<LevelWrapSignal>();
                }
                next = GetNextLevelIndex();
            }
            platform::Log::Info(*this, fmt::format("Increasing level from {} -> {}, level "
                                                   "progression from {} -> {}.",
                                                   levelIndex, next, levelProgression,
                                                   SaturatingAdd(levelProgression, 1)));
            SetLevelIndex(next);
        }
    }
    // Progression also grows for an empty list and a repeating level; the lower bound lifts a
    // negative value, so -3 gives max(1, -2) = 1.
    levelProgression = std::max(1, SaturatingAdd(levelProgression, 1));
    OnSave();
}

}  // namespace corvane
