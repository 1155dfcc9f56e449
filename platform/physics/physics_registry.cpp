// Scene and template names of the physics components and their fields.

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

// Sets what all collider kinds share; the caller adds its own size fields. The material and
// enabled fields are touched only when present, so a collider without them keeps what it has.
void ReadCollider(Collider& c, const FieldReader& f) {
    c.SetIsTrigger(f.Bool("isTrigger", false));
    c.SetCenter(f.Vector3("center", {}));
    if (f.Has("material")) c.SetSharedMaterial(ReadPhysicMaterial(f.Child("material")));
    if (f.Has("enabled")) c.SetEnabled(f.Bool("enabled", true));
}

// Common part of the four joint readers, called before they read their own fields.
void ReadJoint(Joint& j, const FieldReader& f) {
    j.SetAnchor(f.Vector3("anchor", {}));
    j.SetAutoConfigureConnectedAnchor(f.Bool("autoConfigureConnectedAnchor", true));
    j.SetConnectedAnchor(f.Vector3("connectedAnchor", {}));
    j.SetEnableCollision(f.Bool("enableCollision", false));
    if (f.Has("connectedBody")) {
        // The reference is resolved through a callback that may run after this reader has
        // returned, so it captures a Ref and checks it instead of holding a bare pointer to a
        // joint that may be gone by then.
        Ref<Joint> ref(&j);
        f.ObjectRef("connectedBody", [ref](GameObject* go) {
            // A null object, or one without a Rigidbody, connects the joint to no body;
            // BuildJoints then treats the world as its other side.
            if (Joint* joint = ref.Get())
                joint->SetConnectedBody(go ? go->GetComponent<Rigidbody>() : nullptr);
        });
    }
}

