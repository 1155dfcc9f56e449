#pragma once
// A box around a play area that can build invisible walls, a floor and a ceiling around itself.

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace platform {
class BoxCollider;
}

namespace stumbrix {

class LevelBounds : public platform::Component {
public:
    static void Describe(platform::Fields<LevelBounds> f);
    void Awake() override;
    void Start() override;
    void Generate();

    platform::Bounds GetBounds() const;
    void SetBounds(const platform::Bounds& bounds);
    platform::BoxCollider* BoundsCollider() const { return boundsCollider_; }
    platform::Vec3 RandomPosition() const;
    platform::BoxCollider* Floor() const { return floor_; }

    // Authored.
    bool generateOnStart = true;
    float offset = 0;
    float thickness = 1;
    bool makeFloor = false;
    bool makeCeil = false;

private:
    platform::BoxCollider* Wall(const char* name, platform::Vec3 centre, platform::Vec3 size);
    platform::BoxCollider* boundsCollider_ = nullptr;
    platform::BoxCollider* floor_ = nullptr;
};

}  // namespace stumbrix
