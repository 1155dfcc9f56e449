#include "game/world/world_controller.h"

#include <algorithm>
#include <cstdint>

#include "game/flow/ab_test_controller.h"
#include "game/flow/settings.h"
#include "library/levelmanagement/level_management_settings.h"
#include "library/persistence/data_model.h"
#include "library/utilities/collections.h"
#include "library/utilities/counters.h"
#include "platform/core/log.h"
#include "platform/di/container.h"

namespace stumbrix {

namespace {

// A function-local static, so the returned reference stays valid after the call and the record is
// built once, on first use.
const WorldStylingModel& PlainWorld() {
    static const WorldStylingModel plain = [] {
        WorldStylingModel w;
        w.title = "World";
        return w;
    }();
    return plain;
}

}  // namespace

void WorldController::Inject(platform::di::Container& container) {
    settings_ = &container.Resolve<Settings>();
    dataModel_ = &container.Resolve<corvane::DataModel>();
    abTestController_ = container.TryResolve<AbTestController>();
    auto* levels = container.TryResolve<corvane::LevelManagementSettings>();
    // Zero, used when the level settings are absent, turns off the cutting of world sizes in
    // LevelsInWorld.
    authoredLevelCount_ = levels ? static_cast<int>(levels->GetOrderedLevels().size()) : 0;
    worlds_.clear();
    for (const std::string& name : settings_->worlds) worlds_.push_back(LoadWorldStyle(name));
    if (worlds_.empty()) platform::Log::Error(*this, "Settings name no worlds; one plain world.");
}

// Keeps pointers to settings and dataModel, so both must outlive the controller. abTestController_
// is not set here; while it is null, ShowWorldProgression counts the player as in the cohort.
void WorldController::Configure(const Settings& settings, corvane::DataModel& dataModel,
                                std::vector<WorldStylingModel> worlds, int authoredLevelCount) {
    settings_ = &settings;
    dataModel_ = &dataModel;
    worlds_ = std::move(worlds);
    authoredLevelCount_ = authoredLevelCount;
}

int WorldController::WorldIndex() const {
    return dataModel_ ? dataModel_->WorldIndex() : 0;
}

int WorldController::LevelsCompletedSinceNewWorld() const {
    return dataModel_ ? dataModel_->LevelsCompletedSinceNewWorld() : 0;
}

const WorldStylingModel& WorldController::CurrentWorldStyle() const {
    if (worlds_.empty()) return PlainWorld();
    return corvane::Collections::GetLooped(worlds_, WorldIndex());
}

int WorldController::NextWorldIndex() const {
    int count = static_cast<int>(worlds_.size());
    if (count == 0) return 0;
    // Past the end, only worlds offered again count; the list must keep one such world.
    bool anyAgain = std::any_of(worlds_.begin(), worlds_.end(),
                                [](const auto& w) { return w.includeOnSecondPlaythrough; });
    // A stored index past the end (even the largest int) is as good as its position in the
    // looped list: counting on from there could neither overflow nor take more than one lap.
    int index = WorldIndex();
    if (index >= count) index = count + index % count;
    do {
        ++index;
    } while (anyAgain && index >= count &&
             !corvane::Collections::GetLooped(worlds_, index).includeOnSecondPlaythrough);
    // The first occurrence of that world in the list.
    return static_cast<int>(&corvane::Collections::GetLooped(worlds_, index) - worlds_.data());
}

const WorldStylingModel& WorldController::NextWorldStyle() const {
    if (worlds_.empty()) return PlainWorld();
    return worlds_[static_cast<size_t>(NextWorldIndex())];
}

int WorldController::LevelsInWorld(int index) const {
    const std::vector<int>& sizes = settings_ ? settings_->levelsPerWorld : std::vector<int>{};
    auto sizeOf = [&sizes](int i) {
        return sizes.empty() ? 1 : std::max(1, corvane::Collections::GetClamped(sizes, i));
    };
    int size = sizeOf(index);
    if (authoredLevelCount_ <= 0 || !settings_) return size;
    // Levels before progress counts belong to no world.
    int64_t start = std::max(0, settings_->showWorldProgressFromLevel - 1);
    // Worlds wholly past the authored levels change nothing: the walk stops there, so a stored
    // index of millions is neither a long loop nor an overflowing sum.
    for (int i = 0; i < index && start < authoredLevelCount_; ++i) start += sizeOf(i);
    const int existing =
        static_cast<int>(std::clamp<int64_t>(authoredLevelCount_ - start, 0, size));
    return existing > 0 ? existing : size;
}

int WorldController::LevelsInCurrentWorld() const {
    return LevelsInWorld(WorldIndex());
}

bool WorldController::IsLastLevelOfWorld() const {
    // Asks about the level in play, before it is counted: with size 5 and 4 wins stored, 4 + 1
    // reaches 5 and the answer is true. After TryIncreaseProgress the answer concerns the
    // following level.
    return corvane::SaturatingAdd(LevelsCompletedSinceNewWorld(), 1) >= LevelsInCurrentWorld();
}

bool WorldController::HasNewWorlds() const {
    return WorldIndex() < static_cast<int>(worlds_.size()) - 1;
}

bool WorldController::ShowWorldProgression() const {
    bool cohort = !abTestController_ || abTestController_->ShowWorldProgression();
    // Leaves out both the first and the last world: with three worlds, index 1 alone can pass.
    return WorldIndex() > 0 && HasNewWorlds() && cohort;
}

void WorldController::TryIncreaseProgress() {
    // The last world completes like any other, onto the first world offered again: the win
    // screen celebrates it and names that world, so the next level is dressed as it says.
    if (!dataModel_) return;
    int completed = corvane::SaturatingAdd(LevelsCompletedSinceNewWorld(), 1);
    dataModel_->SetLevelsCompletedSinceNewWorld(completed);
    if (completed < LevelsInCurrentWorld()) return;
    int next = NextWorldIndex();
    dataModel_->SetLevelsCompletedSinceNewWorld(0);
    dataModel_->SetWorldIndex(next);
}

}  // namespace stumbrix
