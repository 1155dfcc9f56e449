// Scene and template names of the physics components, and the physic materials they share.

#include <mutex>
#include <unordered_map>

#include "platform/core/scene.h"
#include "platform/physics/cloth.h"
#include "platform/physics/collider.h"
#include "platform/physics/joint.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace platform {

namespace {

// Any other string, a misspelt one included, gives Average.
PhysicMaterialCombine CombineFrom(const std::string& s) {
    if (s == "Minimum") return PhysicMaterialCombine::Minimum;
    if (s == "Maximum") return PhysicMaterialCombine::Maximum;
    if (s == "Multiply") return PhysicMaterialCombine::Multiply;
    return PhysicMaterialCombine::Average;
}

}  // namespace

// Materials with a name are shared by every collider that names them.
PhysicMaterialPtr ReadPhysicMaterial(const FieldReader& f) {
    // Weak pointers let a material die with its last user. The entry stays behind, and the next
    // read of that name finds it expired and stores a new material over it.
    static std::unordered_map<std::string, std::weak_ptr<PhysicMaterial>> named;
    std::string name = f.String("name");
    // While a named material is alive, the first reading wins: a later block with the same name
    // gets the shared object, and its other fields are not read. Unnamed materials are separate
    // objects each time.
    if (!name.empty())
        if (auto it = named.find(name); it != named.end())
            if (auto m = it->second.lock()) return m;
    auto m = std::make_shared<PhysicMaterial>();
    m->name = name;
    // The defaults come from the freshly made material, so PhysicMaterial stays the one place that
    // defines them.
    m->dynamicFriction = f.Float("dynamicFriction", m->dynamicFriction);
    m->staticFriction = f.Float("staticFriction", m->staticFriction);
    m->bounciness = f.Float("bounciness", m->bounciness);
    m->frictionCombine = CombineFrom(f.String("frictionCombine", "Average"));
    m->bounceCombine = CombineFrom(f.String("bounceCombine", "Average"));
    if (!name.empty()) named[name] = m;
    return m;
}

// Each type describes its own fields (Describe, beside the class).
void RegisterPhysicsComponents() {
    static std::once_flag once;
    std::call_once(once, [] {
        auto& r = ComponentRegistry::Instance();
        r.Register<Rigidbody>("Rigidbody");
        r.Register<BoxCollider>("BoxCollider");
        r.Register<SphereCollider>("SphereCollider");
        r.Register<CapsuleCollider>("CapsuleCollider");
        r.Register<MeshCollider>("MeshCollider");
        r.Register<SpringJoint>("SpringJoint");
        r.Register<FixedJoint>("FixedJoint");
        r.Register<HingeJoint>("HingeJoint");
        r.Register<ConfigurableJoint>("ConfigurableJoint");
        r.Register<Cloth>("Cloth");
    });
}

}  // namespace platform

namespace {
// Scenes may name physics components before any physics world exists.
const bool kRegistered = (platform::RegisterPhysicsComponents(), true);
}  // namespace
