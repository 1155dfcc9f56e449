#pragma once
// Camera poses, shake records and their presets.

#include <map>
#include <string>

#include "platform/core/math.h"

namespace platform::di {
class Container;
}

namespace corvane::camera {

enum class UpdateModes { LateTick = 0, PhysicsTick = 1 };

struct CameraModel {
    platform::Vec3 offset;    // world offset from the target, not rotated with it
    platform::Vec3 angle;     // Euler degrees
    float smoothTime = 0.2f;  // 0 or less snaps
    UpdateModes updateMode = UpdateModes::LateTick;
};

enum class CameraShakes { ShortLight = 0, Light = 1, Medium = 2 };

struct ShakeModel {
    float Duration = 1;
    float Strength = 1;
    int Vibrato = 20;
    int Randomness = 90;
    bool FadeOut = true;
};

struct CameraSettings {
    CameraSettings()
        : shakes{{CameraShakes::ShortLight, {0.2f, 0.2f, 20, 90, true}},
                 {CameraShakes::Light, {0.5f, 0.2f, 20, 90, true}},
                 {CameraShakes::Medium, {0.5f, 0.4f, 25, 90, true}}} {}
    std::map<CameraShakes, ShakeModel> shakes;
};

// Binds a CameraSettings instance of its own.
class CameraInstaller {
public:
    static constexpr const char* kDefaultSettingsPath = "settings/camera.json";
    // The presets of a content file (relative paths from the content root). Presets the file
    // leaves out keep their built-in values; an unreadable file or entry is logged with its
    // place and falls back the same way.
    static CameraInstaller FromContentFile(const std::string& path, const std::string& contentRoot);
    // Lets scene files name "CameraInstaller" with a "settings" path.
    static void Register();

    void InstallBindings(platform::di::Container& container);
    CameraSettings settings;
};

}  // namespace corvane::camera
