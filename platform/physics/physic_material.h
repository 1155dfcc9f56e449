#pragma once
// Surface properties of a collider; shared between colliders and swappable at run time.

#include <memory>
#include <string>

namespace platform {

// How the values of the two touching surfaces are combined. When the two colliders ask for
// different modes, the one listed later wins (Average < Minimum < Multiply < Maximum).
enum class PhysicMaterialCombine { Average = 0, Minimum = 1, Multiply = 2, Maximum = 3 };

struct PhysicMaterial {
    std::string name;
    float dynamicFriction = 0.6f;
    float staticFriction = 0.6f;
    float bounciness = 0.0f;  // 0 no bounce, 1 no energy lost
    PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;
    PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;

    static std::shared_ptr<PhysicMaterial> Make(float dynamicFriction, float staticFriction,
                                                float bounciness = 0.0f) {
        auto m = std::make_shared<PhysicMaterial>();
        m->dynamicFriction = dynamicFriction;
        m->staticFriction = staticFriction;
        m->bounciness = bounciness;
        return m;
    }
};

using PhysicMaterialPtr = std::shared_ptr<PhysicMaterial>;

class FieldReader;
// Reads {"name", "dynamicFriction", "staticFriction", "bounciness", "frictionCombine",
// "bounceCombine"} from a scene file; materials with a name are shared by all that name them.
PhysicMaterialPtr ReadPhysicMaterial(const FieldReader& f);

// The combined value of two surfaces.
float CombinePhysicValues(float a, PhysicMaterialCombine modeA, float b,
                          PhysicMaterialCombine modeB);

}  // namespace platform