// The fallback is the joint's present value, so an unknown word leaves that axis as it was.
JointMotion MotionFrom(const std::string& s, JointMotion fallback) {
    if (s == "Locked") return JointMotion::Locked;
    if (s == "Limited") return JointMotion::Limited;
    if (s == "Free") return JointMotion::Free;
    return fallback;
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


void RegisterPhysicsComponents() {
    // Called both while statics are initialised and from the PhysicsWorld constructor; the flag
    // makes the later calls do nothing.
    static std::once_flag once;
    std::call_once(once, [] {
        auto& r = ComponentRegistry::Instance();
        r.Register<Rigidbody>("Rigidbody", [](Rigidbody& rb, const FieldReader& f) {
            rb.SetMass(f.Float("mass", 1.0f));
            rb.SetDrag(f.Float("drag", 0.0f));
            rb.SetAngularDrag(f.Float("angularDrag", 0.05f));
            rb.SetIsKinematic(f.Bool("isKinematic", false));
            rb.SetUseGravity(f.Bool("useGravity", true));
            rb.SetConstraints(static_cast<uint32_t>(f.Int("constraints", 0)));
            // Set only when present, because a custom centre of mass replaces the one BuildShapes
            // works out from the volumes of the shapes.
            if (f.Has("centerOfMass")) rb.SetCenterOfMass(f.Vector3("centerOfMass", {}));
            rb.SetSolverIterations(f.Int("solverIterations", 6));
            rb.SetSolverVelocityIterations(f.Int("solverVelocityIterations", 1));
        });
        r.Register<BoxCollider>("BoxCollider", [](BoxCollider& c, const FieldReader& f) {
            ReadCollider(c, f);
            c.SetSize(f.Vector3("size", {1, 1, 1}));
        });
        r.Register<SphereCollider>("SphereCollider", [](SphereCollider& c, const FieldReader& f) {
            ReadCollider(c, f);
            c.SetRadius(f.Float("radius", 0.5f));
        });
        r.Register<CapsuleCollider>("CapsuleCollider",
                                    [](CapsuleCollider& c, const FieldReader& f) {
                                        ReadCollider(c, f);
                                        c.SetRadius(f.Float("radius", 0.5f));
                                        c.SetHeight(f.Float("height", 2.0f));
                                        // 0, 1 and 2 mean the X, Y and Z axis, so a capsule stands
                                        // upright by default. MakeShape clamps other numbers into
                                        // that range.
                                        c.SetDirection(f.Int("direction", 1));
                                    });
        r.Register<MeshCollider>("MeshCollider", [](MeshCollider& c, const FieldReader& f) {
            ReadCollider(c, f);
            // Without a points field the list stays empty, and MakeShape then builds a hull from a
            // single point at the origin.
            std::vector<Vec3> points;
            if (f.Has("points")) {
                const auto& list = f.Json().at("points");
                if (!list.is_array()) f.Fail("points must be a list of [x, y, z]");
                for (const auto& p : list) {
                    // Each entry must have exactly three elements, since the next line reads
                    // indices 0 to 2.
                    if (!p.is_array() || p.size() != 3)
                        f.Fail("points must be a list of [x, y, z]");
                    points.push_back({p[0].get<float>(), p[1].get<float>(), p[2].get<float>()});
                }
            }
            c.SetPoints(std::move(points));
        });
        r.Register<SpringJoint>("SpringJoint", [](SpringJoint& j, const FieldReader& f) {
            ReadJoint(j, f);
            // Spring values are plain members that ApplyJointForces reads in each step, so no call
            // to Apply has to follow them, as it does for the hinge and the configurable joint.
            j.spring = f.Float("spring", j.spring);
            j.damper = f.Float("damper", j.damper);
            j.minDistance = f.Float("minDistance", j.minDistance);
            j.maxDistance = f.Float("maxDistance", j.maxDistance);
        });
        r.Register<FixedJoint>("FixedJoint",
                               [](FixedJoint& j, const FieldReader& f) { ReadJoint(j, f); });
        r.Register<HingeJoint>("HingeJoint", [](HingeJoint& j, const FieldReader& f) {
            ReadJoint(j, f);
            j.axis = f.Vector3("axis", j.axis);
            // Limits are given in degrees and the motor speed in degrees per second; BuildJoints
            // converts both to radians.
            j.useLimits = f.Bool("useLimits", false);
            j.limits.min = f.Float("min", j.limits.min);
            j.limits.max = f.Float("max", j.limits.max);
            j.useMotor = f.Bool("useMotor", false);
            j.motor.targetVelocity = f.Float("motorVelocity", 0);
            j.motor.force = f.Float("motorForce", 0);
            // Must come last: BuildJoints copies these members into the Bullet constraint, so
            // values set after it would not be part of what is applied.
            j.Apply();
        });
        r.Register<ConfigurableJoint>(
            "ConfigurableJoint", [](ConfigurableJoint& j, const FieldReader& f) {
                ReadJoint(j, f);
                j.axis = f.Vector3("axis", j.axis);
                j.secondaryAxis = f.Vector3("secondaryAxis", j.secondaryAxis);
                // Each motion falls back to the joint's present one, so a scene needs to name only
                // the axes it changes.
                j.angularXMotion = MotionFrom(f.String("angularXMotion"), j.angularXMotion);
                j.angularYMotion = MotionFrom(f.String("angularYMotion"), j.angularYMotion);
                j.angularZMotion = MotionFrom(f.String("angularZMotion"), j.angularZMotion);
                j.lowAngularXLimit = f.Float("lowAngularXLimit", j.lowAngularXLimit);
                j.highAngularXLimit = f.Float("highAngularXLimit", j.highAngularXLimit);
                j.angularYLimit = f.Float("angularYLimit", j.angularYLimit);
                j.angularZLimit = f.Float("angularZLimit", j.angularZLimit);
                j.driveSpring = f.Float("driveSpring", j.driveSpring);
                j.driveDamper = f.Float("driveDamper", j.driveDamper);
                j.Apply();
            });
        r.Register<Cloth>("Cloth", [](Cloth& c, const FieldReader& f) {
            c.size = f.Vector2("size", c.size);
            c.resolutionX = f.Int("resolutionX", c.resolutionX);
            c.resolutionZ = f.Int("resolutionZ", c.resolutionZ);
            c.mass = f.Float("mass", c.mass);
            c.stiffness = f.Float("stiffness", c.stiffness);
            c.damping = f.Float("damping", c.damping);
            c.friction = f.Float("friction", c.friction);
            // Pinned vertices are indices into the resolutionX by resolutionZ grid, so the
            // resolution has to be set before the edges are pinned, and the rebuild comes after
            // both.
            c.PinEdgeZ(f.Bool("pinMinZ", false), f.Bool("pinMaxZ", false));
            c.Rebuild();
        });
    });
}

}  // namespace platform

namespace {
// Scenes may name physics components before any physics world exists.
const bool kRegistered = (platform::RegisterPhysicsComponents(), true);
}  // namespace
