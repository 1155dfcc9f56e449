/*
 * Finds a level's paintable surfaces, gives them the colours of a world style and plants
 * decoration over its water. Start hands the current world's style to Apply, which first has
 * Collect sort the scene's renderers by role into surfaces and bounds, then moves this object to
 * the middle of the walkway, plants and paints. Collect runs once and the generator is seeded
 * once, so later Apply calls reuse the same surfaces and carry on the same random sequence.
 * Planted objects are children of this object, which is how they are found and cleared again.
 */
#include "game/world/world_styling_controller.h"

#include <algorithm>
#include <chrono>
#include <regex>

#include "game/flow/settings.h"
#include "game/world/world_controller.h"
#include "library/levelmanagement/abstract_level_management_controller.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/world.h"
#include "platform/di/container.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_settings.h"

namespace stumbrix {

namespace {

// Object names (without their trailing number) and the role their surface plays.
struct NamedRole {
    const char* stem;
    const char* role;
};
constexpr NamedRole kNamedRoles[] = {
    {"Walkway", "ground"},     {"Edge", "groundSide"},  {"Bridge", "path"},
    {"Step", "path"},          {"Ramp", "path"},        {"Dock", "path"},
    {"Dock Edge", "pathSide"}, {"Water", "water"},      {"Island", "island"},
    {"Leaves", "foliage"},     {"Crown", "foliage"},    {"Bush", "foliage"},
    {"Frond", "foliage"},      {"Stem", "stem"},        {"Lily Pad", "lilyPad"},
    {"Trunk", "trunk"},        {"Palm Trunk", "trunk"}, {"Post", "wood"},
    {"Rock", "rock"},          {"Flower", "flower"},    {"Lily Flower", "flower"},
    {"Gap Mark", "mark"},      {"Lane", "mark"},
};

// Cuts a trailing number with an optional letter, if a space comes before it: "Walkway 2" gives
// "Walkway" and "Edge 12b" gives "Edge", while "Edge2" stays whole and so matches no row of the
// table.
std::string Stem(const std::string& name) {
    static const std::regex trailing(R"(\s+\d+[A-Za-z]?$)");
    return std::regex_replace(name, trailing, "");
}

// A stable pick among a role's colours, so neighbouring leaves keep two tones.
size_t PickIndex(const std::string& name, size_t count) {
    // The whole name is hashed, number included, so "Leaves 1" and "Leaves 2" can differ. A count
    // of zero gives 0 instead of dividing by zero.
    size_t h = std::hash<std::string>{}(name);
    return count ? h % count : 0;
}

// Height is ignored and edges count as inside. The margin widens the box on each side: x from -1
// to 1 with margin 1.2 accepts -2.2 to 2.2.
bool ContainsXZ(const platform::Bounds& b, platform::Vec3 p, float margin = 0) {
    platform::Vec3 lo = b.Min(), hi = b.Max();
    return p.x >= lo.x - margin && p.x <= hi.x + margin && p.z >= lo.z - margin &&
           p.z <= hi.z + margin;
}

// A time-ordered shuffle key per element: order by the generator's next integer.
template <class T>
std::vector<T> Shuffled(std::vector<T> items, corvane::SeededRandom& random) {
    // One key is drawn per item in input order, so the generator moves on by exactly the item
    // count. Another draw here would shift everything planted afterwards for the same seed.
    std::vector<std::pair<int32_t, T>> keyed;
    keyed.reserve(items.size());
    for (auto& item : items) keyed.emplace_back(random.Next(), std::move(item));
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<T> out;
    out.reserve(keyed.size());
    for (auto& [key, item] : keyed) out.push_back(std::move(item));
    return out;
}

}  // namespace

bool WorldStylingController::IsWalkRole(std::string_view role) {
    return role == "ground" || role == "groundSide" || role == "path" || role == "pathSide";
}

std::string WorldStylingController::RoleOf(const platform::GameObject& object) {
    // The component wins even when its role is empty, which is how an object with a listed name
    // opts out of painting.
    if (auto* surface = object.GetComponent<WorldSurface>()) return surface->role;
    std::string stem = Stem(object.Name());
    for (const NamedRole& named : kNamedRoles)
        if (stem == named.stem) return named.role;
    return {};
}

void WorldStylingController::Inject(platform::di::Container& container) {
    container_ = &container;
    worldController_ = container.TryResolve<IWorldController>();
    settings_ = container.TryResolve<Settings>();
    // The level's own progression when the level container injected it, else the current one.
    if (auto* lm = container.TryResolve<corvane::AbstractLevelManagementController>())
        levelProgression_ = lm->LevelProgression();
}

void WorldStylingController::Collect() {
    // A second pass would append every surface and box again. Objects added to the level after the
    // first Apply are therefore not picked up.
    if (collected_) return;
    collected_ = true;
    platform::Scene* scene = container_ ? container_->GetScene() : gameObject().GetScene();
    for (auto* renderer : world().FindObjectsOfType<platform::MeshRenderer>(true)) {
        platform::GameObject& go = renderer->gameObject();
        // The search covers the whole world, so renderers of other scenes have to be dropped here.
        if (scene && go.GetScene() != scene) continue;
        // Decoration planted here is painted by its own template.
        if (go.transform().IsChildOf(&transform())) continue;
        std::string role = RoleOf(go);
        if (role.empty()) continue;
        surfaces_.push_back({renderer, role});
        auto bounds = renderer->WorldBounds();
        if (role == "ground") grounds_.push_back(renderer);
        // A surface without bounds is still painted, but plays no part in planting.
        if (!bounds) continue;
        if (role == "ground") {
            // Twice the height, same centre, width and depth.
            platform::Bounds b = *bounds;
            b.extents.y *= 2;
            walkBounds_.push_back(b);
        } else if (IsWalkRole(role)) {
            walkBounds_.push_back(*bounds);
        } else if (role == "water") {
            // These water boxes are the only places where PlantProps may set decoration down.
            groundBounds_.push_back(*bounds);
        } else if (role == "island") {
            islandBounds_.push_back(*bounds);
        }
    }
    // One copy of the first ground's material for every ground of the level.
    if (!grounds_.empty() && grounds_.front()->sharedMaterial()) {
        // Copying leaves the authored material untouched, and sharing the copy lets Paint recolour
        // all grounds at once.
        groundMaterial_ = std::make_shared<platform::Material>(*grounds_.front()->sharedMaterial());
        for (auto* ground : grounds_) ground->SetMaterial(groundMaterial_);
    }
}

void WorldStylingController::Start() {
    if (!worldController_) return;
    Apply(worldController_->CurrentWorldStyle(), false);
}

void WorldStylingController::OnDestroy() {
    groundMaterial_.reset();
}

void WorldStylingController::Apply(const WorldStylingModel& style, bool randomized) {
    Collect();
    if (!random_) {
        int32_t seed =
            randomized
                ? static_cast<int32_t>(std::chrono::steady_clock::now().time_since_epoch().count() &
                                       0x7fffffff)
                : levelProgression_;
        random_.emplace(seed);
    }
    // Earlier decoration goes.
    std::vector<platform::Transform*> children(transform().Children().begin(),
                                               transform().Children().end());
    // The loop walks a copy of the child list, since destroying children may change the original.
    for (auto* child : children) world().Destroy(&child->gameObject());

    // Centred on the level's walkway: the levels run forward from the start.
    platform::Vec3 anchor{};
    if (!walkBounds_.empty()) {
        platform::Bounds all = walkBounds_.front();
        for (const auto& b : walkBounds_) all.Encapsulate(b);
        // Only z follows the walkway: pieces covering z 0 to 10 and 10 to 40 put the anchor at z
        // 20, with x and y at 0.
        anchor = {0, 0, all.center.z};
    }
    // This has to come before planting, because PlantProps reads the position back as its anchor.
    transform().SetPosition(anchor);
    if (!style.backgroundProp.empty()) {
        try {
            // A background that fails to load is logged, and the level still gets its props and
            // colours.
            if (container_) container_->Instantiate(style.backgroundProp, &transform());
        } catch (const std::exception& e) {
            platform::Log::Error(*this,
                                 std::string("Background of ") + style.name + ": " + e.what());
        }
    }
    PlantProps(style);
    Paint(style);
}

void WorldStylingController::PlantProps(const WorldStylingModel& style) {
    if (style.props.empty() || !settings_ || !container_) return;
    corvane::SeededRandom& random = *random_;
    std::vector<std::string> templates = Shuffled(style.props, random);
    int propCount = std::max(settings_->propCount, 1);
    // With a propCount of 3 the pool is five copies of the first shuffled template and one of the
    // second, six entries for the five slots 0, 1, -1, 2, -2. One entry stays unused, and it may
    // be the second template. The minimum of 1 above keeps the size positive.
    std::vector<std::string> pool(static_cast<size_t>(2 * propCount - 1), templates.front());
    pool.push_back(templates.size() > 1 ? templates[1] : templates.front());
    std::vector<std::string> queue = Shuffled(pool, random);
    size_t next = 0;

    std::vector<int> slots = {0};
    for (int i = 1; i < propCount; ++i) {
        slots.push_back(i);
        slots.push_back(-i);
    }
    platform::Vec3 anchor = transform().Position();
    for (int slot : slots) {
        const std::string& name = queue[next++ % queue.size()];
        platform::Vec2 range = settings_->propRandomZ;
        float jitter = range.x + static_cast<float>(random.NextDouble()) * (range.y - range.x);
        // Slots alternate sides of the walkway, so a level is framed on both.
        float side = slot < 0 ? -1.0f : 1.0f;
        // The slot's sign picks the side and its value the distance: with propZOffset 10 and
        // jitter 1, slot -2 lands on the negative x side at 19 behind the anchor.
        platform::Vec3 at = anchor + platform::Vec3{side * settings_->worldPropXOffset, 0,
                                                    settings_->propZOffset * slot + jitter};
        // Drawn before the spot is tested, so a skipped slot uses as many random numbers as a
        // planted one and the later slots keep their places.
        int turn = random.Next(0, 360);
        auto ground = std::find_if(groundBounds_.begin(), groundBounds_.end(),
                                   [at](const auto& b) { return ContainsXZ(b, at); });
        // Decoration brings its own islet: it keeps off the walkway and the level's islands.
        bool clear = std::none_of(walkBounds_.begin(), walkBounds_.end(),
                                  [at](const auto& b) { return ContainsXZ(b, at, 1.2f); }) &&
                     std::none_of(islandBounds_.begin(), islandBounds_.end(),
                                  [at](const auto& b) { return ContainsXZ(b, at, 0.6f); });
        // A rejected slot is not tried elsewhere, so a level can end up with fewer props than
        // slots.
        if (ground == groundBounds_.end() || !clear) continue;  // the template is used up
        at.y = ground->Max().y;
        try {
            platform::GameObject* prop = container_->Instantiate(name, &transform());
            if (!prop) continue;
            prop->transform().SetPosition(at);
            prop->transform().Rotate({0, static_cast<float>(turn), 0});
        } catch (const std::exception& e) {
            platform::Log::Error(*this,
                                 "Decoration " + name + " of " + style.name + ": " + e.what());
        }
    }
}

void WorldStylingController::Paint(const WorldStylingModel& style) {
    if (groundMaterial_) {
        groundMaterial_->SetColor("_Color", style.groundColor);
        groundMaterial_->SetColor("_SColor", style.groundShadowColor);
    }
    for (const Surface& s : surfaces_) {
        // Grounds share the material coloured above.
        if (s.role == "ground") continue;
        platform::Color color;
        if (s.role == "groundSide") {
            color = style.groundShadowColor;
        } else {
            auto it = style.palette.find(s.role);
            // A role the palette doesn't list keeps its current colour.
            if (it == style.palette.end()) continue;
            color = it->second;
            // A second tone for every other object of the role, when the world gives one.
            auto alt = style.palette.find(s.role + "Alt");
            // For "foliage" the second tone is "foliageAlt". The choice hangs on the name alone,
            // so repainting gives an object the same tone again.
            if (alt != style.palette.end() && PickIndex(s.renderer->gameObject().Name(), 2) == 1)
                color = alt->second;
        }
        auto material = s.renderer->material();
        platform::Color keep = material->color();
        // Alpha stays with the material, so translucent water remains translucent in every world.
        color.a = keep.a;
        material->SetColor(color);
    }
    if (auto* camera = platform::Camera::Main(world())) {
        camera->skyTop = style.skyTop;
        camera->skyHorizon = style.skyHorizon;
        camera->skyBottom = style.skyBottom;
    }
    // Fog and ambient light belong to the whole world, not to this level's objects, so the latest
    // Apply decides them.
    auto& render = world().GetSystem<platform::RenderSettings>();
    render.fogColor = style.fogColor;
    render.fogStart = style.fogStart;
    render.fogEnd = style.fogEnd;
    render.ambientSky = style.ambientSky;
    render.ambientGround = style.ambientGround;
    if (auto* sun = platform::Light::Main(world())) sun->color = style.sunColor;
}

std::vector<platform::GameObject*> WorldStylingController::Decoration() const {
    std::vector<platform::GameObject*> out;
    // The background prop is a child too, so it is listed along with the planted props.
    for (auto* child : transform().Children()) out.push_back(&child->gameObject());
    return out;
}

}  // namespace stumbrix
