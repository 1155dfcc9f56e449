/*
 * Times one step of a scene through our layer against the same bodies in a bare Bullet world.
 * Measure builds an OurWorld, then a BareWorld that copies its bodies, static pieces, joints and
 * ragdoll settings. Before each timed pair Follow brings the copy to our state, then each side's
 * Step is timed, in alternating order. The bare side drives the ragdoll and the bar by hand and
 * reads back poses and contacts. RunPhysicsBench does this for the three Props variants and prints
 * means, medians and ratios. BareWorld keeps pointers into OurWorld, so OurWorld has to outlive
 * it.
 */
#include "bench/suite/physics_bench.h"

#include <fmt/format.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <unordered_map>
#include <utility>
#include <vector>

#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/physics_world_impl.h"
#include "platform/physics/rigidbody.h"
#include "platform/ragdoll/active_ragdoll.h"
#include "platform/ragdoll/character_builder.h"
#include "platform/render/mesh_renderer.h"

namespace bench {

using namespace platform;
using namespace platform::physics_detail;

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kProps = 300;
constexpr int kSteps = 900;
// Untimed steps before the resting variant is measured: long enough for the props that fell
// onto the course to settle. Heaps touching each other jitter on for long after, so those out
// of the bar's reach are then put to sleep, as a level's props are once nothing touches them.
constexpr int kSettleSteps = 420;
// Distance along z from the bar's centre. The bar is 2.6 long, so its ends reach 1.3 from the
// centre, and 1.5 leaves 0.2 to spare.
constexpr float kBarReach = 1.5f;

// Turns a kinematic bar over the course, keeping props moving.
class Sweeper : public Component {
public:
    float degreesPerSecond = 90;
    // The angle is worked out anew from the clock each time. At 90 degrees a second a step of 1/60
    // s turns the bar by 1.5 degrees.
    void FixedUpdate() override {
        auto* rb = GetComponent<Rigidbody>();
        float angle = static_cast<float>(world().time().fixedTime + kDt) * degreesPerSecond;
        rb->MoveRotation(Quat::Euler(0, angle, 0));
    }
};

// Hears contacts, as the game's bone relays and props that react to hits do.
class ContactCounter : public Component {
public:
    int contacts = 0;
    void OnCollisionEnter(const Collision& c) override { contacts += c.ContactCount(); }
    void OnCollisionStay(const Collision& c) override { contacts += c.ContactCount(); }
};

// A script on a prop that ignores contacts, like a colour or a sound hook.
class Idler : public Component {
public:
    // Empty, so its cost is that of the world reaching and calling it each frame.
    void Update() override {}
};

// What the props carry besides their body: nothing (the physics alone), or what a level's
// props carry (a renderer, a script, and on every fourth one a contact listener); resting: the
// dressed props measured once most of them have settled and sleep, as in most of a level.
enum class Props { Bare, Dressed, Resting };

// The scene built through our layer: a walled course, a ragdoll, a turning bar and 300 props. The
// props' positions, turns and masses come from the loop index alone, so each run starts from the
// same layout.
struct OurWorld {
    World world;
    CharacterRig rig;

