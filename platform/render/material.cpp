/*
 * Builds materials from JSON and shares them by name. LoadFile reads and parses a document,
 * LoadJson walks its entries, FromJson turns each into a material, and Register publishes it,
 * overwriting a material of the same name in place so that existing holders see the change. A bad
 * field is logged and skipped without giving up the rest of its material.
 */
#include "platform/render/material.h"

#include "platform/core/checked_number.h"
#include "platform/core/content_file.h"
#include "platform/core/log.h"

namespace platform {

namespace {

// Takes "#" with 6 or 8 hex digits, or an array of 3 or 4 numbers whose alpha defaults to 1. On
// false, out is untouched. Array values are not clamped or scaled, so [2, 0, 0] passes 2 on.
bool ReadColor(const nlohmann::json& v, Color& out) {
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        if (s.size() != 7 && s.size() != 9) return false;
        if (s[0] != '#') return false;
        // The cast matters: isxdigit is undefined for negative values, which a plain char can hold
        // for non-ASCII bytes.
        for (size_t i = 1; i < s.size(); ++i)
            if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
        out = Color::FromHex(s.c_str());
        return true;
    }
    if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
        // Checks the elements before any is converted, as get<float> throws on a string.
        for (auto& e : v)
            if (!e.is_number()) return false;
        out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(),
               v.size() == 4 ? v[3].get<float>() : 1.0f};
        return true;
    }
    return false;
}

}  // namespace

// With no "_Color" stored, this starts from white, so it stores white with the new alpha.
void Material::SetAlpha(float a) {
    Color c = color();
    c.a = a;
    SetColor(c);
}

Color Material::GetColor(std::string_view name) const {
    auto it = colors_.find(name);
    if (it != colors_.end()) return it->second;
    return name == "_EmissionColor" ? Color::Black() : Color::White();
}

void Material::SetColor(std::string_view name, Color c) {
    // Looks up by view first, so a key string is built only for a new name and animating an
    // existing property allocates none.
    auto it = colors_.find(name);
    if (it != colors_.end())
        it->second = c;
    else
        colors_.emplace(std::string(name), c);
}

bool Material::HasColor(std::string_view name) const {
    return colors_.contains(name);
}

float Material::GetFloat(std::string_view name) const {
    auto it = floats_.find(name);
    if (it != floats_.end()) return it->second;
    return name == "_Rim" ? 0.25f : 0.0f;
}

void Material::SetFloat(std::string_view name, float v) {
    auto it = floats_.find(name);
    if (it != floats_.end())
        it->second = v;
    else
        floats_.emplace(std::string(name), v);
}

// Reports stored values only: "_Rim" reads 0.25 through GetFloat yet is absent here until set.
bool Material::HasFloat(std::string_view name) const {
    return floats_.contains(name);
}

