/*
 * Converts body-part groups to names and back through one table indexed by the enum's value, so
 * the table's order must follow MuscleGroup.
 */
#pragma once
// Body-part groups by name, for content readers; the groups are the ragdoll's MuscleGroup.

#include <optional>
#include <string_view>

#include "platform/ragdoll/muscle.h"

namespace platform {

using BodyPartGroup = MuscleGroup;

inline std::string_view BodyPartGroupName(BodyPartGroup group) {
    constexpr std::string_view names[] = {"Hips", "Spine", "Head", "Arm", "Hand",
                                          "Leg",  "Foot",  "Tail", "Prop"};
    int i = static_cast<int>(group);
    return (i >= 0 && i < 9) ? names[i] : std::string_view("Unknown");
}

inline std::optional<BodyPartGroup> BodyPartGroupFromName(std::string_view name) {
    for (int i = 0; i < 9; ++i)
        if (BodyPartGroupName(static_cast<BodyPartGroup>(i)) == name)
            return static_cast<BodyPartGroup>(i);
    // The match is exact and case-sensitive, so "hips" ends here, and so does "Unknown", which is
    // not in the table.
    return std::nullopt;
}

}  // namespace platform