    explicit OurWorld(Props props) {
        auto ground = [&](Vec3 center, Vec3 size) {
            GameObject* go = world.CreateObject("Ground");
            go->SetLayer(layers::kWater);
            go->transform().SetPosition(center);
            go->AddComponent<BoxCollider>()->SetSize(size);
        };
        // The floor's top lies at y = 0 (centre -0.5, height 1) and runs from z = -2 to 42. The
        // side walls have their inner faces at x = -1.5 and 1.5, right at the floor's edges.
        ground({0, -0.5f, 20}, {3, 1, 44});
        ground({-1.6f, 0.3f, 20}, {0.2f, 0.6f, 44});
        ground({1.6f, 0.3f, 20}, {0.2f, 0.6f, 44});
        for (int i = 0; i < 6; ++i)
            ground({0, 0.15f, 8.0f + 5.0f * static_cast<float>(i)}, {3, 0.3f, 0.4f});
        rig = BuildCharacter(world, {});
        for (Transform* bone : rig.physicalBones) bone->gameObject().AddComponent<ContactCounter>();
        GameObject* bar = world.CreateObject("Bar");
        bar->transform().SetPosition({0, 0.4f, 22});
        auto* barBody = bar->AddComponent<Rigidbody>();
        barBody->SetIsKinematic(true);
        bar->AddComponent<BoxCollider>()->SetSize({2.6f, 0.3f, 0.3f});
        bar->AddComponent<Sweeper>();
        for (int i = 0; i < kProps; ++i) {
            GameObject* go = world.CreateObject("Prop");
            // Five across, twelve rows, five layers: 5 * 12 * 5 = 300. Prop 137 gets col 2, row 27
            // % 12 = 3 and layer 2, which puts it at x 0, y 1.9, z 13.7.
            int col = i % 5, row = (i / 5) % 12, layer = i / 60;
            go->transform().SetPosition(
                {-1.0f + 0.5f * static_cast<float>(col), 0.5f + 0.7f * static_cast<float>(layer),
                 6.0f + 2.5f * static_cast<float>(row) + 0.1f * static_cast<float>(layer)});
            go->transform().SetRotation(
                Quat::Euler(static_cast<float>(i * 37 % 90), static_cast<float>(i * 53 % 90), 0));
            auto* rb = go->AddComponent<Rigidbody>();
            rb->SetMass(0.5f + static_cast<float>(i % 7) * 0.3f);
            if (i % 3 == 0)
                go->AddComponent<SphereCollider>()->SetRadius(0.18f);
            else
                go->AddComponent<BoxCollider>()->SetSize({0.35f, 0.3f, 0.35f});
            // Dressed and Resting build the same props; they differ only in the settling that
            // Measure does. Every fourth prop, 75 of 300, hears contacts.
            if (props != Props::Bare) {
                go->AddComponent<MeshRenderer>()->SetShape(i % 3 == 0 ? MeshKind::Sphere
                                                                      : MeshKind::Box);
                go->AddComponent<Idler>();
                if (i % 4 == 0) go->AddComponent<ContactCounter>();
            }
        }
        // Without settling steps BareWorld reads the bodies and joints before the first Tick, so
        // the physics world is flushed here.
        world.GetSystem<PhysicsWorld>().Flush();
    }
    void Step() { world.Tick(kDt); }
};

// The same bodies, shapes and constraints in a bare Bullet world, driven by hand.
struct BareWorld {
    // Bullet's world keeps raw pointers to config, dispatcher, broadphase and solver, so they are
    // declared before it and destroyed after it. Constraints come after objects for the same
    // reason: they go before the bodies they link.
    std::unique_ptr<btSoftBodyRigidBodyCollisionConfiguration> config;
    std::unique_ptr<RestingDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<IslandSolver> solver;
    std::unique_ptr<btSoftRigidDynamicsWorld> world;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::vector<std::unique_ptr<btTypedConstraint>> constraints;
    std::vector<btTransform> poses;
    std::vector<std::pair<const btRigidBody*, btRigidBody*>> mirror;  // our body, its copy
    const btDiscreteDynamicsWorld* ourWorld = nullptr;
    btRigidBody* bar = nullptr;
    double time = 0;
    int touching = 0;

    // One driven bone. parent is an index into muscles, and a negative one means no parent.
    struct BareMuscle {
        btRigidBody* body;
        int parent;
        btTransform target;  // fixed: the character stands still
        Vec3 comLocal;
        Quat parentTargetInverse;
    };
    std::vector<BareMuscle> muscles;
    float pinStrength, muscleSpring, muscleDamping, maxAccel, falloff, pinWeight;

