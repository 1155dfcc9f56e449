#pragma once
// The grouping of a ragdoll's muscles by body part; game code compares bones by it.

#include <optional>
#include <string_view>

namespace platform {

enum class BodyPartGroup { Hips = 0, Spine, Head, Arm, Hand, Leg, Foot, Tail, Prop };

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
    return std::nullopt;
}

}  // namespace platform
