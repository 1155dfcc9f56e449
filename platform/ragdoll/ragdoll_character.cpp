/*
 * Connects the ragdoll kit to scene data: it registers a field reader for the kit's component
 * types and builds a character's rig on demand. Character fields land in a description, which
 * Build() hands to the character builder; the result stays in rig_, whose non-null ragdoll marks
 * it as built. Fields may arrive before or after Awake, so the character's reader also pushes
 * weights and gait into a rig that already exists. References to other objects are resolved
 * through callbacks guarded by a Ref to the owning component. A static initialiser at the bottom
 * starts the registration.
 */
#include "platform/ragdoll/ragdoll_character.h"

#include <algorithm>
#include <functional>
#include <mutex>

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/physics/physics_world.h"
#include "platform/ragdoll/active_ragdoll.h"
#include "platform/ragdoll/leg_ik.h"
#include "platform/ragdoll/look_at_ik.h"
#include "platform/ragdoll/pose_animator.h"
#include "platform/ragdoll/ragdoll_behaviour.h"

namespace platform {

const CharacterRig& RagdollCharacter::Build() {
    if (Built()) return rig_;
    // A rig already under the object (a copy of a built character) is reused.
    if (transform().Find("Ragdoll") && GetComponent<ActiveRagdoll>()) {
        // The bones exist but rig_ is still empty, so its pointers are looked up again. If the
        // lookup yields no ragdoll, control falls through and a new rig is built.
        rig_ = FindCharacterRig(gameObject());
        if (rig_.ragdoll) return rig_;
    }
    // The description must be filled in before this point: once a ragdoll exists, later calls
    // return early without looking at it.
    rig_ = BuildCharacterInto(gameObject(), description);
    return rig_;
}

void RagdollCharacter::Awake() {
    Build();
}

namespace {

// "muscleGroups": {"Arm": {"muscleWeight": 0.5, "pinWeight": 0.1, ...}, ...}
void ReadGroupWeights(const FieldReader& f, std::vector<GroupWeights>& out) {
    // A missing field leaves out untouched; otherwise entries are appended to whatever it already
    // holds.
    if (!f.Has("muscleGroups")) return;
    const nlohmann::json& groups = f.Json()["muscleGroups"];
    // An array could be iterated too, with its indices as names, so the type is checked up front
    // and reported once.
    if (!groups.is_object()) {
        Log::Error("RagdollCharacter", f.Where() + ": \"muscleGroups\" must be an object");
        return;
    }
    static constexpr std::pair<const char*, MuscleGroup> kNames[] = {
        {"Hips", MuscleGroup::Hips}, {"Spine", MuscleGroup::Spine}, {"Head", MuscleGroup::Head},
        {"Arm", MuscleGroup::Arm},   {"Hand", MuscleGroup::Hand},   {"Leg", MuscleGroup::Leg},
        {"Foot", MuscleGroup::Foot}, {"Tail", MuscleGroup::Tail},   {"Prop", MuscleGroup::Prop}};
    FieldReader all = f.Child("muscleGroups");
    for (auto& item : groups.items()) {
        const std::string& name = item.key();
        auto& value = item.value();
        // The match is exact and case-sensitive: "Arm" is found, "arm" is not. A failed search
        // gives std::end, which has to be ruled out before known->second is read.
        const auto* known = std::find_if(std::begin(kNames), std::end(kNames),
                                         [&](const auto& n) { return name == n.first; });
        if (known == std::end(kNames) || !value.is_object()) {
            Log::Error("RagdollCharacter",
                       f.Where() + ": muscle group \"" + name + "\" is unknown or not an object");
            // A bad entry costs only itself; the remaining groups are still read.
            continue;
        }
        FieldReader g = all.Child(name);
        // Omitted weights keep the GroupWeights defaults: {"Arm": {"muscleWeight": 0.5}} appends
        // an Arm entry with muscleWeight 0.5 and the other three as they were.
        GroupWeights w;
        w.group = known->second;
        w.muscleWeight = g.Float("muscleWeight", w.muscleWeight);
        w.pinWeight = g.Float("pinWeight", w.pinWeight);
        w.mappingWeight = g.Float("mappingWeight", w.mappingWeight);
        w.muscleDamper = g.Float("muscleDamper", w.muscleDamper);
        out.push_back(w);
    }
}

}  // namespace

void RegisterRagdollComponents() {
    RegisterPhysicsComponents();
    static std::once_flag once;
    // Both the static initialiser below and explicit calls arrive here; the flag lets the kit's
    // types be registered a single time.
    std::call_once(once, [] {
        auto& r = ComponentRegistry::Instance();
        r.Register<RagdollCharacter>(
            "RagdollCharacter", [](RagdollCharacter& c, const FieldReader& f) {
                CharacterDescription& d = c.description;
                d.name = c.gameObject().Name();
                // The present value is passed as the fallback, so settings made in code survive
                // when the field is absent.
                d.height = f.Float("height", d.height);
                d.totalMass = f.Float("mass", d.totalMass);
                d.pinWeight = f.Float("pinWeight", d.pinWeight);
                d.muscleWeight = f.Float("muscleWeight", d.muscleWeight);
                d.knockOutDistance = f.Float("knockOutDistance", d.knockOutDistance);
                d.layer = f.Int("layer", d.layer);
                ReadGroupWeights(f, d.groupWeights);
                if (f.Has("gait")) {
                    FieldReader g = f.Child("gait");
                    d.gait.armSwing = g.Float("armSwing", d.gait.armSwing);
                    d.gait.maxArmSwing = g.Float("maxArmSwing", d.gait.maxArmSwing);
                    d.gait.elbowBend = g.Float("elbowBend", d.gait.elbowBend);
                    d.gait.torsoSway = g.Float("torsoSway", d.gait.torsoSway);
                    d.gait.torsoLean = g.Float("torsoLean", d.gait.torsoLean);
                }
                // Fields are read after Awake when the loader does not defer it.
                if (c.Built()) {
                    // A built rig takes over just the weights and the gait here; height, mass,
                    // knockOutDistance and layer change only the description on this path.
                    c.Ragdoll()->SetPinWeight(d.pinWeight);
                    c.Ragdoll()->SetMuscleWeight(d.muscleWeight);
                    ApplyGroupWeights(*c.Ragdoll(), d.groupWeights);
                    // The animator holds its own copy of the gait, so changing the description
                    // alone would not reach it.
                    if (c.Rig().animator) c.Rig().animator->gait = d.gait;
                }
            });
        // The kit's parts, for rigs authored object by object.
        auto bind = [](const FieldReader& f, std::string_view key, Component& owner,
                       std::function<void(Transform*)> set) {
            if (!f.Has(key)) return;
            // The setters capture a raw component pointer. This Ref is tested before the setter
            // runs, so a callback that comes after the component is gone does nothing.
            Ref<Component> ref(&owner);
            f.ObjectRef(key, [ref, set](GameObject* go) {
                // A null object clears the pointer, whereas an absent key returns above and leaves
                // it alone.
                if (ref) set(go ? &go->transform() : nullptr);
            });
        };
        r.Register<ActiveRagdoll>("ActiveRagdoll", [](ActiveRagdoll& a, const FieldReader& f) {
            a.SetPinWeight(f.Float("pinWeight", a.PinWeight()));
            a.SetMuscleWeight(f.Float("muscleWeight", a.MuscleWeight()));
            a.pinStrength = f.Float("pinStrength", a.pinStrength);
            a.pinDistanceFalloff = f.Float("pinDistanceFalloff", a.pinDistanceFalloff);
            a.muscleSpring = f.Float("muscleSpring", a.muscleSpring);
            a.muscleDamping = f.Float("muscleDamping", a.muscleDamping);
            a.maxMuscleAcceleration = f.Float("maxMuscleAcceleration", a.maxMuscleAcceleration);
        });
        r.Register<StandBehaviour>("StandBehaviour", [](StandBehaviour& b, const FieldReader& f) {
            b.knockOutDistance = f.Float("knockOutDistance", b.knockOutDistance);
            b.countLimbs = f.Bool("countLimbs", b.countLimbs);
        });
        r.Register<FallBehaviour>("FallBehaviour", [](FallBehaviour& b, const FieldReader& f) {
            b.limpMuscleWeight = f.Float("limpMuscleWeight", b.limpMuscleWeight);
        });
        // bind is captured by value because the registered reader outlives the enclosing lambda,
        // where bind is a local.
        r.Register<LegIK>("LegIK", [bind](LegIK& ik, const FieldReader& f) {
            LegIK* p = &ik;
            bind(f, "upper", ik, [p](Transform* t) { p->upper = t; });
            bind(f, "lower", ik, [p](Transform* t) { p->lower = t; });
            bind(f, "foot", ik, [p](Transform* t) { p->foot = t; });
            bind(f, "target", ik, [p](Transform* t) { p->target = t; });
            ik.weight = f.Float("weight", ik.weight);
        });
        r.Register<LookAtIK>("LookAtIK", [bind](LookAtIK& ik, const FieldReader& f) {
            LookAtIK* p = &ik;
            bind(f, "head", ik, [p](Transform* t) { p->head = t; });
            bind(f, "spine", ik, [p](Transform* t) { p->spine = t; });
            // Goes through SetTarget because it also drops any fixed point and keeps a Ref to the
            // target's object, which Target() checks.
            bind(f, "target", ik, [p](Transform* t) { p->SetTarget(t); });
            ik.weight = f.Float("weight", ik.weight);
            ik.maxAngle = f.Float("maxAngle", ik.maxAngle);
        });
        r.Register<PoseAnimator>("PoseAnimator", [bind](PoseAnimator& a, const FieldReader& f) {
            PoseAnimator* p = &a;
            bind(f, "skeleton", a, [p](Transform* t) { p->skeleton = t; });
            a.blendDuration = f.Float("blendDuration", a.blendDuration);
        });
    });
}

}  // namespace platform

namespace {
// The comma expression runs the registration during static initialisation and then yields true;
// the constant exists only to trigger that call.
const bool kRegistered = (platform::RegisterRagdollComponents(), true);
}  // namespace
