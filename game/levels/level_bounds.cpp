#include "game/levels/level_bounds.h"

#include "platform/core/fields.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"

namespace stumbrix {

void LevelBounds::Awake() {
    boundsCollider_ = gameObject().GetComponent<platform::BoxCollider>();
    // As a trigger the box marks the area without pushing out what stands inside it.
    if (boundsCollider_) boundsCollider_->SetIsTrigger(true);
}

void LevelBounds::Start() {
    if (generateOnStart) Generate();
}

platform::Bounds LevelBounds::GetBounds() const {
    if (!boundsCollider_) return {transform().Position(), {}};
    // Bounds holds half sizes, so a collider 10 wide gives an extent of 5; SetBounds doubles it
    // back.
    return {transform().Position() + boundsCollider_->Center(), boundsCollider_->Size() * 0.5f};
}

void LevelBounds::SetBounds(const platform::Bounds& bounds) {
    if (!boundsCollider_) return;
    boundsCollider_->SetCenter(bounds.center - transform().Position());
    boundsCollider_->SetSize(bounds.extents * 2.0f);
}

platform::Vec3 LevelBounds::RandomPosition() const {
    platform::Bounds b = GetBounds();
    auto& random = world().random();
    platform::Vec3 p = transform().Position();
    return {p.x + random.Range(-b.extents.x, b.extents.x),
            p.y + random.Range(-b.extents.y, b.extents.y),
            p.z + random.Range(-b.extents.z, b.extents.z)};
}

// The centre is local to this object, the same space as the collider's own centre, so Generate can
// add offsets to that directly.
platform::BoxCollider* LevelBounds::Wall(const char* name, platform::Vec3 centre,
                                         platform::Vec3 size) {
    platform::GameObject* go = world().CreateObject(name, &transform());
    go->SetLayer(gameObject().Layer());
    go->transform().SetLocalPosition(centre);
    auto* box = go->AddComponent<platform::BoxCollider>();
    box->SetSize(size);
    return box;
}

void LevelBounds::Generate() {
    if (!boundsCollider_) {
        platform::Log::Error(*this, "No BoxCollider found on LevelBounds object.");
        return;
    }
    for (platform::Transform* child : transform().Children())
        child->gameObject().SetLayer(gameObject().Layer());
    platform::Vec3 c = boundsCollider_->Center();
    platform::Vec3 e = boundsCollider_->Size() * 0.5f;
    float t = thickness, o = offset;
    platform::Vec3 full = boundsCollider_->Size();
    // Worked along z with a size of 20, offset 1 and thickness 2: the wall's centre lies 10 + 1 +
    // 1 = 12 out, which puts its inner face at 11, one offset beyond the area. The added 2 * (o +
    // t) makes it reach past the side walls.
    Wall("Wall", c + platform::Vec3{0, 0, e.z + o + t * 0.5f}, {full.x + 2 * (o + t), full.y, t});
    Wall("Wall", c - platform::Vec3{0, 0, e.z + o + t * 0.5f}, {full.x + 2 * (o + t), full.y, t});
    Wall("Wall", c + platform::Vec3{e.x + o + t * 0.5f, 0, 0}, {t, full.y, full.z + 2 * (o + t)});
    Wall("Wall", c - platform::Vec3{e.x + o + t * 0.5f, 0, 0}, {t, full.y, full.z + 2 * (o + t)});
    platform::Vec3 slab{full.x + 2 * (o + t), t, full.z + 2 * (o + t)};
    // Only the floor is remembered; without makeFloor, Floor() stays null.
    if (makeFloor) floor_ = Wall("Floor", c - platform::Vec3{0, e.y + o + t * 0.5f, 0}, slab);
    if (makeCeil) Wall("Wall", c + platform::Vec3{0, e.y + o + t * 0.5f, 0}, slab);
}

void LevelBounds::Describe(platform::Fields<LevelBounds> f) {
    f.Field("generateOnStart", &LevelBounds::generateOnStart);
    f.Field("offset", &LevelBounds::offset);
    f.Field("thickness", &LevelBounds::thickness);
    f.Field("makeFloor", &LevelBounds::makeFloor);
    f.Field("makeCeil", &LevelBounds::makeCeil);
}

}  // namespace stumbrix
