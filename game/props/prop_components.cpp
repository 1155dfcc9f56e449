#include "game/props/prop_components.h"

#include <fmt/format.h>
#include <algorithm>
#include <cmath>
#include <string>

#include "game/props/moving_object.h"
#include "game/props/moving_platform_mover.h"
#include "game/props/property_color.h"
#include "game/props/rotating_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"

namespace stumbrix {

using platform::FieldReader;

namespace {

constexpr std::string_view kSender = "PropComponents";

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
    float v = f.Float(key, fallback);
    if (std::isfinite(v) && v >= 0) return v;
    platform::Log::Error(
        kSender, fmt::format("{}: field \"{}\" must be a time of 0 or more seconds; using {}",
                             f.Where(), key, fallback));
    return fallback;
}

float ReadFinite(const FieldReader& f, std::string_view key, float fallback) {
    float v = f.Float(key, fallback);
    if (std::isfinite(v)) return v;
    platform::Log::Error(kSender, fmt::format("{}: field \"{}\" must be a number; using {}",
                                              f.Where(), key, fallback));
    return fallback;
}

uint8_t ToByte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

void RegisterPropComponents() {
    auto& r = platform::ComponentRegistry::Instance();
    // MovingObject: "enableOnLevelStart", "destination" [x, y, z] (offset, world units),
    // "forwardMoveTime", "backMoveTime", "startWaitTime", "endWaitTime" (seconds), "ease" (name,
    // "Linear" when absent), "return", "loop".
    r.Register<MovingObject>("MovingObject", [](MovingObject& m, const FieldReader& f) {
        m._enableOnLevelStart = f.Bool("enableOnLevelStart", false);
        m._destination = f.Vector3("destination", {});
        m._forwardMoveTime = ReadSeconds(f, "forwardMoveTime", 1);
        m._backMoveTime = ReadSeconds(f, "backMoveTime", 1);
        m._startWaitTime = ReadSeconds(f, "startWaitTime", 0);
        m._endWaitTime = ReadSeconds(f, "endWaitTime", 0);
        m._ease = ReadEase(f, "ease");
        m._return = f.Bool("return", false);
        m._loop = f.Bool("loop", true);
    });

    // RotatingObject: "enableOnLevelStart", "startRotation" and "endRotation" [x, y, z] (world
    // Euler degrees), "duration", "startWaitTime", "endWaitTime", "ease", "return", "loop".
    r.Register<RotatingObject>("RotatingObject", [](RotatingObject& o, const FieldReader& f) {
        o._enableOnLevelStart = f.Bool("enableOnLevelStart", false);
        o._startRotation = f.Vector3("startRotation", {});
        o._endRotation = f.Vector3("endRotation", {});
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
            m.speed = ReadFinite(f, "speed", 2);
            m.angularSpeed = ReadFinite(f, "angularSpeed", 0);
            f.ObjectRef("start", [&m](platform::GameObject* go) {
                m.start = go ? &go->transform() : nullptr;
            });
            f.ObjectRef(
                "end", [&m](platform::GameObject* go) { m.end = go ? &go->transform() : nullptr; });
        });

    // PropertyColor: "color" ("#RRGGBBAA" or [r, g, b, a] in 0..1).
    r.Register<quenby::puffcourse::PropertyColor>(
        "PropertyColor", [](quenby::puffcourse::PropertyColor& p, const FieldReader& f) {
            if (!f.Has("color")) return;
            platform::Color c = f.Colour("color", platform::Color{0, 0, 0, 1});
            p.color = {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
        });
}

}  // namespace stumbrix
