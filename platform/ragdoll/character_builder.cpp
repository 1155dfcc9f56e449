/*
 * Builds the two parallel skeletons of an active ragdoll from one table of bone measurements. The
 * table holds the straight rest pose; the build scales it, creates the target bones, places a
 * body, collider and muscle on each of them, and only then lowers the target into its standing
 * pose. The order matters throughout, because children look up parents made earlier in the loop
 * and joint limits are taken from the straight pose. Rig lookup goes the other way: it finds the
 * same parts again by the object names and component order that the build left behind.
 */
#include "platform/ragdoll/character_builder.h"

#include <array>

#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/joint.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/ragdoll/active_ragdoll.h"
#include "platform/ragdoll/leg_ik.h"
#include "platform/ragdoll/look_at_ik.h"
#include "platform/ragdoll/pose_animator.h"
#include "platform/ragdoll/ragdoll_behaviour.h"

namespace platform {

namespace {

// Decides how BoneDef::size is read: three edge lengths for a box, a radius in x for a sphere, a
// radius in x and a height in y for a capsule.
enum class Shape { Box, Sphere, Capsule };

// The 1.7-unit body at rest, soles at y = 0, facing +z; left is -x.
struct BoneDef {
    const char* name;
    MuscleGroup group;
    bones::Bone parent;
    // In body space, not relative to the parent. The build subtracts the parent's origin: the head
    // at 1.44 on a spine at 1.03 gets a local height of 0.41.
    Vec3 origin;  // joint position
    Shape shape;
    Vec3 size;    // box size; x = radius and y = height for spheres and capsules
    // Limbs hang below their joint, so this is half the length downwards. The upper arm starts at
    // 1.39 and is 0.28 long with its centre at -0.14, so it ends at 1.11, where the forearm's
    // origin lies.
    Vec3 center;  // collider centre from the origin
    float massShare;
    // In degrees from the straight rest pose. The knee's -5 to 145 lets it fold far one way and
    // hardly at all the other.
    Vec3 limitX;  // low, high for the primary (x) axis; y, z limits in .z and below
    float limitY, limitZ;
};

using bones::Bone;
// Equals the height of the foot box. Centred 0.045 below the ankle and 0.09 high, the box spans 0
// to 0.09, which puts the sole on the ground.
constexpr float kAnkle = 0.09f;
// 0.03 below the hips' rest height of 0.93. The leg is straight at rest (0.40 + 0.41 = 0.81 from
// hip joint to ankle), so lowering the hips over fixed feet leaves 0.78 and the knee has to bend.
constexpr float kStandingRoot = 0.90f;  // hips height while standing, knees a little bent

// Rows are indexed by bones::Bone, so they must stay in the order of that enum. A parent must also
// come before its children, since the build loops read the parent's entry while making the child.
// The hips use kCount as their parent to mean none.
const std::array<BoneDef, bones::kCount>& Defs() {
    static const std::array<BoneDef, bones::kCount> defs = {{
        {"Hips",
         MuscleGroup::Hips,
         bones::kCount,
         {0, 0.93f, 0},
         Shape::Box,
         {0.30f, 0.20f, 0.20f},
         {0, 0, 0},
         0.16f,
         {0, 0, 0},
         0,
         0},
        {"Spine",
         MuscleGroup::Spine,
         bones::kHips,
         {0, 1.03f, 0},
         Shape::Box,
         {0.32f, 0.38f, 0.21f},
         {0, 0.20f, 0},
         0.23f,
         {-30, 30, 0},
         25,
         25},
        {"Head",
         MuscleGroup::Head,
         bones::kSpine,
         {0, 1.44f, 0},
         Shape::Sphere,
         {0.13f, 0, 0},
         {0, 0.13f, 0},
         0.08f,
         {-40, 40, 0},
         45,
         35},
        {"LeftArm",
         MuscleGroup::Arm,
         bones::kSpine,
         {-0.22f, 1.39f, 0},
         Shape::Capsule,
         {0.05f, 0.28f, 0},
         {0, -0.14f, 0},
         0.03f,
         {-100, 100, 0},
         80,
         120},
        {"LeftForeArm",
         MuscleGroup::Arm,
         bones::kLeftArm,
         {-0.22f, 1.11f, 0},
         Shape::Capsule,
         {0.045f, 0.24f, 0},
         {0, -0.12f, 0},
         0.022f,
         {-140, 10, 0},
         10,
         20},
        {"LeftHand",
         MuscleGroup::Hand,
         bones::kLeftForeArm,
         {-0.22f, 0.87f, 0},
         Shape::Sphere,
         {0.05f, 0, 0},
         {0, -0.05f, 0},
         0.008f,
         {-60, 60, 0},
         30,
         40},
        {"RightArm",
         MuscleGroup::Arm,
         bones::kSpine,
         {0.22f, 1.39f, 0},
         Shape::Capsule,
         {0.05f, 0.28f, 0},
         {0, -0.14f, 0},
         0.03f,
         {-100, 100, 0},
         80,
         120},
        {"RightForeArm",
         MuscleGroup::Arm,
         bones::kRightArm,
         {0.22f, 1.11f, 0},
         Shape::Capsule,
         {0.045f, 0.24f, 0},
         {0, -0.12f, 0},
         0.022f,
         {-140, 10, 0},
         10,
         20},
        {"RightHand",
         MuscleGroup::Hand,
         bones::kRightForeArm,
         {0.22f, 0.87f, 0},
         Shape::Sphere,
         {0.05f, 0, 0},
         {0, -0.05f, 0},
         0.008f,
         {-60, 60, 0},
         30,
         40},
        {"LeftUpLeg",
         MuscleGroup::Leg,
         bones::kHips,
         {-0.10f, 0.90f, 0},
         Shape::Capsule,
         {0.07f, 0.40f, 0},
         {0, -0.20f, 0},
         0.11f,
         {-110, 40, 0},
         30,
         45},
        {"LeftLeg",
         MuscleGroup::Leg,
         bones::kLeftUpLeg,
         {-0.10f, 0.50f, 0},
         Shape::Capsule,
         {0.06f, 0.41f, 0},
         {0, -0.205f, 0},
         0.06f,
         {-5, 145, 0},
         5,
         5},
        {"LeftFoot",
         MuscleGroup::Foot,
         bones::kLeftLeg,
         {-0.10f, kAnkle, 0},
         Shape::Box,
         {0.11f, 0.09f, 0.25f},
         {0, -0.045f, 0.06f},
         0.018f,
         {-40, 40, 0},
         20,
         20},
        {"RightUpLeg",
         MuscleGroup::Leg,
         bones::kHips,
         {0.10f, 0.90f, 0},
         Shape::Capsule,
         {0.07f, 0.40f, 0},
         {0, -0.20f, 0},
         0.11f,
         {-110, 40, 0},
         30,
         45},
        {"RightLeg",
         MuscleGroup::Leg,
         bones::kRightUpLeg,
         {0.10f, 0.50f, 0},
         Shape::Capsule,
         {0.06f, 0.41f, 0},
         {0, -0.205f, 0},
         0.06f,
         {-5, 145, 0},
         5,
         5},
        {"RightFoot",
         MuscleGroup::Foot,
         bones::kRightLeg,
         {0.10f, kAnkle, 0},
         Shape::Box,
         {0.11f, 0.09f, 0.25f},
         {0, -0.045f, 0.06f},
         0.018f,
         {-40, 40, 0},
         20,
         20},
    }};
    return defs;
}

// Both size and centre take the scale, so the collider keeps its place on the bone. At s = 2 the
// head becomes a sphere of radius 0.26 centred 0.26 above its joint.
Collider* AddCollider(GameObject& go, const BoneDef& boneShape, float s) {
    // Each shape must have a case that sets this; it is dereferenced after the switch, so a new
    // Shape without one would crash there.
    Collider* c = nullptr;
    switch (boneShape.shape) {
        case Shape::Box: {
            auto* box = go.AddComponent<BoxCollider>();
            box->SetSize(boneShape.size * s);
            c = box;
            break;
        }
        case Shape::Sphere: {
            auto* sphere = go.AddComponent<SphereCollider>();
            sphere->SetRadius(boneShape.size.x * s);
            c = sphere;
            break;
        }
        case Shape::Capsule: {
            auto* cap = go.AddComponent<CapsuleCollider>();
            cap->SetRadius(boneShape.size.x * s);
            cap->SetHeight(boneShape.size.y * s);
            cap->SetDirection(1);
            c = cap;
            break;
        }
    }
    c->SetCenter(boneShape.center * s);
    return c;
}

}  // namespace

namespace bones {
const char* ShortName(Bone bone) {
    return bone < kCount ? Defs()[bone].name : "";
}
std::string Name(Bone bone) {
    return std::string(kPrefix) + ShortName(bone);
}
// kCount, which stands for no bone, falls into the Prop group rather than reading past the table.
MuscleGroup GroupOf(Bone bone) {
    return bone < kCount ? Defs()[bone].group : MuscleGroup::Prop;
}
// Gives kCount for the hips and for kCount itself, so a walk up the parents ends there: LeftHand,
// LeftForeArm, LeftArm, Spine, Hips, kCount.
Bone ParentOf(Bone bone) {
    return bone < kCount ? Defs()[bone].parent : kCount;
}
}  // namespace bones

CharacterRig BuildCharacter(World& world, const CharacterDescription& d) {
    GameObject* go = world.CreateObject(d.name, d.parent);
    // Posed before the rig is built, because the physical bones copy the world poses of targets
    // that hang under this object.
    go->transform().SetPositionAndRotation(d.position, d.rotation);
    return BuildCharacterInto(*go, d);
}

CharacterRig BuildCharacterInto(GameObject& object, const CharacterDescription& d) {
    World& world = object.world();
    // The table describes a body 1.7 high, so a height of 3.4 gives 2 and doubles all lengths.
    // Masses do not use this scale; they come from totalMass.
    const float s = d.height / 1.7f;
    const auto& defs = Defs();
    CharacterRig rig;
    rig.object = &object;
    object.SetLayer(d.layer);
    Transform& base = object.transform();

    // Target skeleton.
    GameObject* ragdollRoot = world.CreateObject("Ragdoll", &base);
    // FindCharacterRig looks up "Ragdoll", "Targets", "Root" and the foot targets by these literal
    // names, so a rename has to be made in both places.
    GameObject* targets = world.CreateObject("Targets", &base);
    ragdollRoot->SetLayer(d.layer);
    targets->SetLayer(d.layer);
    GameObject* root = world.CreateObject("Root", &targets->transform());
    // Starts at the hips' rest height, not the standing height, so that the bodies are made in the
    // straight pose.
    root->transform().SetLocalPosition(Vec3{0, defs[bones::kHips].origin.y, 0} * s);
    rig.root = &root->transform();
    for (int i = 0; i < bones::kCount; ++i) {
        const BoneDef& boneShape = defs[static_cast<size_t>(i)];
        Transform* parent =
            boneShape.parent == bones::kCount ? rig.root : rig.targetBones[boneShape.parent];
        // The hips are measured from their own origin, which gives a zero offset and sets them
        // exactly on Root.
        Vec3 parentOrigin = boneShape.parent == bones::kCount ? defs[bones::kHips].origin
                                                              : defs[boneShape.parent].origin;
        GameObject* bone = world.CreateObject(bones::Name(static_cast<Bone>(i)), parent);
        bone->SetLayer(d.layer);
        bone->transform().SetLocalPosition((boneShape.origin - parentOrigin) * s);
        rig.targetBones[i] = &bone->transform();
    }
    // Children of Targets rather than Root, so they stay on the ground when Root is lowered below
    // or moved later.
    GameObject* footL = world.CreateObject("FootTargetL", &targets->transform());
    GameObject* footR = world.CreateObject("FootTargetR", &targets->transform());
    footL->transform().SetLocalPosition(defs[bones::kLeftFoot].origin * s);
    footR->transform().SetLocalPosition(defs[bones::kRightFoot].origin * s);
    rig.footL = &footL->transform();
    rig.footR = &footR->transform();

    // The left leg is added before the right one, and FindCharacterRig relies on that order to
    // tell them apart.
    auto* legL = targets->AddComponent<LegIK>();
    legL->upper = rig.targetBones[bones::kLeftUpLeg];
    legL->lower = rig.targetBones[bones::kLeftLeg];
    legL->foot = rig.targetBones[bones::kLeftFoot];
    legL->target = rig.footL;
    auto* legR = targets->AddComponent<LegIK>();
    legR->upper = rig.targetBones[bones::kRightUpLeg];
    legR->lower = rig.targetBones[bones::kRightLeg];
    legR->foot = rig.targetBones[bones::kRightFoot];
    legR->target = rig.footR;
    auto* lookAt = targets->AddComponent<LookAtIK>();
    lookAt->head = rig.targetBones[bones::kHead];
    lookAt->spine = rig.targetBones[bones::kSpine];
    auto* animator = targets->AddComponent<PoseAnimator>();
    animator->skeleton = rig.root;
    rig.legL = legL;
    rig.legR = legR;
    rig.lookAt = lookAt;
    rig.animator = animator;

    // Physical bones, nested like the skeleton, placed on their targets.
    auto* ragdoll = object.AddComponent<ActiveRagdoll>();
    // Bodies made so far, by bone number, so that a child's joint can connect to its parent's
    // body.
    std::array<Rigidbody*, bones::kCount> bodies{};
    std::vector<Collider*> colliders;
    for (int i = 0; i < bones::kCount; ++i) {
        const BoneDef& boneShape = defs[static_cast<size_t>(i)];
        Transform* parent = boneShape.parent == bones::kCount ? &ragdollRoot->transform()
                                                              : rig.physicalBones[boneShape.parent];
        GameObject* bone = world.CreateObject(bones::Name(static_cast<Bone>(i)), parent);
        bone->SetLayer(d.layer);
        Transform* target = rig.targetBones[i];
        // A world pose, so the bone lands on its target whatever its parent's transform is. Target
        // and body must coincide here, as the joint below takes this pose as its zero.
        bone->transform().SetPositionAndRotation(target->Position(), target->Rotation());
        rig.physicalBones[i] = &bone->transform();
        auto* rb = bone->AddComponent<Rigidbody>();
        rb->SetMass(d.totalMass * boneShape.massShare / 0.955f);
        rb->SetDrag(0.05f);
        rb->SetAngularDrag(0.5f);
        rb->SetSolverIterations(12);
        rb->SetNeverSleep(true);
        bodies[static_cast<size_t>(i)] = rb;
        colliders.push_back(AddCollider(*bone, boneShape, s));
        // The hips have no parent body to hang from, so they stay free of any joint.
        if (boneShape.parent != bones::kCount) {
            auto* joint = bone->AddComponent<ConfigurableJoint>();
            joint->axis = Vec3::Right();
            joint->secondaryAxis = Vec3::Up();
            joint->lowAngularXLimit = boneShape.limitX.x;
            joint->highAngularXLimit = boneShape.limitX.y;
            joint->angularYLimit = boneShape.limitY;
            joint->angularZLimit = boneShape.limitZ;
            joint->SetConnectedBody(bodies[boneShape.parent]);
            joint->Apply();
        }
        Muscle m;
        m.name = boneShape.name;
        m.group = boneShape.group;
        m.rigidbody = rb;
        // Finds the joint added just above; the hips were given none.
        m.joint = bone->GetComponent<ConfigurableJoint>();
        m.target = target;
        // Works as a muscle index because one muscle is added per bone in table order, so on a new
        // ragdoll both numbers agree. Skipping a bone or adding a muscle earlier would shift them.
        m.parentIndex = boneShape.parent == bones::kCount ? -1 : static_cast<int>(boneShape.parent);
        ragdoll->AddMuscle(std::move(m));
    }
    // Joint limits are measured from the straight pose the bodies were made in; the target then
    // stands with the knees a little bent.
    rig.root->SetLocalPosition(Vec3{0, kStandingRoot, 0} * s);
    // Solved once now, so the target already has its bent knees before the first physics step. The
    // physical bones hang under Ragdoll, not Root, and stay straight until the muscles move them.
    legL->Solve();
    legR->Solve();

    // The body does not collide with itself; joints keep the limbs apart.
    PhysicsWorld& physics = world.GetSystem<PhysicsWorld>();
    // Each unordered pair is visited once: 15 colliders make 105 pairs. Starting b at a + 1 also
    // keeps a collider from being paired with itself.
    for (size_t a = 0; a < colliders.size(); ++a)
        for (size_t b = a + 1; b < colliders.size(); ++b)
            physics.IgnoreCollision(*colliders[a], *colliders[b]);

    ragdoll->SetPinWeight(d.pinWeight);
    ragdoll->SetMuscleWeight(d.muscleWeight);
    // Has to follow the loop that adds the muscles, since it sets weights on the muscles already
    // in the ragdoll.
    ApplyGroupWeights(*ragdoll, d.groupWeights);
    animator->gait = d.gait;
    animator->gaitFootL = rig.footL;
    animator->gaitFootR = rig.footR;
    ragdoll->SetSolvers({legL, legR}, lookAt, animator);
    auto* stand = object.AddComponent<StandBehaviour>();
    // A length like the others, so it grows with the body: the default 0.45 becomes 0.9 for a
    // character 3.4 high.
    stand->knockOutDistance = d.knockOutDistance * s;
    auto* fall = object.AddComponent<FallBehaviour>();
    // The order is part of the contract: ActiveRagdoll expects the FallBehaviour to be the last
    // one added.
    ragdoll->AddBehaviour(stand);
    ragdoll->AddBehaviour(fall);

    rig.ragdoll = ragdoll;
    rig.hip = rig.physicalBones[bones::kHips];
    rig.head = rig.physicalBones[bones::kHead];
    rig.ankleL = rig.physicalBones[bones::kLeftFoot];
    rig.ankleR = rig.physicalBones[bones::kRightFoot];
    return rig;
}

// Groups that are not listed keep the weights their muscles already have. If a group is listed
// twice, the later entry wins.
void ApplyGroupWeights(ActiveRagdoll& ragdoll, const std::vector<GroupWeights>& weights) {
    for (const GroupWeights& g : weights)
        ragdoll.SetMuscleWeights(g.group, g.muscleWeight, g.pinWeight, g.mappingWeight,
                                 g.muscleDamper);
}

// Only looks parts up and changes nothing on the object. Parts it can't find are left null, so
// callers must check before using them.
CharacterRig FindCharacterRig(GameObject& object) {
    CharacterRig rig;
    rig.object = &object;
    rig.ragdoll = object.GetComponent<ActiveRagdoll>();
    Transform& base = object.transform();
    Transform* ragdollRoot = base.Find("Ragdoll");
    Transform* targets = base.Find("Targets");
    // Without both subtrees only object and ragdoll are filled in, and ragdoll may itself be null.
    if (!ragdollRoot || !targets) return rig;
    rig.root = targets->Find("Root");
    rig.footL = targets->Find("FootTargetL");
    rig.footR = targets->Find("FootTargetR");
    for (int i = 0; i < bones::kCount; ++i) {
        std::string name = bones::Name(static_cast<Bone>(i));
        // The two skeletons share bone names, so each is searched from its own root; a search from
        // the character object would not tell them apart.
        rig.physicalBones[i] = ragdollRoot->gameObject().transform().FindDeep(name);
        rig.targetBones[i] = rig.root ? rig.root->FindDeep(name) : nullptr;
    }
    auto legs = targets->gameObject().GetComponents<LegIK>();
    // With fewer than two solvers left and right can't be told apart, so both stay null instead of
    // one being guessed.
    if (legs.size() >= 2) {
        rig.legL = legs[0];
        rig.legR = legs[1];
    }
    rig.lookAt = targets->gameObject().GetComponent<LookAtIK>();
    rig.animator = targets->gameObject().GetComponent<PoseAnimator>();
    rig.hip = rig.physicalBones[bones::kHips];
    rig.head = rig.physicalBones[bones::kHead];
    rig.ankleL = rig.physicalBones[bones::kLeftFoot];
    rig.ankleR = rig.physicalBones[bones::kRightFoot];
    return rig;
}

}  // namespace platform
