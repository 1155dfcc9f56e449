#pragma once
// Dresses a level in its world's look when the level loads: sky, fog and sun; the walkway,
// water, islands and plants in the world's colours; and decoration planted beside the walkway,
// the same for a level every time it is played.
//
// Which surface takes which colour is its role: a WorldSurface component names it, else the
// object's name does ("Walkway 2" is ground, "Edge 2" its side, "Water", "Island 3", "Leaves 1",
// ...; the table is in world_styling_controller.cpp and docs/worlds.md).

#include <optional>
#include <string>
#include <vector>

#include "game/world/world_styling_model.h"
#include "library/utilities/seeded_random.h"
#include "platform/core/object.h"

namespace platform {
class MeshRenderer;
class Material;
}  // namespace platform

namespace stumbrix {

class IWorldController;
struct Settings;

// Scene field: {"type": "WorldSurface", "role": "island"}. An empty role keeps the authored look.
class WorldSurface : public platform::Component {
public:
    std::string role;
};

class WorldStylingController : public platform::Component {
public:
    // Roles of walkable surfaces: decoration keeps clear of them.
    static bool IsWalkRole(std::string_view role);
    // The role a surface of this object plays, from its WorldSurface or its name; empty: none.
    static std::string RoleOf(const platform::GameObject& object);

    void Inject(platform::di::Container& container) override;
    void Start() override;
    void OnDestroy() override;

    void Apply(const WorldStylingModel& style, bool randomized);

    const std::vector<platform::MeshRenderer*>& Grounds() const { return grounds_; }
    const std::vector<platform::Bounds>& GroundBounds() const { return groundBounds_; }
    // Decoration planted by the last Apply (children of this object).
    std::vector<platform::GameObject*> Decoration() const;

private:
    struct Surface {
        platform::MeshRenderer* renderer;
        std::string role;
    };
    void Collect();
    void Paint(const WorldStylingModel& style);
    void PlantProps(const WorldStylingModel& style);

    IWorldController* worldController_ = nullptr;
    const Settings* settings_ = nullptr;
    int levelProgression_ = 1;
    platform::di::Container* container_ = nullptr;
    std::vector<platform::MeshRenderer*> grounds_;
    std::shared_ptr<platform::Material> groundMaterial_;
    std::vector<platform::Bounds> groundBounds_;  // where decoration may stand
    std::vector<platform::Bounds> walkBounds_;    // what it keeps clear of
    std::vector<platform::Bounds> islandBounds_;
    std::vector<Surface> surfaces_;
    std::optional<corvane::SeededRandom> random_;
    bool collected_ = false;
};

}  // namespace stumbrix
