/*
 * Maps the type names and JSON fields of a scene file to prop components. RegisterPropComponents
 * takes the shared registry, passes it to three group functions and adds the movers and
 * PropertyColor itself. Each entry pairs a name with a reader that copies fields into a component,
 * or with no reader when the type takes no fields. The readers share a few helpers: bad numbers,
 * times and eases are logged and replaced by a fallback, while lists of the wrong shape end in
 * Fail.
 */
#include "game/props/prop_components.h"

#include <fmt/format.h>
#include <algorithm>
#include <cmath>
#include <string>

#include "game/props/breaking_props.h"
#include "game/props/collider_relay.h"
#include "game/props/hazard_warnings.h"
#include "game/props/moving_object.h"
#include "game/props/moving_platform_mover.h"
#include "game/props/pack_surfaces.h"
#include "game/props/physics_props.h"
#include "game/props/prop_views.h"
#include "game/props/property_color.h"
#include "game/props/rotating_object.h"
#include "game/props/sunken_props.h"
#include "game/props/timed_props.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/physics/cloth.h"
#include "platform/physics/collider.h"
#include "platform/render/mesh_renderer.h"

namespace stumbrix {

using platform::FieldReader;

namespace {

// The readers log under this one name; f.Where() in the message tells which place in the scene is
// meant.
constexpr std::string_view kSender = "PropComponents";

// An absent or empty name means Linear without a log line. Unset and Custom are refused like an
// unknown name, so a caller never receives either of them.
platform::Ease ReadEase(const FieldReader& f, std::string_view key) {
    std::string name = f.String(key, "");
    if (name.empty()) return platform::Ease::Linear;
    auto ease = platform::EaseFromName(name);
    if (ease && *ease != platform::Ease::Unset && *ease != platform::Ease::Custom) return *ease;
    platform::Log::Error(kSender,
                         f.Where() + ": unknown ease \"" + name + "\"; moving linearly instead");
    return platform::Ease::Linear;
}

// Times below zero (or not numbers) would break the timeline; they fall back to the default.
float ReadSeconds(const FieldReader& f, std::string_view key, float fallback) {
    // The finite test drops NaN and infinity, the second test negatives; zero passes. With a
    // fallback of 1, a value of -0.5 is logged and becomes 1. The fallback itself is returned
    // unchecked, so callers must pass a valid time.
    float v = f.Float(key, fallback);
    if (std::isfinite(v) && v >= 0) return v;
    platform::Log::Error(
        kSender, fmt::format("{}: field \"{}\" must be a time of 0 or more seconds; using {}",
                             f.Where(), key, fallback));
    return fallback;
}

// Unlike ReadSeconds this lets negatives through, so a speed or force of -3 stays -3. Use it where
// the sign carries meaning.
float ReadFinite(const FieldReader& f, std::string_view key, float fallback) {
    float v = f.Float(key, fallback);
    if (std::isfinite(v)) return v;
    platform::Log::Error(kSender, fmt::format("{}: field \"{}\" must be a number; using {}",
                                              f.Where(), key, fallback));
    return fallback;
}

// A list of template names; each must be a text.
std::vector<std::string> ReadNames(const FieldReader& f, std::string_view key) {
    std::vector<std::string> names;
    // An absent field is an empty list, not an error. The test must stay ahead of the lookup,
    // because nlohmann's operator[] does not report a missing key.
    if (!f.Has(key)) return names;
    const auto& list = f.Json()[std::string(key)];
    if (!list.is_array()) f.Fail(fmt::format("field \"{}\" must be a list of template names", key));
    for (const auto& item : list) {
        // One entry that is not a text fails the whole field; it is not skipped, so the list never
        // comes out shorter than it was written.
        if (!item.is_string())
            f.Fail(fmt::format("field \"{}\" must be a list of template names", key));
        names.push_back(item.get<std::string>());
    }
    return names;
}

std::vector<platform::Color> ReadColours(const FieldReader& f, std::string_view key) {
    std::vector<platform::Color> colours;
    if (!f.Has(key)) return colours;
    const auto& list = f.Json()[std::string(key)];
    if (!list.is_array()) f.Fail(fmt::format("field \"{}\" must be a list of colours", key));
    for (size_t i = 0; i < list.size(); ++i) {
        // FieldReader reads named fields, so each bare list entry is wrapped in an object with the
        // single key "c". The path given to the reader keeps errors precise: a bad third entry of
        // "colors" is reported at the outer place followed by ".colors[2]".
        nlohmann::json one = {{"c", list[i]}};
        colours.push_back(FieldReader(one, fmt::format("{}.{}[{}]", f.Where(), key, i))
                              .Colour("c", platform::Color{1, 1, 1, 1}));
    }
    return colours;
}

// The callback writes through a reference to `target`, so pass a component's own member, which
// outlives this call, and not a local. A null object clears the target.
void ReadTransformRef(const FieldReader& f, std::string_view key, platform::Transform*& target) {
    f.ObjectRef(key,
                [&target](platform::GameObject* go) { target = go ? &go->transform() : nullptr; });
}

// As ReadTransformRef, but it keeps the object itself, for props that switch it on or off as a
// whole.
void ReadObjectRef(const FieldReader& f, std::string_view key, platform::GameObject*& target) {
    f.ObjectRef(key, [&target](platform::GameObject* go) { target = go; });
}

uint8_t ToByte(float v) {
    // Clamping first keeps the result within a byte: 1.2 gives 255 and -0.1 gives 0. lround rounds
    // halves away from zero, so 0.5, which scales to 127.5, gives 128.
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

// Where a reader names a literal default, that literal and not the member's initialiser decides
// what a scene gets when the field is absent. Keep the two in step when changing either.
void RegisterObstacles(platform::ComponentRegistry& r) {
    using namespace level_props;
    // Times in seconds, speeds in world units per second, forces as the physics reads them.
    // Sounds are named as in content/sounds/sounds.json; without one the prop is silent.
    r.Register<StompingHand>("StompingHand", [](StompingHand& c, const FieldReader& f) {
        c.RotTime = ReadSeconds(f, "rotTime", 1);
        c.stompSound = f.String("stompSound", "");
        c.enableOnLevelStart = f.Bool("enableOnLevelStart", false);
    });
    r.Register<Baseball>("Baseball", [](Baseball& c, const FieldReader& f) {
        // Read as a time in spite of its name, so a negative value is logged and replaced by 1.
        c.QuarterRotateAm = ReadSeconds(f, "quarterRotateAm", 1);
        c.enableOnLevelStart = f.Bool("enableOnLevelStart", false);
    });
    // BallShooter: "shootForce", "scale", "ball" (template name), "shotSound".
    r.Register<BallShooter>("BallShooter", [](BallShooter& c, const FieldReader& f) {
        c.ShootForce = ReadFinite(f, "shootForce", 5);
        c.Scale = ReadFinite(f, "scale", 1);
        c.BallGO = f.String("ball", "");
        c.shotSound = f.String("shotSound", "");
        c.enableOnLevelStart = f.Bool("enableOnLevelStart", false);
    });
    // BallColors: "colors", a list of colours.
    r.Register<BallColors>("BallColors", [](BallColors& c, const FieldReader& f) {
        c.BallMats = ReadColours(f, "colors");
    });
    r.Register<BallPitDoor>("BallPitDoor", [](BallPitDoor& c, const FieldReader& f) {
        c.openSound = f.String("openSound", "");
    });
    // No reader is passed, as the scene has no fields to give this type.
    r.Register<Vegetable>("Vegetable");
    // VegetableRain: "vegetables" (template names), "offsetMin", "offsetMax", "rainTime".
    r.Register<VegetableRain>("VegetableRain", [](VegetableRain& c, const FieldReader& f) {
        c.Vegetables = ReadNames(f, "vegetables");
        // Both offsets are zero when absent, which leaves a range of a single point.
        c.OffsetMin = f.Vector3("offsetMin", {});
        c.OffsetMax = f.Vector3("offsetMax", {});
        c.RainTime = ReadSeconds(f, "rainTime", 1);
    });
    // The panes: "breakForce" (speed), "pieces" (object path), "breakSound" (sound name).
    auto readPane = [](Glass& c, const FieldReader& f) {
        c.BreakForce = ReadFinite(f, "breakForce", 3);
        ReadObjectRef(f, "pieces", c.PiecesGO);
        c.breakSound = f.String("breakSound", "");
    };
    r.Register<Glass>("Glass", readPane);
    // readPane takes a Glass, and a GlassDoor or TopGlass converts to that base. The wrapping
    // lambdas give the registry a reader for the exact type. They capture readPane by value,
    // because the registry keeps them after this function has returned.
    r.Register<GlassDoor>("GlassDoor",
                          [readPane](GlassDoor& c, const FieldReader& f) { readPane(c, f); });
    r.Register<TopGlass>("TopGlass",
                         [readPane](TopGlass& c, const FieldReader& f) { readPane(c, f); });
    // Vase: "pieces" (object path), "breakSound" (sound name).
    r.Register<Vase>("Vase", [](Vase& c, const FieldReader& f) {
        ReadObjectRef(f, "pieces", c.PiecesGO);
        c.breakSound = f.String("breakSound", "");
    });
    r.Register<Trampoline>("Trampoline", [](Trampoline& c, const FieldReader& f) {
        // Trampoline::Awake copies SpringVal into the joints it makes, so a value that arrives
        // after Awake reaches them only through SetSpringSpecs.
        c.SpringVal = ReadFinite(f, "springVal", 10);
        c.DamperVal = ReadFinite(f, "damperVal", 0.2f);
    });
    r.Register<TrampolineLines>("TrampolineLines");
    r.Register<JointCreator>("JointCreator");
    r.Register<Wind>("Wind", [](Wind& c, const FieldReader& f) {
        // minForce must be read first, as it is both the fallback and the lower bound for
        // maxForce. With minForce 3 and maxForce 2 both become 3; with maxForce absent the wind
        // has one steady strength, whatever the member's initialiser says.
        c.MinForce = ReadFinite(f, "minForce", 1);
        c.MaxForce = std::max(c.MinForce, ReadFinite(f, "maxForce", c.MinForce));
    });
    // Without "moveDir" the velocity is zero and the body is held where it stands, even after the
    // level start.
    r.Register<Move>("Move",
                     [](Move& c, const FieldReader& f) { c.MoveDir = f.Vector3("moveDir", {}); });
    // Rotate: "rotateAm" (degrees per second about its own axes), "enableOnLevelStart".
    r.Register<Rotate>("Rotate", [](Rotate& c, const FieldReader& f) {
        c.RotateAm = f.Vector3("rotateAm", {});
        c.enableOnLevelStart = f.Bool("enableOnLevelStart", false);
    });
    r.Register<RockingChair>("RockingChair", [](RockingChair& c, const FieldReader& f) {
        // With no "com" the pointer stays null and RockingChair::Awake leaves the body's centre of
        // mass alone.
        ReadTransformRef(f, "com", c.COM);
    });
    r.Register<NGon>("NGon",
                     [](NGon& c, const FieldReader& f) { c.Template = f.String("template", ""); });
    r.Register<RandomizeRotations>("RandomizeRotations");
    r.Register<RigidIterations>("RigidIterations", [](RigidIterations& c, const FieldReader& f) {
        c.SolverIterations = f.Int("solverIterations", 6);
        c.SolverVelocityIterations = f.Int("solverVelocityIterations", 1);
    });
    r.Register<SetProperties>("SetProperties", [](SetProperties& c, const FieldReader& f) {
        // Only stored here; the bodies get it when SetRigidProperties is called.
        c.Mass = ReadFinite(f, "mass", 1);
    });
    // LowerFriction: "ramp" (path of the object whose collider turns slippery), "material".
    r.Register<LowerFriction>("LowerFriction", [](LowerFriction& c, const FieldReader& f) {
        // If no collider is found, RampCollider stays null and OnTriggerEnter does nothing.
        f.ComponentRef("ramp", c.RampCollider);
        // "material" is a nested object, so it gets a child reader, made only when the field is
        // there. Otherwise PhysicMat keeps its initial value, and that is what the ramp receives.
        if (f.Has("material")) c.PhysicMat = platform::ReadPhysicMaterial(f.Child("material"));
    });
    r.Register<WakeRigids>("WakeRigids");
    r.Register<SunkenProps>("SunkenProps", [](SunkenProps& c, const FieldReader& f) {
        // Passing the member as its own fallback leaves its initialiser in the header as the only
        // default.
        c.depth = ReadFinite(f, "depth", c.depth);
    });
}

// ApproachWarningView and DropShadowView pass their own members as fallbacks, so a scene lists
// just the fields it changes. The later views mostly use literal defaults.
void RegisterViews(platform::ComponentRegistry& r) {
    // ApproachWarningView: "front", "lead", "pastCharacter", "warnDistance" (metres),
    // "flashRate" (per second), "size", "colorA", "colorB", "fadeNear", "fadeFar", "fadedAlpha".
    r.Register<ApproachWarningView>(
        "ApproachWarningView", [](ApproachWarningView& c, const FieldReader& f) {
            c.front = ReadFinite(f, "front", c.front);
            c.lead = ReadFinite(f, "lead", c.lead);
            c.pastCharacter = ReadFinite(f, "pastCharacter", c.pastCharacter);
            c.warnDistance = ReadFinite(f, "warnDistance", c.warnDistance);
            c.flashRate = ReadFinite(f, "flashRate", c.flashRate);
            c.size = f.Vector3("size", c.size);
            c.colorA = f.Colour("colorA", c.colorA);
            c.colorB = f.Colour("colorB", c.colorB);
            c.fadeNear = ReadFinite(f, "fadeNear", c.fadeNear);
            c.fadeFar = ReadFinite(f, "fadeFar", c.fadeFar);
            c.fadedAlpha = ReadFinite(f, "fadedAlpha", c.fadedAlpha);
        });
    // DropShadowView: "casterOffset" (the palm in the prop's own space), "landingAngles" (the
    // prop's turn as it lands), "size" (the mark), "maxDistance" (metres), "faintest", "darkest"
    // (opacities far away and at the ground).
    r.Register<DropShadowView>("DropShadowView", [](DropShadowView& c, const FieldReader& f) {
        c.casterOffset = f.Vector3("casterOffset", c.casterOffset);
        c.landingAngles = f.Vector3("landingAngles", c.landingAngles);
        c.size = f.Vector3("size", c.size);
        c.maxDistance = ReadFinite(f, "maxDistance", c.maxDistance);
        c.faintest = ReadFinite(f, "faintest", c.faintest);
        c.darkest = ReadFinite(f, "darkest", c.darkest);
    });
    r.Register<AmbulanceView>("AmbulanceView", [](AmbulanceView& c, const FieldReader& f) {
        // The sign counts: AmbulanceView::FixedUpdate pushes along world z, so a negative force
        // drives it the other way.
        c.force = ReadFinite(f, "force", 10);
        c.sirenSound = f.String("sirenSound", "");
    });
    // AxeView: "velocity" (radians per second), "minimumImpact" (N s), "transparencyToCamera"
    // (a scaled curve of opacity over distance), "block" (path of the renderer that fades).
    r.Register<AxeView>("AxeView", [](AxeView& c, const FieldReader& f) {
        c.velocity = f.Vector3("velocity", {});
        // At 0 each contact with the character kills, since AxeView spares it only when the
        // impulse is below this value.
        c.minimumImpact = ReadFinite(f, "minimumImpact", 1);
        c.enableOnLevelStart = f.Bool("enableOnLevelStart", false);
        // An absent curve leaves the component's initial one in place.
        if (f.Has("transparencyToCamera")) {
            std::string error;
            auto curve = corvane::curves::ScaledAnimationCurve::TryFromJson(
                f.Json()["transparencyToCamera"], &error);
            // The dereference on the next line needs a curve, so it depends on Fail not returning.
            if (!curve) f.Fail("field \"transparencyToCamera\": " + error);
            c.transparencyToCamera = *curve;
        }
        // Without a block AxeView::Update returns at once and nothing fades.
        f.ComponentRef("block", c.block);
    });
    // Breakable: "pieces" (object path), "breakSound" (sound name).
    r.Register<Breakable>("Breakable", [](Breakable& c, const FieldReader& f) {
        ReadObjectRef(f, "pieces", c.pieces);
        c.breakSound = f.String("breakSound", "");
    });
    // It takes no fields, but it looks for a Breakable on its own object, so a scene must put both
    // names there.
    r.Register<BreakableView>("BreakableView");
    r.Register<CarpetView>("CarpetView");
    // HeapView: "count", "templates" (names), "center" and "extents" of the spawn box.
    r.Register<HeapView>("HeapView", [](HeapView& c, const FieldReader& f) {
        // A negative count becomes 0, which HeapView::Awake treats as an empty heap and not as an
        // error.
        c.count = std::max(0, f.Int("count", 0));
        c.templates = ReadNames(f, "templates");
        // The box is relative to the heap, whose position HeapView::Awake adds to each point drawn
        // from it.
        c.bounds = {f.Vector3("center", {}), f.Vector3("extents", {})};
    });
    r.Register<StickyObjectView>("StickyObjectView", [](StickyObjectView& c, const FieldReader& f) {
        c.stickSound = f.String("stickSound", "");
    });
    // HitSoundView: "sound", "minSpeed" (world units per second).
    r.Register<HitSoundView>("HitSoundView", [](HitSoundView& c, const FieldReader& f) {
        c.sound = f.String("sound", "");
        c.minSpeed = ReadFinite(f, "minSpeed", 1);
    });
    // Registered only while the name is free, so an earlier registration under it is kept.
    if (!r.Has("ColliderRelay")) r.Register<ColliderRelay>("ColliderRelay");
}

// The surface types take no numbers from the scene, only paths of objects whose transforms they
// use. The using directive stays inside this function so that these names do not mix with those of
// level_props.
void RegisterPackSurfaces(platform::ComponentRegistry& r) {
    using namespace quenby::puffcourse;
    r.Register<QuenbyPhysicsUpdater>("QuenbyPhysicsUpdater");
    r.Register<BalancingPlatformAxes>("BalancingPlatformAxes",
                                      [](BalancingPlatformAxes& c, const FieldReader& f) {
                                          ReadTransformRef(f, "balanceAxis", c.balanceAxis);
                                      });
    r.Register<BalancingPlatformCenter>("BalancingPlatformCenter",
                                        [](BalancingPlatformCenter& c, const FieldReader& f) {
                                            ReadTransformRef(f, "balanceCenter", c.balanceCenter);
                                        });
    r.Register<FlexPlatformObstacle>("FlexPlatformObstacle");
    r.Register<MovingPlatformGround>("MovingPlatformGround");
    r.Register<MovingPlatformObstacle>("MovingPlatformObstacle");
    r.Register<RigidbodyObstacle>("RigidbodyObstacle");
    r.Register<TrampolineSurface>(
        "TrampolineSurface",
        [](TrampolineSurface& c, const FieldReader& f) { ReadTransformRef(f, "up", c.up); });
}

// Must run before a scene that uses these names is loaded. A second call registers the same names
// again, apart from ColliderRelay, so repeated calls rest on the registry accepting a name it
// already knows.
void RegisterPropComponents() {
    auto& r = platform::ComponentRegistry::Instance();
    RegisterObstacles(r);
    RegisterViews(r);
    RegisterPackSurfaces(r);
    // MovingObject: "enableOnLevelStart", "destination" [x, y, z] (offset, world units),
    // "forwardMoveTime", "backMoveTime", "startWaitTime", "endWaitTime" (seconds), "ease" (name,
    // "Linear" when absent), "return", "loop".
    r.Register<MovingObject>("MovingObject", [](MovingObject& m, const FieldReader& f) {
        m._enableOnLevelStart = f.Bool("enableOnLevelStart", false);
        m._destination = f.Vector3("destination", {});
        // The moves default to 1 second and the waits to 0. Zero is a legal time for all four, so
        // the component must cope with a move that takes no time.
        m._forwardMoveTime = ReadSeconds(f, "forwardMoveTime", 1);
        m._backMoveTime = ReadSeconds(f, "backMoveTime", 1);
        m._startWaitTime = ReadSeconds(f, "startWaitTime", 0);
        m._endWaitTime = ReadSeconds(f, "endWaitTime", 0);
        m._ease = ReadEase(f, "ease");
        // The two switches have opposite defaults: looping is on and returning is off unless the
        // scene says otherwise.
        m._return = f.Bool("return", false);
        m._loop = f.Bool("loop", true);
    });

    // RotatingObject: "enableOnLevelStart", "startRotation" and "endRotation" [x, y, z] (world
    // Euler degrees), "duration", "startWaitTime", "endWaitTime", "ease", "return", "loop".
    r.Register<RotatingObject>("RotatingObject", [](RotatingObject& o, const FieldReader& f) {
        o._enableOnLevelStart = f.Bool("enableOnLevelStart", false);
        o._startRotation = f.Vector3("startRotation", {});
        o._endRotation = f.Vector3("endRotation", {});
        // One duration is read here, where MovingObject has separate times for the way out and the
        // way back.
        o._duration = ReadSeconds(f, "duration", 1);
        o._startWaitTime = ReadSeconds(f, "startWaitTime", 0);
        o._endWaitTime = ReadSeconds(f, "endWaitTime", 0);
        o._ease = ReadEase(f, "ease");
        o._return = f.Bool("return", false);
        o._loop = f.Bool("loop", true);
    });

    // MovingPlatformMover: "speed" (units/s), "angularSpeed" (degrees/s), "start" and "end"
    // (object paths; the children named "start" and "end" when absent).
    r.Register<quenby::puffcourse::MovingPlatformMover>(
        "MovingPlatformMover",
        [](quenby::puffcourse::MovingPlatformMover& m, const FieldReader& f) {
            // Not a time, so it goes through ReadFinite and may be negative.
            m.speed = ReadFinite(f, "speed", 2);
            m.angularSpeed = ReadFinite(f, "angularSpeed", 0);
            m.enableOnLevelStart = f.Bool("enableOnLevelStart", false);
            ReadTransformRef(f, "start", m.start);
            ReadTransformRef(f, "end", m.end);
        });

    // PropertyColor: "color" ("#RRGGBBAA" or [r, g, b, a] in 0..1).
    r.Register<quenby::puffcourse::PropertyColor>(
        "PropertyColor", [](quenby::puffcourse::PropertyColor& p, const FieldReader& f) {
            // Returning early keeps the component's initial colour; reading on would overwrite it
            // with the black fallback. A given [1, 0.5, 0, 1] is stored as the bytes 255, 128, 0,
            // 255.
            if (!f.Has("color")) return;
            platform::Color c = f.Colour("color", platform::Color{0, 0, 0, 1});
            p.color = {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
        });
}

}  // namespace stumbrix