    explicit BareWorld(OurWorld& ours) {
        config = std::make_unique<btSoftBodyRigidBodyCollisionConfiguration>();
        dispatcher = std::make_unique<RestingDispatcher>(config.get());
        broadphase = std::make_unique<btDbvtBroadphase>();
        // Our dispatcher and solver: the same contact tests, and each island solved with the
        // iterations its bodies ask for.
        solver = std::make_unique<IslandSolver>();
        world = std::make_unique<btSoftRigidDynamicsWorld>(dispatcher.get(), broadphase.get(),
                                                           solver.get(), config.get());
        // Only active objects then get their bounds refreshed in a step, so sleeping ones cost
        // less, and one moved by hand needs its own update, as Step does for the bar.
        world->setForceUpdateAllAabbs(false);
        WorldImpl& impl = ours.world.GetSystem<PhysicsWorld>().Impl();
        world->setGravity(impl.world->getGravity());
        ourWorld = impl.world.get();
        std::unordered_map<const btCollisionObject*, btCollisionObject*> copies;
        // Shapes are shared: they are read-only while simulating.
        for (Body* b : impl.order) {
            btRigidBody& src = *b->body;
            // Bullet stores inverses, so mass and inertia are inverted back: an inverse mass of
            // 0.5 gives 2. Zero stays zero, which Bullet reads as a body that forces cannot move.
            float mass = src.getInvMass() > 0 ? 1.0f / src.getInvMass() : 0.0f;
            btVector3 inertia = src.getInvInertiaDiagLocal();
            for (int k = 0; k < 3; ++k) inertia[k] = inertia[k] > 0 ? 1.0f / inertia[k] : 0;
            btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, src.getCollisionShape(),
                                                          inertia);
            auto body = std::make_unique<btRigidBody>(info);
            body->setWorldTransform(src.getWorldTransform());
            body->setInterpolationWorldTransform(src.getWorldTransform());
            body->setCollisionFlags(src.getCollisionFlags());
            body->setDamping(src.getLinearDamping(), src.getAngularDamping());
            // For two surfaces of friction 0.36 each side stores 0.6, and Bullet's product is 0.36
            // again, the same as their average. For unequal surfaces it is only close: 0.25 and
            // 0.81 give 0.45 against an average of 0.53.
            body->setFriction(
                std::sqrt(src.getFriction()));  // our layer averages, Bullet multiplies
            body->setRestitution(src.getRestitution());
            body->setSleepingThresholds(src.getLinearSleepingThreshold(),
                                        src.getAngularSleepingThreshold());
            body->setCcdMotionThreshold(src.getCcdMotionThreshold());
            body->setCcdSweptSphereRadius(src.getCcdSweptSphereRadius());
            body->forceActivationState(src.getActivationState());
            body->setUserIndex2(src.getUserIndex2());
            // The collision flags have to be set before this call, which picks the collision group
            // from them and gives a dynamic body the world's gravity. The body's own gravity is
            // therefore set after it.
            world->addRigidBody(body.get());
            body->setGravity(src.getGravity());
            if (b->rb->gameObject().Name() == "Bar") bar = body.get();
            copies[&src] = body.get();
            mirror.emplace_back(&src, body.get());
            objects.push_back(std::move(body));
        }
        // Plain collision objects with no mass. The filter mask leaves out other static objects,
        // so the course pieces are not tested against each other.
        for (auto& [c, b] : impl.statics) {
            auto obj = std::make_unique<btCollisionObject>();
            obj->setCollisionShape(b->object->getCollisionShape());
            obj->setWorldTransform(b->object->getWorldTransform());
            obj->setCollisionFlags(b->object->getCollisionFlags());
            obj->setFriction(std::sqrt(b->object->getFriction()));
            world->addCollisionObject(
                obj.get(), btBroadphaseProxy::StaticFilter,
                btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
            objects.push_back(std::move(obj));
        }
        for (auto& j : impl.joints) {
            // Joints of another type are skipped. The bodies must have been copied already,
            // because copies.at throws on a missing one.
            auto* g = dynamic_cast<btGeneric6DofSpring2Constraint*>(j->constraint.get());
            if (!g) continue;
            auto* a = static_cast<btRigidBody*>(copies.at(&g->getRigidBodyA()));
            auto* b = static_cast<btRigidBody*>(copies.at(&g->getRigidBodyB()));
            auto c = std::make_unique<btGeneric6DofSpring2Constraint>(
                *a, *b, g->getFrameOffsetA(), g->getFrameOffsetB(), g->getRotationOrder());
            btVector3 v;
            g->getLinearLowerLimit(v);
            c->setLinearLowerLimit(v);
            g->getLinearUpperLimit(v);
            c->setLinearUpperLimit(v);
            g->getAngularLowerLimit(v);
            c->setAngularLowerLimit(v);
            g->getAngularUpperLimit(v);
            c->setAngularUpperLimit(v);
            c->setOverrideNumSolverIterations(g->getOverrideNumSolverIterations());
            world->addConstraint(c.get(), true);
            constraints.push_back(std::move(c));
        }
        // The body does not collide with itself.
        std::vector<btRigidBody*> bones;
        // bones follows the order of Muscles(), so i and parentIndex name the same bone in both
        // lists.
        ActiveRagdoll& ragdoll = *ours.rig.ragdoll;
        for (const Muscle& m : ragdoll.Muscles())
            bones.push_back(static_cast<btRigidBody*>(copies.at(m.rigidbody->Internal()->body)));
        for (size_t a = 0; a < bones.size(); ++a)
            for (size_t b = 0; b < bones.size(); ++b)
                if (a != b) bones[a]->setIgnoreCollisionCheck(bones[b], true);
        for (size_t i = 0; i < ragdoll.Muscles().size(); ++i) {
            const Muscle& m = ragdoll.Muscles()[i];
            BareMuscle bm;
            bm.body = bones[i];
            bm.parent = m.parentIndex;
            bm.target = btTransform(ToBt(m.target->Rotation()), ToBt(m.target->Position()));
            bm.comLocal = m.rigidbody->CenterOfMass();
            muscles.push_back(bm);
        }
        pinStrength = ragdoll.pinStrength;
        muscleSpring = ragdoll.muscleSpring;
        muscleDamping = ragdoll.muscleDamping;
        maxAccel = ragdoll.maxMuscleAcceleration;
        falloff = ragdoll.pinDistanceFalloff;
        pinWeight = ragdoll.PinWeight();
        poses.resize(objects.size());
    }

