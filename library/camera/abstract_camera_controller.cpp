/*
 * Shakes the camera by tweening its position, casts rays through it, and loads the shake presets.
 * The installer lays a JSON file's values over the built-in presets and binds the result in the
 * container, where the controller picks it up on injection; with nothing bound, the controller
 * uses its own defaults. Every kind of shake ends in the overload that takes plain numbers, which
 * finishes the camera's running tweens before it starts a new one.
 */
#include "library/camera/abstract_camera_controller.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <type_traits>

#include "library/input/i_input_controller.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/world.h"
#include "platform/di/container.h"
#include "platform/di/scene_context.h"
#include "platform/tween/tween_engine.h"

namespace corvane::camera {

namespace {

// The spelling used in the settings file, matched exactly, case included. A new preset needs a row
// here, or its entry in the file is reported as unknown and ignored.
constexpr std::pair<const char*, CameraShakes> kShakeNames[] = {
    {"ShortLight", CameraShakes::ShortLight},
    {"Light", CameraShakes::Light},
    {"Medium", CameraShakes::Medium},
};

// One field of a shake preset. A value of the wrong kind or outside its range keeps the one
// already there: an endless or violent shake would make a level unplayable, and 1e20 has no int.
template <class T>
void ReadShakeField(const nlohmann::json& entry, const char* key, double low, double high, T& out,
                    const std::string& where) {
    // A key that is absent or null keeps the present value without a log entry; only a wrong value
    // is reported.
    auto it = entry.find(key);
    if (it == entry.end() || it->is_null()) return;
    std::string wanted;
    // Decided at compile time, so a bool field accepts only true or false, never 0 or 1, and its
    // low and high limits are not used.
    if constexpr (std::is_same_v<T, bool>) {
        if (it->is_boolean()) {
            out = it->template get<bool>();
            return;
        }
        wanted = "true or false";
    } else {
        // A value that is no number is turned into one just below the range, so the single test
        // that follows rejects it too: for limits 0 to 100, the text "12" becomes -1.
        const double v = it->is_number() ? it->template get<double>() : low - 1;
        if (v >= low && v <= high) {
            // The cast is made only after the range test, since converting a double that does not
            // fit an int is undefined. An int field loses its fraction: 7.9 is stored as 7.
            out = static_cast<T>(v);
            return;
        }
        wanted = fmt::format("a number from {} to {}", low, high);
    }
    platform::Log::Error("CameraInstaller", fmt::format("{} field \"{}\" is {}, not {}; keeping {}",
                                                        where, key, it->dump(), wanted, out));
}

// The model comes in by value, holding the preset's present settings, so an entry that gives only
// "Strength" keeps the other four. An entry that is not an object throws, and the caller then
// skips that one shake.
ShakeModel ReadShake(const nlohmann::json& j, ShakeModel m, const std::string& where) {
    if (!j.is_object()) throw std::runtime_error("not an object");
    ReadShakeField(j, "Duration", 0, 10, m.Duration, where);
    ReadShakeField(j, "Strength", 0, 10, m.Strength, where);
    ReadShakeField(j, "Vibrato", 0, 100, m.Vibrato, where);
    ReadShakeField(j, "Randomness", 0, 180, m.Randomness, where);
    ReadShakeField(j, "FadeOut", 0, 1, m.FadeOut, where);
    return m;
}

}  // namespace

// Each failure still returns a usable installer, because it starts with the built-in shakes. An
// unreadable file or a missing "shakes" object keeps them all, while a bad entry affects only its
// own shake.
CameraInstaller CameraInstaller::FromContentFile(const std::string& path,
                                                 const std::string& contentRoot) {
    std::filesystem::path file(path);
    if (file.is_relative() && !contentRoot.empty())
        file = std::filesystem::path(contentRoot) / file;
    CameraInstaller installer;
    nlohmann::json root;
    try {
        root = platform::ReadJsonFile(file.string());
    } catch (const std::exception& e) {
        platform::Log::Error(
            "CameraInstaller",
            fmt::format("Cannot read {}: {}; using built-in shakes", path, e.what()));
        return installer;
    }
    // The key is tested before it is read because operator[] on a non-const JSON object would
    // insert a missing one. The pointer leads into root, so root must outlive the loop below.
    const nlohmann::json* shakes =
        root.is_object() && root.contains("shakes") ? &root["shakes"] : nullptr;
    if (!shakes || !shakes->is_object()) {
        platform::Log::Error(
            "CameraInstaller",
            fmt::format("{} has no \"shakes\" object; using built-in shakes", path));
        return installer;
    }
    for (auto& item : shakes->items()) {
        const std::string& name = item.key();
        auto& value = item.value();
        auto known = std::find_if(std::begin(kShakeNames), std::end(kShakeNames),
                                  [&](const auto& n) { return name == n.first; });
        if (known == std::end(kShakeNames)) {
            platform::Log::Error("CameraInstaller",
                                 fmt::format("{}: unknown shake \"{}\" ignored", path, name));
            continue;
        }
        ShakeModel& slot = installer.settings.shakes[known->second];
        try {
            // The assignment happens only once the whole entry has been read; if reading throws,
            // the slot keeps its old values.
            slot = ReadShake(value, slot, fmt::format("{}: shake \"{}\"", path, name));
        } catch (const std::exception& e) {
            platform::Log::Error("CameraInstaller",
                                 fmt::format("{}: shake \"{}\" is unreadable ({}); keeping the "
                                             "built-in one",
                                             path, name, e.what()));
        }
    }
    return installer;
}

// The scene's "settings" field picks the file, with the default path when it is left out. The
// callback asks the current world for the content root, so a world must be current when it runs.
void CameraInstaller::Register() {
    platform::di::InstallerRegistry::Instance().Register<CameraInstaller>(
        "CameraInstaller", [](CameraInstaller& installer, const platform::FieldReader& f) {
            std::string path = f.String("settings", kDefaultSettingsPath);
            installer = FromContentFile(path, platform::World::Current().scenes().ContentRoot());
        });
}

void CameraInstaller::InstallBindings(platform::di::Container& container) {
    container.Bind<CameraSettings>().FromValue(settings).AsSingle();
}

// A camera that is already set is kept; otherwise the first one found on this object or its
// children is used. The other two may stay null, and the methods below allow for that.
void AbstractCameraController::Inject(platform::di::Container& container) {
    inputController_ = container.TryResolve<input::IInputController>();
    cameraSettings_ = container.TryResolve<CameraSettings>();
    if (!camera_) camera_ = gameObject().GetComponentInChildren<platform::Camera>(true);
}

void AbstractCameraController::CompleteCameraTweens() {
    if (!camera_) return;
    world().GetSystem<platform::TweenEngine>().KillTarget(&camera_->transform(), true);
}

// Returns null when the preset is not in the settings or there is no camera, so callers must check
// before using the tween. Running camera tweens are finished even when no preset is found.
platform::TweenPtr AbstractCameraController::Shake(CameraShakes cameraShake, bool scaledTime) {
    CompleteCameraTweens();
    const CameraSettings& settings = cameraSettings_ ? *cameraSettings_ : defaultSettings_;
    auto it = settings.shakes.find(cameraShake);
    if (it == settings.shakes.end()) return nullptr;
    return Shake(it->second, scaledTime);
}

platform::TweenPtr AbstractCameraController::Shake(const ShakeModel& shakeModel, bool scaledTime) {
    return Shake(shakeModel.Duration, shakeModel.Strength, shakeModel.Vibrato,
                 shakeModel.Randomness, shakeModel.FadeOut, scaledTime);
}

platform::TweenPtr AbstractCameraController::Shake(float duration_, float strength_, int vibrato_,
                                                   int randomness_, bool fadeOut_,
                                                   bool scaledTime) {
    if (!camera_) return nullptr;
    // Repeats the preset overload's call on purpose of order: code that comes here directly has
    // not finished the running tweens yet, and two shakes would then both write the camera's
    // position.
    CompleteCameraTweens();
    auto tween = world().GetSystem<platform::TweenEngine>().ShakePosition(
        camera_->transform(), duration_, strength_, vibrato_, static_cast<float>(randomness_),
        fadeOut_);
    // The flag has the opposite sense: a shake in scaled time passes false.
    tween->SetUpdate(!scaledTime);
    return tween;
}

// Uses this component's own numbers, not a preset. The last test's tween is killed first, and a
// null result, as without a camera, is allowed for by the check on the next call.
void AbstractCameraController::TestShake() {
    if (shakeTest_) shakeTest_->Kill();
    shakeTest_ = Shake(duration, strength, vibrato, randomness, fadeOut, true);
}

// With no input controller the ray goes through a default-constructed screen position.
platform::Ray AbstractCameraController::GetRay() const {
    return GetRay(inputController_ ? inputController_->GetTouchPosition() : platform::Vec2());
}

platform::Ray AbstractCameraController::GetRay(platform::Vec2 position) const {
    if (!camera_) return {};
    return camera_->ScreenPointToRay(position);
}

}  // namespace corvane::camera
