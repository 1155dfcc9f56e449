// Scene-file readers for the render components.
#include <stdexcept>

#include "platform/core/content_file.h"
#include "platform/core/content_folder.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/render/camera.h"
#include "platform/render/cloth_renderer.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/model_loader.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_backend.h"
#include "platform/render/render_settings.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/sprite.h"

namespace platform {

namespace {

// Picks the mesh source by precedence: "model", then "vertices", then a named shape. The first
// field present decides; if it fails, the result is a box and the later fields are not tried.
// MeshRenderer and the segments in ReadSkin both read through here, so they accept the same
// fields.
std::shared_ptr<const Mesh> ReadMesh(const FieldReader& f) {
    if (f.Has("model")) {
        std::string error;
        // A path written in content stays inside the content folder.
        const std::string root = World::HasCurrent() ? World::Current().scenes().ContentRoot() : "";
        // Both calls report through the same `error`, and failure of either falls through to the
        // one log line below. The current world's content root is preferred; without a world, or
        // with an empty root, ContentFolder() is used.
        if (auto path =
                PathInsideFolder(root.empty() ? ContentFolder() : root, f.String("model"), error))
            if (auto model = LoadModel(path->string(), error)) return model;
        Log::Error("MeshRenderer", f.Where() + ": " + error + "; drawing a box instead");
        return Mesh::Builtin({MeshKind::Box});
    }
    if (f.Has("vertices")) {
        // FromJson throws on bad data. Catching it here keeps one broken mesh from stopping the
        // rest of the scene from loading.
        try {
            return Mesh::FromJson(f.Json());
        } catch (const std::exception& e) {
            Log::Error("MeshRenderer", f.Where() + ": " + e.what() + "; drawing a box instead");
            return Mesh::Builtin({MeshKind::Box});
        }
    }
    MeshShape shape;
    std::string kind = f.String("mesh", "box");
    if (!ParseMeshKind(kind, shape.kind)) {
        Log::Error("MeshRenderer", f.Where() + ": unknown mesh \"" + kind + "\"; drawing a box");
        // Set again after the failed parse, so the fallback does not depend on what ParseMeshKind
        // left in the field.
        shape.kind = MeshKind::Box;
    }
    // An absent field passes the struct's own default back in: {"mesh": "torus", "tube": 0.2}
    // gives 24 segments, tube 0.2 and bevel 0.1.
    shape.segments = f.Int("segments", shape.segments);
    shape.tube = f.Float("tube", shape.tube);
    shape.bevel = f.Float("bevel", shape.bevel);
    return Mesh::Builtin(shape);
}

// Shared by the mesh, skinned, sprite and cloth readers. Named materials are set first and the
// value overrides applied after them, so the overrides land on the material the scene chose.
void ReadMaterial(MaterialRenderer& r, const FieldReader& f) {
    if (f.Has("material"))
        r.SetSharedMaterial(MaterialLibrary::Instance().Get(f.String("material")));
    if (f.Has("materials") && f.Json()["materials"].is_array()) {
        std::vector<std::shared_ptr<Material>> list;
        for (auto& name : f.Json()["materials"]) {
            if (name.is_string())
                list.push_back(MaterialLibrary::Instance().Get(name.get<std::string>()));
            else
                Log::Error("MaterialRenderer", f.Where() + ": a material name is not a string");
        }
        // Runs after the single "material", so when a scene gives both fields the list is set
        // last.
        r.SetSharedMaterials(std::move(list));
    }
    // r.material() gives this object its own copy, so it is called only when an override is
    // present; otherwise the object goes on sharing the library's material.
    if (f.Has("color") || f.Has("emission") || f.Has("alpha") || f.Has("glossiness") ||
        f.Has("unlit")) {
        auto m = r.material();
        // The present colour is the fallback. Alpha follows colour, so when both are given "alpha"
        // has the last word.
        if (f.Has("color")) m->SetColor(f.Colour("color", m->color()));
        if (f.Has("emission")) m->SetEmission(f.Colour("emission", m->emission()));
        if (f.Has("alpha")) m->SetAlpha(f.Float("alpha", 1));
        if (f.Has("glossiness")) m->SetFloat("_Glossiness", f.Float("glossiness", 0));
        // A material holds this switch as a float, so true becomes 1 and false 0.
        if (f.Has("unlit")) m->SetFloat("_Unlit", f.Bool("unlit", false) ? 1.0f : 0.0f);
    }
    r.castShadows = f.Bool("castShadows", r.castShadows);
    r.receiveShadows = f.Bool("receiveShadows", r.receiveShadows);
    r.SetVisible(f.Bool("visible", true));
}

// Accepts 2 as the fixed range [2, 2] and [1, 3] as it stands. An absent key returns the fallback
// silently; a value of another form, such as [1] or "fast", returns it with a logged error.
FloatRange ReadRange(const FieldReader& f, std::string_view key, FloatRange fallback) {
    if (!f.Has(key)) return fallback;
    const auto& v = f.Json()[std::string(key)];
    if (v.is_number()) return FloatRange(v.get<float>());
    if (v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number())
        return FloatRange(v[0].get<float>(), v[1].get<float>());
    Log::Error("ParticleSystem",
               f.Where() + ": \"" + std::string(key) + "\" must be a number or [min, max]");
    return fallback;
}

// Each value passes the component's present one as its fallback, so a scene names only what
// differs from the defaults in ParticleSystem.
void ReadParticles(ParticleSystem& p, const FieldReader& f) {
    p.duration = f.Float("duration", p.duration);
    p.looping = f.Bool("looping", p.looping);
    p.playOnAwake = f.Bool("playOnAwake", p.playOnAwake);
    p.startLifetime = ReadRange(f, "startLifetime", p.startLifetime);
    p.startSpeed = ReadRange(f, "startSpeed", p.startSpeed);
    p.startSize = ReadRange(f, "startSize", p.startSize);
    p.startRotation = ReadRange(f, "startRotation", p.startRotation);
    p.angularVelocity = ReadRange(f, "angularVelocity", p.angularVelocity);
    // The single form is read first, so a valid "startColors" list replaces it when both are
    // given.
    if (f.Has("startColor")) p.startColors = {f.Colour("startColor", Color::White())};
    if (f.Has("startColors")) {
        const auto& list = f.Json()["startColors"];
        // The old colours are cleared only once the new list is known to have entries, so an empty
        // list is reported and leaves at least the previous colours to pick from.
        if (list.is_array() && !list.empty()) {
            p.startColors.clear();
            for (size_t i = 0; i < list.size(); ++i) {
                // FieldReader looks values up by key, so each list entry is wrapped in a one-key
                // object. That lets an entry take the same forms as any other colour field.
                nlohmann::json one{{"c", list[i]}};
                p.startColors.push_back(FieldReader(one, f.Where()).Colour("c", Color::White()));
            }
        } else {
            Log::Error("ParticleSystem", f.Where() + ": \"startColors\" must be a list");
        }
    }
    p.gravityModifier = f.Float("gravity", p.gravityModifier);
    p.drag = f.Float("drag", p.drag);
    p.maxParticles = f.Int("maxParticles", p.maxParticles);
    p.worldSpace = f.Bool("worldSpace", p.worldSpace);
    p.rateOverTime = f.Float("rateOverTime", p.rateOverTime);
    if (f.Has("bursts") && f.Json()["bursts"].is_array()) {
        // The scene's list replaces the earlier bursts and does not add to them. An entry of {}
        // becomes 10 particles at time 0.
        p.bursts.clear();
        for (auto& b : f.Json()["bursts"]) {
            FieldReader br(b, f.Where() + ".bursts");
            p.bursts.push_back({br.Float("time", 0), br.Int("count", 10)});
        }
    }
    // The empty default tells an absent field from an unknown name: absent keeps the present shape
    // quietly, unknown keeps it and logs an error.
    std::string shape = f.String("shape", "");
    if (shape == "point")
        p.shape = ParticleSystem::Shape::Point;
    else if (shape == "sphere")
        p.shape = ParticleSystem::Shape::Sphere;
    else if (shape == "hemisphere")
        p.shape = ParticleSystem::Shape::Hemisphere;
    else if (shape == "cone")
        p.shape = ParticleSystem::Shape::Cone;
    else if (shape == "box")
        p.shape = ParticleSystem::Shape::Box;
    else if (!shape.empty())
        Log::Error("ParticleSystem", f.Where() + ": unknown shape \"" + shape + "\"");
    p.radius = f.Float("radius", p.radius);
    p.angle = f.Float("angle", p.angle);
    p.boxSize = f.Vector3("boxSize", p.boxSize);
    p.endSize = f.Float("endSize", p.endSize);
    p.fadeOut = f.Float("fadeOut", p.fadeOut);
    std::string look = f.String("particleShape", "");
    if (look == "square")
        p.particleShape = ParticleSystem::ParticleShape::Square;
    else if (look == "circle")
        p.particleShape = ParticleSystem::ParticleShape::Circle;
    else if (look == "softCircle")
        p.particleShape = ParticleSystem::ParticleShape::SoftCircle;
    else if (look == "ring")
        p.particleShape = ParticleSystem::ParticleShape::Ring;
    else if (!look.empty())
        Log::Error("ParticleSystem", f.Where() + ": unknown particleShape \"" + look + "\"");
    p.flutter = f.Bool("flutter", p.flutter);
    p.emissive = f.Bool("emissive", p.emissive);
    // Read here because this reader does not go through ReadMaterial, which handles "visible" for
    // the other renderers.
    p.SetVisible(f.Bool("visible", true));
}

// Bones take two passes: a list of nulls with the right length is set now, and each slot is filled
// by a callback once its object can be found. Segments need no such wait and are added at once, in
// file order.
void ReadSkin(SkinnedMeshRenderer& s, const FieldReader& f) {
    ReadMaterial(s, f);
    if (f.Has("bones") && f.Json()["bones"].is_array()) {
        const auto& bones = f.Json()["bones"];
        // Sized up front so that slot i exists whichever callback runs first.
        s.SetBones(std::vector<Transform*>(bones.size(), nullptr));
        for (size_t i = 0; i < bones.size(); ++i) {
            nlohmann::json one{{"b", bones[i]}};
            // The reference resolves after every object exists; keep the index it fills.
            auto holder = std::make_shared<nlohmann::json>(std::move(one));
            FieldReader br(*holder, f.Where() + ".bones");
            // Hands over the outer reader's pending state, so the reference joins the scene's own
            // late ones although br itself ends with this loop turn.
            br.pending = f.pending;
            SkinnedMeshRenderer* target = &s;
            // Capturing holder keeps the wrapped JSON alive until the callback runs. target is a
            // plain pointer, so the renderer must still exist by then.
            br.ObjectRef("b", [target, i, holder](GameObject* go) {
                // Changes one slot in a copy and sets the whole list back, so the other bones keep
                // their values. The bound test covers a list that has been made shorter meanwhile,
                // and a null object leaves its slot null.
                auto list = target->Bones();
                if (i < list.size()) list[i] = go ? &go->transform() : nullptr;
                target->SetBones(list);
            });
        }
    }
    if (f.Has("segments") && f.Json()["segments"].is_array()) {
        for (auto& seg : f.Json()["segments"]) {
            FieldReader sr(seg, f.Where() + ".segments");
            SkinnedMeshRenderer::Segment out;
            // A segment whose mesh cannot be read becomes a box and still takes its place, so the
            // segments after it keep their positions in the list.
            out.mesh = ReadMesh(sr);
            out.bone = sr.Int("bone", 0);
            out.position = sr.Vector3("position", {});
            out.rotation = sr.Rotation("rotation", Quat::Identity());
            out.scale = sr.Vector3("scale", Vec3::One());
            out.material = sr.Int("material", 0);
            // Here "color" tints this one segment, while "color" on the component itself goes
            // through ReadMaterial and changes the material.
            out.tint = sr.Colour("color", Color::White());
            s.AddSegment(std::move(out));
        }
    }
}

}  // namespace

// Ties each component name used in scene files to a reader. The readers run later, when a scene
// creates such a component, and receive it already built with its default values.
void RegisterRenderComponents() {
    auto& reg = ComponentRegistry::Instance();
    reg.Register<MeshRenderer>("MeshRenderer", [](MeshRenderer& r, const FieldReader& f) {
        r.SetMesh(ReadMesh(f));
        ReadMaterial(r, f);
    });
    reg.Register<SkinnedMeshRenderer>("SkinnedMeshRenderer", ReadSkin);
    reg.Register<SpriteRenderer>("SpriteRenderer", [](SpriteRenderer& s, const FieldReader& f) {
        ReadMaterial(s, f);
        if (f.Has("texture")) {
            std::string name = f.String("texture");
            // Built-in names are tried first, so a file with the same name as one of them is not
            // reached. Otherwise the name is taken as a path, and a relative one is joined to the
            // content root: "content" and "ui/star.png" give "content/ui/star.png".
            s.texture = SpriteRenderer::BuiltinTexture(name);
            if (!s.texture) {
                std::string path = name;
                if (World::HasCurrent() && !name.empty() && name[0] != '/') {
                    const std::string& root = World::Current().scenes().ContentRoot();
                    if (!root.empty()) path = root + "/" + name;
                }
                s.texture = SpriteRenderer::LoadTexture(path);
            }
        }
        s.size = f.Vector2("size", s.size);
        s.color = f.Colour("color", s.color);
        s.billboard = f.Bool("billboard", s.billboard);
        s.sortingOrder = f.Int("sortingOrder", s.sortingOrder);
    });
    reg.Register<Camera>("Camera", [](Camera& c, const FieldReader& f) {
        c.fieldOfView = f.Float("fieldOfView", c.fieldOfView);
        c.nearClip = f.Float("nearClip", c.nearClip);
        c.farClip = f.Float("farClip", c.farClip);
        c.depth = f.Int("depth", c.depth);
        c.skyTop = f.Colour("skyTop", c.skyTop);
        c.skyHorizon = f.Colour("skyHorizon", c.skyHorizon);
        c.skyBottom = f.Colour("skyBottom", c.skyBottom);
    });
    reg.Register<Light>("Light", [](Light& l, const FieldReader& f) {
        l.color = f.Colour("color", l.color);
        l.intensity = f.Float("intensity", l.intensity);
        l.shadows = f.Bool("shadows", l.shadows);
        l.shadowStrength = f.Float("shadowStrength", l.shadowStrength);
        l.shadowDistance = f.Float("shadowDistance", l.shadowDistance);
    });
    reg.Register<RenderSettingsComponent>(
        "RenderSettings", [](RenderSettingsComponent& r, const FieldReader& f) {
            // A reference, so the assignments below change the component's own settings and not a
            // copy.
            RenderSettings& v = r.values;
            v.ambientSky = f.Colour("ambientSky", v.ambientSky);
            v.ambientGround = f.Colour("ambientGround", v.ambientGround);
            v.ambientIntensity = f.Float("ambientIntensity", v.ambientIntensity);
            v.fog = f.Bool("fog", v.fog);
            v.fogColor = f.Colour("fogColor", v.fogColor);
            v.fogStart = f.Float("fogStart", v.fogStart);
            v.fogEnd = f.Float("fogEnd", v.fogEnd);
        });
    reg.Register<ParticleSystem>("ParticleSystem", ReadParticles);
    // Takes only material and visibility fields from the scene. The lambda is needed because
    // ReadMaterial expects the base class MaterialRenderer.
    reg.Register<ClothRenderer>("ClothRenderer",
                                [](ClothRenderer& r, const FieldReader& f) { ReadMaterial(r, f); });
}

}  // namespace platform
