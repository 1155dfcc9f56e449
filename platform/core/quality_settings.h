#pragma once
// The engine's graphics quality levels: named levels and the current one. One per world:
// world.GetSystem<QualitySettings>(). The renderer reads the current level's values.

#include <string>
#include <vector>

#include "platform/core/world.h"

namespace platform {

class QualitySettings final : public System {
public:
    std::vector<std::string> names{"Very Low", "Low", "Medium", "High", "Very High", "Ultra"};

    int Level() const { return level_; }
    // Out-of-range levels are clamped to the list. applyExpensiveChanges is for backends that
    // can defer costly switches (anti-aliasing, shadow maps); it is recorded for them.
    void SetQualityLevel(int level, bool applyExpensiveChanges = false) {
        if (names.empty()) return;
        if (level < 0) level = 0;
        if (level >= static_cast<int>(names.size())) level = static_cast<int>(names.size()) - 1;
        level_ = level;
        expensiveApplied_ = applyExpensiveChanges;
        ++changes_;
    }
    // The name of a level, or "" outside the list.
    std::string NameOf(int level) const {
        return level >= 0 && level < static_cast<int>(names.size())
                   ? names[static_cast<size_t>(level)]
                   : "";
    }
    bool ExpensiveChangesApplied() const { return expensiveApplied_; }
    int Changes() const { return changes_; }

private:
    int level_ = 3;
    bool expensiveApplied_ = false;
    int changes_ = 0;
};

}  // namespace platform