Material Material::FromJson(std::string name, const nlohmann::json& j) {
    Material m(name);
    if (!j.is_object()) {
        Log::Error("Material", "Material \"" + name + "\" is not an object; using white");
        return m;
    }
    auto color = [&](const char* key, const char* prop) {
        // Needed before j[key]: on a const object, indexing a missing key is undefined.
        if (!j.contains(key)) return;
        Color c;
        if (ReadColor(j[key], c))
            m.SetColor(prop, c);
        else
            Log::Error("Material", "Material \"" + name + "\": bad colour in \"" + key + "\"");
    };
    // A boolean becomes 1 or 0, which lets "unlit" be written as true.
    auto number = [&](const char* key, const char* prop) {
        if (!j.contains(key)) return;
        if (j[key].is_number())
            m.SetFloat(prop, j[key].get<float>());
        else if (j[key].is_boolean())
            m.SetFloat(prop, j[key].get<bool>() ? 1.0f : 0.0f);
        else
            Log::Error("Material", "Material \"" + name + "\": bad number in \"" + key + "\"");
    };
    auto flag = [&](const char* key, bool& out) {
        if (!j.contains(key)) return;
        if (j[key].is_boolean())
            out = j[key].get<bool>();
        else
            Log::Error("Material", "Material \"" + name + "\": \"" + key + "\" is not a bool");
    };
    color("color", "_Color");
    color("emission", "_EmissionColor");
    // Must follow "color", which replaces the whole colour with its alpha: "#FF000080" with
    // "alpha": 1 ends up opaque red.
    if (j.contains("alpha")) {
        if (j["alpha"].is_number())
            m.SetAlpha(j["alpha"].get<float>());
        else
            Log::Error("Material", "Material \"" + name + "\": bad number in \"alpha\"");
    }
    number("glossiness", "_Glossiness");
    number("unlit", "_Unlit");
    number("rim", "_Rim");
    flag("transparent", m.transparent);
    flag("doubleSided", m.doubleSided);
    flag("castShadows", m.castShadows);
    // Applied after the short names, so a "_Color" in here replaces both the colour and the alpha
    // set above.
    if (j.contains("colors") && j["colors"].is_object()) {
        for (auto& [k, v] : j["colors"].items()) {
            Color c;
            if (ReadColor(v, c))
                m.SetColor(k, c);
            else
                Log::Error("Material", "Material \"" + name + "\": bad colour \"" + k + "\"");
        }
    }
    if (j.contains("floats") && j["floats"].is_object()) {
        for (auto& [k, v] : j["floats"].items()) {
            // Stricter than number() above: a boolean is refused here, so "_Unlit" must be given
            // as 1.
            if (v.is_number())
                m.SetFloat(k, v.get<float>());
            else
                Log::Error("Material", "Material \"" + name + "\": bad float \"" + k + "\"");
        }
    }
    return m;
}

MaterialLibrary& MaterialLibrary::Instance() {
    static MaterialLibrary library;
    return library;
}

// The white material is stored, so whoever asks before the file is loaded holds the same object
// that Register later fills in.
std::shared_ptr<Material> MaterialLibrary::Get(std::string_view name) {
    if (auto found = Find(name)) return found;
    auto m = std::make_shared<Material>(std::string(name));
    materials_.emplace(std::string(name), m);
    return m;
}

std::shared_ptr<Material> MaterialLibrary::Find(std::string_view name) const {
    auto it = materials_.find(name);
    return it == materials_.end() ? nullptr : it->second;
}

void MaterialLibrary::Register(std::shared_ptr<Material> material) {
    if (!material) return;
    std::string name = material->Name();
    auto it = materials_.find(name);
    // For a known name the contents are copied, texture and run-time changes included, and the
    // passed object is not kept; later edits through that pointer do not reach the library.
    if (it != materials_.end())
        *it->second = *material;  // keep renderers that already share it in step
    else
        materials_.emplace(std::move(name), std::move(material));
}

void MaterialLibrary::LoadJson(const nlohmann::json& doc) {
    if (!doc.is_object()) {
        Log::Error("MaterialLibrary", "Material document is not an object");
        return;
    }
    for (auto& [name, fields] : doc.items())
        Register(std::make_shared<Material>(Material::FromJson(name, fields)));
}

bool MaterialLibrary::LoadFile(const std::string& path) {
    std::string error;
    auto text = ReadBoundedFile(path, content_limits::kJsonFileBytes, error);
    if (!text) {
        Log::Error("MaterialLibrary", "Cannot open material file " + path + " (" + error + ")");
        return false;
    }
    // A failed parse becomes JSON null, so the one test below catches both broken text and valid
    // JSON of another kind, such as [1, 2]. Nothing is registered until the whole file has parsed.
    nlohmann::json doc = ParseJsonOrError(*text, path, error).value_or(nullptr);
    if (!doc.is_object()) {
        Log::Error("MaterialLibrary", "Material file " + path + " is not a JSON object" +
                                          (error.empty() ? "" : " (" + error + ")"));
        return false;
    }
    LoadJson(doc);
    return true;
}

}  // namespace platform
