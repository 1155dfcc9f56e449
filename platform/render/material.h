#pragma once
// Surface look of what the renderer draws: a main colour ("_Color"), an emission colour
// ("_EmissionColor"), an optional texture and any other named colours and floats the game
// animates. Materials are shared by name through MaterialLibrary; a renderer copies its
// material on the first call to material() so per-object changes stay per object.
//
// Colours are authored in sRGB with straight alpha. Alpha below 1 (or the transparent flag)
// draws the surface blended after the opaque pass.

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "platform/core/math.h"
#include "platform/ui/draw_list.h"

namespace platform {

class Material {
public:
    Material() = default;
    explicit Material(std::string name, Color color = Color::White()) : name_(std::move(name)) {
        SetColor(color);
    }

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    // The main colour, same as "_Color".
    Color color() const { return GetColor("_Color"); }
    void SetColor(Color c) { SetColor("_Color", c); }
    // Emission added on top of the lit colour, same as "_EmissionColor" (black: none).
    Color emission() const { return GetColor("_EmissionColor"); }
    void SetEmission(Color c) { SetColor("_EmissionColor", c); }
    float alpha() const { return color().a; }
    void SetAlpha(float a);

    // Named properties. Unknown colours read white except "_EmissionColor" (black); unknown
    // floats read 0.
    Color GetColor(std::string_view name) const;
    void SetColor(std::string_view name, Color c);
    bool HasColor(std::string_view name) const;
    float GetFloat(std::string_view name) const;
    void SetFloat(std::string_view name, float v);
    bool HasFloat(std::string_view name) const;

    // Floats the renderer reads: "_Glossiness" (0..1 highlight), "_Unlit" (1: no lighting),
    // "_Rim" (0..1 soft rim light, default 0.25).
    std::shared_ptr<const UiTexture> texture;  // optional; multiplied with the colour
    bool transparent = false;                  // blend even when alpha is 1
    bool doubleSided = false;
    bool castShadows = true;

    // Blended when transparent or alpha < 1.
    bool IsBlended() const { return transparent || alpha() < 0.999f; }

    // Reads {"color": "#RRGGBB", "emission": ..., "alpha": 1, "glossiness": 0.2, "unlit": false,
    // "transparent": false, "doubleSided": false, "castShadows": true, "colors": {"_Name": c},
    // "floats": {"_Name": v}}. Bad values log an error and keep the defaults.
    static Material FromJson(std::string name, const nlohmann::json& j);

private:
    std::string name_;
    std::map<std::string, Color, std::less<>> colors_;
    std::map<std::string, float, std::less<>> floats_;
};

// Shared materials by name, one library per process: a material named in two scenes (or two
// worlds of a test) is one material, as the GL resources behind it are.
class MaterialLibrary {
public:
    static MaterialLibrary& Instance();
    // The shared material of this name, created white when missing.
    std::shared_ptr<Material> Get(std::string_view name);
    std::shared_ptr<Material> Find(std::string_view name) const;  // null when missing
    void Register(std::shared_ptr<Material> material);
    // A JSON object of name -> material fields (Material::FromJson); returns false and logs on a
    // broken file, keeping what was registered before.
    bool LoadFile(const std::string& path);
    void LoadJson(const nlohmann::json& doc);
    void Clear() { materials_.clear(); }

private:
    std::map<std::string, std::shared_ptr<Material>, std::less<>> materials_;
};

}  // namespace platform