    // Everything is taken out of the Bullet world while it still exists; constraints go first,
    // since they refer to bodies. upcast returns null for plain collision objects, which need the
    // other remove call.
    ~BareWorld() {
        for (auto& c : constraints) world->removeConstraint(c.get());
        for (auto& o : objects) {
            if (auto* rb = btRigidBody::upcast(o.get()))
                world->removeRigidBody(rb);
            else
                world->removeCollisionObject(o.get());
        }
    }

    // Holds the character at its target pose with two drives: a pin that steers each bone's linear
    // velocity, and a muscle torque that turns it. Torques are gathered until the step and
    // transforms do not change here, so a parent may come before or after its child.
    void DriveRagdoll() {
        for (BareMuscle& m : muscles) {
            btRigidBody& b = *m.body;
            btVector3 targetCom = m.target * ToBt(m.comLocal);
            btVector3 err = targetCom - b.getCenterOfMassPosition();
            // The pin weakens with distance: at falloff 5 an error of 0.2 leaves 1 / (1 + 5 *
            // 0.04) = 0.83 of pinWeight.
            float w = pinWeight / (1.0f + falloff * err.length2());
            btVector3 v = b.getLinearVelocity();
            // err * pinStrength / kDt is the velocity that closes that share of the gap in one
            // step; w blends from the current velocity (0) to it (1). An error of 0.01 at strength
            // 1 asks for 0.6 a second.
            b.setLinearVelocity(v + (err * (pinStrength / kDt) - v) * w);
            btQuaternion desired = m.target.getRotation();
            btVector3 parentSpin(0, 0, 0);
            btRigidBody* parent =
                m.parent >= 0 ? muscles[static_cast<size_t>(m.parent)].body : nullptr;
            if (parent) {
                const btTransform& pt = muscles[static_cast<size_t>(m.parent)].target;
                // The child's target is taken relative to its parent's target and put on the
                // parent's real rotation, so a leaning parent takes its child's goal along.
                desired = parent->getWorldTransform().getRotation() *
                          (pt.getRotation().inverse() * desired);
                parentSpin = parent->getAngularVelocity();
            }
            btQuaternion e = (desired * b.getWorldTransform().getRotation().inverse()).normalized();
            // e and -e are the same rotation; with w at 0 or above the turn is the short way
            // round, 90 degrees back instead of 270 forward.
            if (e.w() < 0) e = -e;
            // Sine of half the angle. The max keeps rounding from handing sqrt a negative number,
            // and at 1e-6 or below there is no usable axis, so the error stays zero.
            float s = std::sqrt(std::max(1.0f - e.w() * e.w(), 0.0f));
            btVector3 axisAngle(0, 0, 0);
            if (s > 1e-6f)
                axisAngle =
                    btVector3(e.x(), e.y(), e.z()) / s * (2.0f * std::acos(std::min(e.w(), 1.0f)));
            // A damped spring on the angular error. Damping works on the spin relative to the
            // parent, so a limb carried along by its parent is not braked.
            btVector3 accel =
                axisAngle * muscleSpring - (b.getAngularVelocity() - parentSpin) * muscleDamping;
            if (accel.length() > maxAccel) accel *= maxAccel / accel.length();
            // Inertia times acceleration, so light and heavy bones answer alike to the same error.
            // The opposite torque on the parent keeps the pair from adding net spin to the
            // character.
            btVector3 torque = b.getInvInertiaTensorWorld().inverse() * accel;
            b.applyTorque(torque);
            if (parent) parent->applyTorque(-torque);
        }
    }

