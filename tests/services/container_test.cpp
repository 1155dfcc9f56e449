/*
 * Checks the container that makes objects and hands them their dependencies. A binding names
 * contracts, an implementation or other source, and a lifetime; Resolve then finds the binding by
 * type and id, makes or reuses the object and injects it. The small classes at the top record what
 * was done to them, such as whether injection came before waking or which container made them. The
 * container works on a world, since component bindings create game objects there. Later tests
 * build trees of containers, in which a request looks in the nearest one first and then goes up
 * through the parents.
 */
#include "platform/di/container.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/scene.h"
#include "platform/core/world.h"

using namespace platform;
using platform::di::Container;
using platform::di::ResolveError;

namespace {

struct IService {
    virtual ~IService() = default;
    virtual int Value() const = 0;
};
struct IOther {
    virtual ~IOther() = default;
};

// A plain class with several contracts.
struct Service : IService, IOther {
    int Value() const override { return 7; }
};

// A plain class that takes its dependencies in its constructor.
struct NeedsService {
    explicit NeedsService(Container& c) : service(&c.Resolve<IService>()) {}
    IService* service;
};

// A plain class injected through a method after construction.
struct Late {
    void Inject(Container& c) { other = &c.Resolve<IOther>(); }
    IOther* other = nullptr;
};

struct Counted {
    // The count is shared by the whole program, so a test that reads it sets it to 0 first.
    static inline int made = 0;
    Counted() { ++made; }
};

// A component that records whether it was injected before it woke.
class Probe : public Component {
public:
    void Inject(Container& c) override {
        injected = true;
        // TryResolve leaves null when the service is not bound; many tests bind Probe without one,
        // and Resolve would throw there.
        service = c.TryResolve<IService>();
    }
    // Keeps the state as it was on waking, so a later injection cannot make up for a late one.
    void Awake() override { injectedBeforeAwake = injected; }
    bool injected = false;
    bool injectedBeforeAwake = false;
    IService* service = nullptr;
};

// A state machine that makes its states through the container that made it.
class Machine : public Component {
public:
    // Kept so that a test can see which sub-container made the machine and ask that one for
    // states.
    void Inject(Container& c) override { container = &c; }
    Container* container = nullptr;
};
struct StepState {
    int progress = 0;
};

class Holder : public Component {
public:
    // What the getter binding hands out; a test changes it between requests.
    Probe* current = nullptr;
};

// Two plain classes that need each other, wired through Inject.
struct CycleB;
struct CycleA {
    void Inject(Container& c);
    CycleB* b = nullptr;
};
struct CycleB {
    void Inject(Container& c) { a = &c.Resolve<CycleA>(); }
    CycleA* a = nullptr;
};
// Written after CycleB so that the type is complete where it is resolved.
void CycleA::Inject(Container& c) {
    b = &c.Resolve<CycleB>();
}

class ContainerTest : public ::testing::Test {
protected:
    // The world is declared first, so it exists when the container is built on it and is destroyed
    // after it.
    World world;
    Container c{world};
};

TEST_F(ContainerTest, ResolvesEveryContractOfASingleToOneInstance) {
    c.Bind<IService, IOther>().To<Service>().AsSingle();
    IService& a = c.Resolve<IService>();
    IOther& b = c.Resolve<IOther>();
    EXPECT_EQ(a.Value(), 7);
    // The two interfaces are different base parts of the object and may have different addresses,
    // so both are cast back to Service before they are compared.
    EXPECT_EQ(dynamic_cast<Service*>(&a), dynamic_cast<Service*>(&b));
    EXPECT_EQ(&c.Resolve<IService>(), &a);
}

TEST_F(ContainerTest, TransientGivesDistinctObjectsPerRequest) {
    c.Bind<Service>().AsTransient();
    EXPECT_NE(&c.Resolve<Service>(), &c.Resolve<Service>());
    auto owned = c.ResolveShared<Service>();
    EXPECT_EQ(owned.use_count(), 1);  // the caller owns a transient it asked for as shared
}

TEST_F(ContainerTest, SingleIsSharedAcrossBindingsOfTheSameImplementationCachedIsNot) {
    c.Bind<IService>().To<Service>().AsSingle();
    // AsSingle shares by implementation: both bindings name Service and so give one object.
    // AsCached, tried in a separate container below, keeps one object per binding.
    c.Bind<IOther>().To<Service>().AsSingle();
    EXPECT_EQ(dynamic_cast<Service*>(&c.Resolve<IService>()),
              dynamic_cast<Service*>(&c.Resolve<IOther>()));

    Container d(world);
    d.Bind<IService>().To<Service>().AsCached();
    d.Bind<IOther>().To<Service>().AsCached();
    EXPECT_NE(dynamic_cast<Service*>(&d.Resolve<IService>()),
              dynamic_cast<Service*>(&d.Resolve<IOther>()));
    EXPECT_EQ(&d.Resolve<IService>(), &d.Resolve<IService>());
}

TEST_F(ContainerTest, PlainClassesGetTheContainerByConstructorOrInjectMethod) {
    c.Bind<IService, IOther>().To<Service>().AsSingle();
    c.Bind<NeedsService>().AsSingle();
    c.Bind<Late>().AsSingle();
    // NeedsService takes the container in its constructor; Late is built without arguments and
    // gets the container through Inject afterwards.
    EXPECT_EQ(c.Resolve<NeedsService>().service, &c.Resolve<IService>());
    EXPECT_EQ(c.Resolve<Late>().other, &c.Resolve<IOther>());
}

TEST_F(ContainerTest, UnboundContractNamesTheTypeAndId) {
    // For a missing binding TryResolve answers null, while Resolve throws an error that names the
    // type and the id, if one was given.
    EXPECT_EQ(c.TryResolve<Service>(), nullptr);
    try {
        c.Resolve<Service>();
        FAIL() << "expected a ResolveError";
    } catch (const ResolveError& e) {
        EXPECT_NE(std::string(e.what()).find("'Service'"), std::string::npos) << e.what();
    }
    try {
        c.ResolveId<Service>("L");
        FAIL() << "expected a ResolveError";
    } catch (const ResolveError& e) {
        EXPECT_NE(std::string(e.what()).find("id \"L\""), std::string::npos) << e.what();
    }
    // An abstract contract without an implementation cannot be made.
    c.Bind<IService>();
    EXPECT_THROW(c.Resolve<IService>(), ResolveError);
}

TEST_F(ContainerTest, IdentifiersKeepBindingsApart) {
    c.Bind<std::string>().WithId("Name").FromValue(std::string("Level 3"));
    c.Bind<int>().WithId("LevelIndex").FromValue(2);
    c.Bind<Service>().WithId("L").AsCached();
    c.Bind<Service>().WithId("R").AsCached();
    EXPECT_EQ(c.ResolveId<std::string>("Name"), "Level 3");
    EXPECT_EQ(c.ResolveId<int>("LevelIndex"), 2);
    EXPECT_NE(&c.ResolveId<Service>("L"), &c.ResolveId<Service>("R"));
    EXPECT_EQ(c.TryResolve<Service>(), nullptr);  // no binding without an id
}

TEST_F(ContainerTest, EagerBindingsAreMadeAtStartLazyOnesOnRequest) {
    Counted::made = 0;
    c.Bind<Counted>().WithId("eager").AsSingle().NonLazy();
    // AsCached gives this binding an object of its own, on which the count of 2 relies.
    c.Bind<Counted>().WithId("lazy").AsCached();
    EXPECT_EQ(Counted::made, 0);
    c.Start();
    EXPECT_EQ(Counted::made, 1);
    c.ResolveId<Counted>("lazy");
    EXPECT_EQ(Counted::made, 2);
    // Start has already run and will not pick this one up, so an eager binding added now is made
    // right away, without a Resolve.
    c.Bind<Counted>().WithId("after start").AsCached().NonLazy();
    EXPECT_EQ(Counted::made, 3);
}

TEST_F(ContainerTest, NewComponentIsInjectedBeforeItWakesAndGoesUnderItsGroup) {
    c.Bind<IService>().To<Service>().AsSingle();
    c.Bind<Probe>().FromNewComponentOnNewObject().UnderGroup("Game Controllers").AsSingle();
    // The probe must be injected while its new object has not woken yet, so Awake can already use
    // its dependencies. The object is named after the component type.
    Probe& p = c.Resolve<Probe>();
    EXPECT_TRUE(p.injectedBeforeAwake);
    EXPECT_EQ(p.service, &c.Resolve<IService>());
    EXPECT_EQ(p.gameObject().Name(), "Probe");
    ASSERT_NE(p.transform().Parent(), nullptr);
    EXPECT_EQ(p.transform().Parent()->gameObject().Name(), "Game Controllers");

    // A second binding with the same group finds the group object instead of making another.
    c.Bind<Probe>().WithId("second").UnderGroup("Game Controllers").AsCached();
    Probe& q = c.ResolveId<Probe>("second");
    EXPECT_NE(&p, &q);
    EXPECT_EQ(q.transform().Parent(), p.transform().Parent());
}

TEST_F(ContainerTest, TransientComponentsAreNewObjectsEachTime) {
    c.Bind<Probe>().AsTransient();  // a component type defaults to a new component on a new object
    Probe& a = c.Resolve<Probe>();
    Probe& b = c.Resolve<Probe>();
    EXPECT_NE(&a, &b);
    EXPECT_NE(&a.gameObject(), &b.gameObject());
}

TEST_F(ContainerTest, DestroyedCachedComponentIsMadeAnew) {
    c.Bind<Probe>().AsSingle();
    Probe* first = &c.Resolve<Probe>();
    world.Destroy(&first->gameObject());
    // The destruction has completed after this frame, and `first` must not be used from here on.
    world.Tick(1.0f / 60);
    Probe* second = &c.Resolve<Probe>();
    // The old and new addresses are not compared, since freed memory could be handed out again.
    // What counts is that the cache did not return the destroyed component.
    EXPECT_FALSE(second->IsDestroyed());
}

TEST_F(ContainerTest, ExistingInstanceIsReturnedAsIs) {
    Service service;
    // The container hands out the caller's own object and makes no copy, so the object must live
    // for as long as it is resolved.
    c.Bind<IService, IOther>().To<Service>().FromInstance(service);
    EXPECT_EQ(&c.Resolve<IService>(), static_cast<IService*>(&service));
    EXPECT_EQ(&c.Resolve<IOther>(), static_cast<IOther*>(&service));
}

TEST_F(ContainerTest, ResolveGetterIsRedoneOnEveryTransientRequest) {
    c.Bind<Holder>().AsSingle();
    // A transient lifetime runs the getter again for each request, so the answer follows `current`
    // from `one` to `two`. A null from the getter counts as unresolved: TryResolve passes it on
    // and Resolve throws.
    c.Bind<Probe>().FromResolveGetter<Holder>([](Holder& h) { return h.current; }).AsTransient();
    Holder& h = c.Resolve<Holder>();
    EXPECT_EQ(c.TryResolve<Probe>(), nullptr);  // the getter answers nothing yet
    EXPECT_THROW(c.Resolve<Probe>(), ResolveError);
    auto* one = world.CreateObject("one")->AddComponent<Probe>();
    auto* two = world.CreateObject("two")->AddComponent<Probe>();
    h.current = one;
    EXPECT_EQ(&c.Resolve<Probe>(), one);
    h.current = two;
    EXPECT_EQ(&c.Resolve<Probe>(), two);
}

TEST_F(ContainerTest, FromResolveWithIdTakesTheBindingUnderThatId) {
    auto* scenePlaced = world.CreateObject("Filter")->AddComponent<Probe>();
    c.Bind<Probe>().WithId("Default").FromInstance(*scenePlaced);
    auto child = c.CreateChild();
    // The child's binding has no id, so asking for "Default" leads past it to the parent's
    // binding.
    child->Bind<Probe>().FromResolve("Default").AsSingle();
    EXPECT_EQ(&child->Resolve<Probe>(), scenePlaced);
}

TEST_F(ContainerTest, SubContainerByMethodResolvesEachContractFromIt) {
    int installs = 0;
    c.Bind<IService, IOther>()
        .FromSubContainerResolve([&](Container& sub) {
            ++installs;
            sub.Bind<IService, IOther, Service>().To<Service>().AsSingle();
        })
        .AsSingle();
    IService& s = c.Resolve<IService>();
    IOther& o = c.Resolve<IOther>();
    // Both contracts belong to one binding, so the installer ran once and one sub-container serves
    // them both.
    EXPECT_EQ(installs, 1);
    EXPECT_EQ(dynamic_cast<Service*>(&s), dynamic_cast<Service*>(&o));
    // The sub-container's own bindings stay inside it.
    EXPECT_EQ(c.TryResolve<Service>(), nullptr);
}

TEST_F(ContainerTest, FootMachinesWithIdsEachGetTheirOwnSubContainerAndFreshStates) {
    auto installer = [](Container& sub) {
        sub.Bind<Machine>().AsSingle();
        sub.Bind<StepState>().AsTransient();
    };
    // The installer is the same, but it runs once for each binding, so left and right have
    // separate sub-containers and separate machines.
    c.Bind<Machine>().WithId("L").FromSubContainerResolve(installer).AsCached();
    c.Bind<Machine>().WithId("R").FromSubContainerResolve(installer).AsCached();
    Machine& left = c.ResolveId<Machine>("L");
    Machine& right = c.ResolveId<Machine>("R");
    EXPECT_NE(&left, &right);
    EXPECT_EQ(&left, &c.ResolveId<Machine>("L"));
    ASSERT_NE(left.container, nullptr);
    EXPECT_NE(left.container, right.container);
    // Two requests for a state from the same machine give two distinct states.
    auto first = left.container->ResolveShared<StepState>();
    // Both states are held as shared pointers at the same time, so different addresses really mean
    // different objects.
    auto second = left.container->ResolveShared<StepState>();
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(c.TryResolve<StepState>(), nullptr);  // states stay inside the foot's container
}

TEST_F(ContainerTest, ChildSeesParentBindingsAndShadowsThem) {
    c.Bind<IService>().To<Service>().AsSingle();
    auto child = c.CreateChild();
    EXPECT_EQ(&child->Resolve<IService>(), &c.Resolve<IService>());
    auto grandchild = child->CreateChild();
    EXPECT_EQ(&grandchild->Resolve<IService>(), &c.Resolve<IService>());
    // A container resolves the type Container to itself, not to the parent it was created from.
    EXPECT_EQ(&grandchild->Resolve<Container>(), grandchild.get());

    child->Bind<IService>().To<Service>().AsSingle();
    // The grandchild was given the root's instance before, yet the nearer binding added since wins
    // at the next request. AsSingle in the child also makes a new object and does not take over
    // the root's, though both name Service.
    EXPECT_NE(&grandchild->Resolve<IService>(), &c.Resolve<IService>());
    // The parent never sees the child's bindings.
    child->Bind<Late>().AsSingle();
    EXPECT_EQ(c.TryResolve<Late>(), nullptr);
}

TEST_F(ContainerTest, CopiedBindingGivesEachSubContainerItsOwnInstance) {
    c.Bind<Service>().AsSingle().CopyIntoAllSubContainers();
    auto a = c.CreateChild();
    auto b = c.CreateChild();
    auto aa = a->CreateChild();
    Service* root = &c.Resolve<Service>();
    Service* inA = &a->Resolve<Service>();
    EXPECT_NE(root, inA);
    EXPECT_NE(inA, &b->Resolve<Service>());
    // The copy also reaches a child of a child, and there again has its own instance.
    EXPECT_NE(inA, &aa->Resolve<Service>());
    EXPECT_EQ(inA, &a->Resolve<Service>());
}

TEST_F(ContainerTest, MovedBindingIsSeenOnlyBySubContainers) {
    c.Bind<Service>().AsSingle().MoveIntoAllSubContainers();
    // Unlike a copied binding, a moved one does not answer in the container where it was declared.
    EXPECT_EQ(c.TryResolve<Service>(), nullptr);
    auto a = c.CreateChild();
    auto b = c.CreateChild();
    EXPECT_NE(a->TryResolve<Service>(), nullptr);
    EXPECT_NE(&a->Resolve<Service>(), &b->Resolve<Service>());
}

TEST_F(ContainerTest, CopiedTransientComponentIsInjectedByTheSubContainer) {
    c.Bind<Probe>().AsTransient().CopyIntoAllSubContainers();
    auto child = c.CreateChild();
    // The service is bound in the child alone, so the probe can get it only if the child does the
    // injecting; the container holding the original binding does not know it.
    child->Bind<IService>().To<Service>().AsSingle();
    Probe& p = child->Resolve<Probe>();
    EXPECT_EQ(p.service, &child->Resolve<IService>());  // sees the child's bindings
}

TEST_F(ContainerTest, CopiedEagerBindingIsMadeWhenTheChildStarts) {
    Counted::made = 0;
    c.Bind<Counted>().AsSingle().NonLazy().CopyIntoAllSubContainers();
    c.Start();
    // Nothing calls Resolve in this test: one object comes from the root's own eager binding, and
    // the copy stays eager and adds the second through the child.
    EXPECT_EQ(Counted::made, 1);
    auto child = c.CreateChild();
    child->Start();
    EXPECT_EQ(Counted::made, 2);
}

TEST_F(ContainerTest, CircularConstructorDependencyIsReported) {
    struct Loop {
        // The constructor asks for the object that it is still building, so there is nothing in
        // the cache to return. This has to end in an error and not in endless recursion.
        explicit Loop(Container& c) { c.Resolve<Loop>(); }
    };
    c.Bind<Loop>().AsSingle();
    EXPECT_THROW(c.Resolve<Loop>(), ResolveError);
}

TEST_F(ContainerTest, InjectMethodCyclesResolveThroughTheCache) {
    c.Bind<CycleA>().AsSingle();
    c.Bind<CycleB>().AsSingle();
    // A is stored before its Inject runs. That asks for B, which is made, stored and injected in
    // turn, and B's request for A finds the stored one. With constructors in place of Inject the
    // same pair would be a circular dependency.
    CycleA& a = c.Resolve<CycleA>();
    ASSERT_NE(a.b, nullptr);
    EXPECT_EQ(a.b->a, &a);
}

TEST_F(ContainerTest, InjectObjectsWiresEveryComponentOnceBeforeItWakes) {
    c.Bind<IService>().To<Service>().AsSingle();
    std::vector<GameObject*> built;
    {
        // Holds back Awake until the closing brace, so the components added here are injected
        // first. Without the scope a probe could wake before InjectObjects reaches it.
        World::DeferAwakeScope defer(world);
        GameObject* root = world.CreateObject("root");
        GameObject* child = world.CreateObject("child", &root->transform());
        root->AddComponent<Probe>();
        child->AddComponent<Probe>();
        built = {root, child};  // a child listed as well as its parent is injected once
        c.InjectObjects(built);
    }
    for (GameObject* go : built) {
        Probe* p = go->GetComponent<Probe>();
        EXPECT_TRUE(p->injectedBeforeAwake);
        EXPECT_EQ(p->service, &c.Resolve<IService>());
    }
}

TEST_F(ContainerTest, ResolvesItsOwnSignalHubAndChildHubsSeeParentDeclarations) {
    struct Ping {};
    c.Signals().Declare<Ping>();
    auto child = c.CreateChild();
    // Each container has a hub of its own, yet a signal declared on the parent counts as declared
    // in the child's.
    EXPECT_EQ(&child->Resolve<di::SignalHub>(), &child->Signals());
    EXPECT_TRUE(child->Signals().IsDeclared<Ping>());
}

TEST_F(ContainerTest, InstallCopyInjectsTheCopyAndKeepsItAlive) {
    struct SettingsRecord {
        int value = 0;
    };
    struct SettingsAsset {
        SettingsRecord settings;
        // The binding refers to this object's own member, so whichever object runs this must
        // outlive the binding. That is why InstallCopy has to keep its copy alive.
        void InstallBindings(Container& c) { c.Bind<SettingsRecord>().FromInstance(settings); }
    };
    SettingsAsset asset{{5}};
    c.InstallCopy(asset);
    // The container's copy still has 5; a 9 below would mean that it referred to the caller's
    // asset.
    asset.settings.value = 9;  // the copy is what was installed
    EXPECT_EQ(c.Resolve<SettingsRecord>().value, 5);
}

TEST_F(ContainerTest, ChildOutlivingItsParentBecomesARoot) {
    // Held by pointer so that the parent can be destroyed while the child is still in use.
    auto parent = std::make_unique<Container>(world);
    parent->Bind<Service>().AsSingle();
    auto child = parent->CreateChild();
    EXPECT_NE(child->TryResolve<Service>(), nullptr);
    parent.reset();
    EXPECT_EQ(child->Parent(), nullptr);
    // The binding went with the parent. The child has cut its link, so it searches itself alone
    // and finds nothing, and does not reach into a destroyed container.
    EXPECT_EQ(child->TryResolve<Service>(), nullptr);
}

}  // namespace