    // Puts every body where ours is, moving as ours moves, so that the next step of both worlds
    // does the same work: two free-running worlds drift apart within a second (a different
    // solver order, friction rounded apart) and then measure two simulations, not our layer.
    void Follow() {
        // Our world settles its solver iterations at its first step (the most any body asks).
        world->getSolverInfo() = ourWorld->getSolverInfo();
        for (auto [src, dst] : mirror) {
            dst->setWorldTransform(src->getWorldTransform());
            dst->setInterpolationWorldTransform(src->getInterpolationWorldTransform());
            dst->setLinearVelocity(src->getLinearVelocity());
            dst->setAngularVelocity(src->getAngularVelocity());
            dst->setInterpolationLinearVelocity(src->getInterpolationLinearVelocity());
            dst->setInterpolationAngularVelocity(src->getInterpolationAngularVelocity());
            // Sleep state and timer are copied too, so a body asleep in our world is asleep here.
            // The force variant is needed because setActivationState will not leave the states
            // that disable deactivation or simulation.
            dst->forceActivationState(src->getActivationState());
            dst->setDeactivationTime(src->getDeactivationTime());
        }
    }

    void Step() {
        DriveRagdoll();
        float angle = static_cast<float>(time + kDt) * 90.0f;
        btTransform t = bar->getWorldTransform();
        t.setRotation(ToBt(Quat::Euler(0, angle, 0)));
        bar->setWorldTransform(t);
        bar->activate(true);
        world->updateSingleAabb(bar);
        // With 0 substeps allowed Bullet takes one step of exactly kDt and carries no remainder
        // over.
        world->stepSimulation(kDt, 0, kDt);
        time += kDt;
        // What a game needs back at least: poses and contacts.
        for (size_t i = 0; i < objects.size(); ++i)
            if (objects[i]->isActive()) poses[i] = objects[i]->getWorldTransform();
        // Counts touching pairs, not points: a manifold counts once, at its first point no more
        // than 0.005 apart. Bullet also keeps points with a wider gap, and those do not count.
        touching = 0;
        int n = dispatcher->getNumManifolds();
        for (int i = 0; i < n; ++i) {
            btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
            for (int p = 0; p < m->getNumContacts(); ++p)
                if (m->getContactPoint(p).getDistance() <= 0.005f) {
                    ++touching;
                    break;
                }
        }
    }
};

struct Figures {
    // Times in microseconds a step. Measure fills this struct by position, so the order of the
    // fields matters.
    double ourMean = 0, ourMedian = 0, bareMean = 0, bareMedian = 0;
    // Of our step over the bare one, step by step: one slow step on either side (a page fault,
    // the machine's other work) moves a mean but hardly a median.
    double medianStepRatio = 0;
    float hips = 0;
    int sleeping = 0;  // props asleep when timing began
};

// Picks props by name, because the bones and the bar have a Rigidbody too.
int SleepingProps(World& world) {
    int n = 0;
    for (Rigidbody* rb : world.FindObjectsOfType<Rigidbody>())
        if (rb->gameObject().Name() == "Prop" && rb->IsSleeping()) ++n;
    return n;
}

Figures Measure(Props props) {
    using Clock = std::chrono::steady_clock;
    OurWorld ours(props);
    if (props == Props::Resting) {
        for (int i = 0; i < kSettleSteps; ++i) ours.Step();
        for (Rigidbody* rb : ours.world.FindObjectsOfType<Rigidbody>())
            if (rb->gameObject().Name() == "Prop" &&
                std::abs(rb->transform().Position().z - 22.0f) > kBarReach)
                rb->Sleep();
        ours.Step();  // untimed: Bullet wakes what an awake neighbour still touches
    }
    const int sleeping = SleepingProps(ours.world);
    // Built after the settling, so it copies the poses and sleep states from which timing starts.
    BareWorld bare(ours);
    std::vector<double> ourTimes, bareTimes;
    ourTimes.reserve(kSteps);
    bareTimes.reserve(kSteps);
    auto timed = [](auto& side) {
        auto start = Clock::now();
        side.Step();
        return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    };
    // Side by side, step for step, so both see the same machine load; each step both start from
    // our world's state (untimed), and they take turns going first.
    for (int i = 0; i < kSteps; ++i) {
        // Has to come before both steps: after ours, the bare world would start one step ahead.
        bare.Follow();
        if (i % 2 == 0) {
            ourTimes.push_back(timed(ours));
            bareTimes.push_back(timed(bare));
        } else {
            bareTimes.push_back(timed(bare));
            ourTimes.push_back(timed(ours));
        }
    }
    auto mean = [](const std::vector<double>& v) {
        double s = 0;
        for (double x : v) s += x;
        return s / static_cast<double>(v.size());
    };
    auto median = [](std::vector<double> v) {
        // With an even count this takes the upper of the two middle values, index 450 of 900. v is
        // a copy, so the caller's list keeps its step order for the ratios below.
        std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    std::vector<double> ratios;
    for (size_t i = 0; i < ourTimes.size(); ++i)
        if (bareTimes[i] > 0) ratios.push_back(ourTimes[i] / bareTimes[i]);
    return {mean(ourTimes), median(ourTimes),           mean(bareTimes), median(bareTimes),
            median(ratios), ours.rig.hip->Position().y, sleeping};
}

}  // namespace

int RunPhysicsBench(std::ostream& out) {
    out << fmt::format(
        "physics bench: 1 ragdoll ({} bones, contacts heard), {} props, {} steps of {:.4f} s;\n"
        "  before each step the bare world takes our world's poses and velocities (untimed), so\n"
        "  both step the same bodies in the same state; they take turns going first; the\n"
        "  resting props are timed after {} untimed steps, those out of the bar's reach asleep\n",
        bones::kCount, kProps, kSteps, kDt, kSettleSteps);
    for (Props props : {Props::Bare, Props::Dressed, Props::Resting}) {
        Figures f = Measure(props);
        const char* name = props == Props::Bare      ? "bare props"
                           : props == Props::Dressed ? "dressed props"
                                                     : "resting props";
        const char* suffix = props == Props::Bare      ? ""
                             : props == Props::Dressed ? "-dressed-props"
                                                       : "-resting-props";
        out << fmt::format(
            "{}: our layer mean {:7.1f} us/step (median {:7.1f}), bare Bullet mean "
            "{:7.1f} us/step (median {:7.1f}); {} of {} props asleep; hips at {:.3f}\n",
            name, f.ourMean, f.ourMedian, f.bareMean, f.bareMedian, f.sleeping, kProps, f.hips);
        // A ratio of means, while the next line is a median of ratios. Steps of 12, 12 and 60 us
        // against 10 each give 84 / 30 = 2.8 here and 1.2 there.
        out << fmt::format("physics-overhead-ratio{}: {:.3f}\n", suffix,
                           f.bareMean > 0 ? f.ourMean / f.bareMean : 0.0);
        out << fmt::format("physics-overhead-median-step-ratio{}: {:.3f}\n", suffix,
                           f.medianStepRatio);
    }
    // No ratio is held against a limit, so a run that gets this far returns 0.
    return 0;
}

}  // namespace bench
