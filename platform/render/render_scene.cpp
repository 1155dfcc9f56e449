/*
 * Flattens the world's tracked renderers into plain draw records: meshes, skin segments and cloth
 * go through AddMesh, while sprites and particles become world-space quads. GatherScene first
 * clears the scene and fills in the camera values, because AddMesh and the quad code read position
 * and forward back from the same FrameScene to compute depths. Sorting waits until the walk is
 * over and the depths are known. IntersectsClipVolume stands apart and tests a world box, such as
 * the one AddMesh stores, against a view-projection matrix.
 */
#include "platform/render/render_scene.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/core/quality_settings.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/cloth_renderer.h"
#include "platform/render/light.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/render/sprite_renderer.h"

namespace platform {

// Clearing the vectors keeps their capacity, so a FrameScene reused each frame soon stops
// allocating. Settings, quality, camera vectors and matrices are left as they were.
void FrameScene::Clear() {
    camera = nullptr;
    light = nullptr;
    opaque.clear();
    blended.clear();
    quads.clear();
    sprites = 0;
    particles = 0;
}

namespace {

Color Mul(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

void AddMesh(FrameScene& out, const MaterialRenderer& r, const Mesh* mesh, const Mat4& model,
             const Material& m, Color tint, int part = 0) {
    if (!mesh || mesh->indices.empty()) return;
    MeshDraw d;
    d.source = &r;
    d.part = part;
    d.mesh = mesh;
    d.model = model;
    d.color = Mul(m.color(), tint);
    d.emission = m.emission();
    d.gloss = m.GetFloat("_Glossiness");
    d.unlit = m.GetFloat("_Unlit");
    d.rim = m.GetFloat("_Rim");
    d.receiveShadows = r.receiveShadows;
    // Renderer and material must both agree before a draw casts a shadow.
    d.castShadows = r.castShadows && m.castShadows;
    d.doubleSided = m.doubleSided;
    // The tint counts too: an opaque material with alpha 1 under a tint of alpha 0.5 ends at 0.5
    // and is blended.
    d.blended = m.transparent || d.color.a < 0.999f;
    d.worldBounds = TransformBounds(model, mesh->bounds);
    // Depth is taken from the model's origin, the translation column, and not from the middle of
    // the bounds.
    Vec3 centre{model.At(0, 3), model.At(1, 3), model.At(2, 3)};
    d.viewDepth = Vec3::Dot(centre - out.cameraPosition, out.cameraForward);
    if (d.blended) {
        if (d.color.a <= 0.001f) return;
        out.blended.push_back(d);
    } else {
        out.opaque.push_back(d);
    }
}

// Eases from 0 to 1 with flat ends, and the clamp makes inputs outside that range safe to pass:
// 0.25 gives 0.0625 * 2.5, about 0.156.
float Smoothstep(float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    return x * x * (3 - 2 * x);
}

}  // namespace

bool IntersectsClipVolume(const Mat4& viewProj, const Bounds& world) {
    // Each side of the volume is a plane row3 +- rowN of the matrix (points inside are >= 0);
    // the box is out when its corner nearest to the inside is still outside one of them.
    auto row = [&](int r) {
        return std::array<float, 4>{viewProj.At(r, 0), viewProj.At(r, 1), viewProj.At(r, 2),
                                    viewProj.At(r, 3)};
    };
    const auto w = row(3);
    for (int axis = 0; axis < 3; ++axis) {
        const auto a = row(axis);
        for (float sign : {1.0f, -1.0f}) {
            float p[4];
            // For axis 0, w + x >= 0 is one side of the volume and w - x >= 0 the opposite one.
            for (int k = 0; k < 4; ++k) p[k] = w[k] + sign * a[k];
            const Vec3& c = world.center;
            const Vec3& e = world.extents;
            // The box's half-size measured along the plane's normal. With p = (1, 0, 0, 1) and an
            // extent of 1, a centre at x = -1.5 gives -0.5 + 1 = 0.5 and stays, while -2.5 gives
            // -0.5 and is out. The planes need no normalising, since only the sign is used.
            float reach = std::abs(p[0]) * e.x + std::abs(p[1]) * e.y + std::abs(p[2]) * e.z;
            if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] + reach < 0) return false;
        }
    }
    return true;
}

RenderQuality QualityForLevel(int level) {
    // The defaults of RenderQuality are the full quality, so levels of 3 and up return them
    // untouched. Levels below 0 come out like 0.
    RenderQuality q;
    if (level >= 3) return q;
    q.shadowMapSize = 1024;
    q.shadowTaps = level == 2 ? 4 : 1;
    q.highlights = level >= 2;
    q.shadows = level >= 1;
    return q;
}

void GatherScene(World& world, float aspect, FrameScene& out) {
    out.Clear();
    if (auto* s = world.FindSystem<RenderSettings>()) out.settings = *s;
    out.quality = QualityForLevel(world.GetSystem<QualitySettings>().Level());
    Camera* cam = Camera::Main(world);
    out.camera = cam;
    out.light = Light::Main(world);
    // With no main camera the lists stay empty and the camera vectors and matrices are not
    // refreshed, so camera must be checked before they are used.
    if (!cam) return;
    const Transform& ct = cam->transform();
    out.cameraPosition = ct.Position();
    out.cameraForward = ct.Forward();
    out.view = cam->ViewMatrix();
    out.projection = Mat4::Perspective(cam->fieldOfView, aspect, cam->nearClip, cam->farClip);
    Vec3 camRight = ct.Right(), camUp = ct.Up();

    for (Component* c : world.Tracked<Renderer>()) {
        GameObject& go = c->gameObject();
        if (go.IsDestroyed() || !go.ActiveInHierarchy()) continue;
        {
            auto* r = static_cast<Renderer*>(c);
            if (r->IsDestroyed() || !r->Enabled() || !r->Visible()) continue;
            if (auto* mr = ComponentCast<MeshRenderer>(r)) {
                AddMesh(out, *mr, mr->mesh().get(), go.transform().LocalToWorldMatrix(),
                        mr->DrawMaterial(), Color::White());
            } else if (auto* sk = ComponentCast<SkinnedMeshRenderer>(r)) {
                const auto& segs = sk->Segments();
                // The segment index becomes the draw's part, which keeps the segments of one
                // renderer apart in the shadow caster cache. A negative material index is raised
                // to 0 before the cast, which would otherwise turn it into a huge number.
                for (size_t i = 0; i < segs.size(); ++i)
                    AddMesh(out, *sk, segs[i].mesh.get(), sk->SegmentMatrix(i),
                            sk->DrawMaterial(static_cast<size_t>(std::max(0, segs[i].material))),
                            segs[i].tint, static_cast<int>(i));
            } else if (auto* cr = ComponentCast<ClothRenderer>(r)) {
                const Material& m = cr->DrawMaterial();
                // AddMesh may skip the cloth, for example when its mesh is empty. Comparing the
                // totals keeps the code below from touching another renderer's draw or calling
                // back() on an empty list.
                size_t before = out.opaque.size() + out.blended.size();
                AddMesh(out, *cr, cr->CurrentMesh(), Mat4::Identity(), m, Color::White());
                // Both faces of a cloth show.
                if (out.opaque.size() + out.blended.size() > before) {
                    auto& d = m.IsBlended() ? out.blended.back() : out.opaque.back();
                    d.doubleSided = true;
                }
            } else if (auto* sp = ComponentCast<SpriteRenderer>(r)) {
                const Material& m = sp->DrawMaterial();
                QuadDraw q;
                q.color = Mul(sp->color, m.color());
                if (q.color.a <= 0.001f) continue;
                // The sprite's own texture wins over the material's.
                const UiTexture* tex = sp->texture ? sp->texture.get() : m.texture.get();
                q.texture = tex;
                q.order = sp->sortingOrder;
                Vec2 h = sp->size * 0.5f;
                const Transform& t = go.transform();
                // A billboard takes its axes from the camera, so the object's position and scale
                // count but its rotation does not. Otherwise the full object matrix places the
                // quad in its local XY plane.
                if (sp->billboard) {
                    Vec3 p = t.Position();
                    Vec3 s = t.LossyScale();
                    Vec3 rx = camRight * (h.x * s.x), uy = camUp * (h.y * s.y);
                    q.corners[0] = p - rx - uy;
                    q.corners[1] = p + rx - uy;
                    q.corners[2] = p + rx + uy;
                    q.corners[3] = p - rx + uy;
                } else {
                    Mat4 mtx = t.LocalToWorldMatrix();
                    q.corners[0] = mtx.MultiplyPoint({-h.x, -h.y, 0});
                    q.corners[1] = mtx.MultiplyPoint({h.x, -h.y, 0});
                    q.corners[2] = mtx.MultiplyPoint({h.x, h.y, 0});
                    q.corners[3] = mtx.MultiplyPoint({-h.x, h.y, 0});
                }
                // Corners 0 and 2 are diagonal opposites, so their midpoint is the quad's centre
                // in both cases.
                Vec3 centre = (q.corners[0] + q.corners[2]) * 0.5f;
                q.viewDepth = Vec3::Dot(centre - out.cameraPosition, out.cameraForward);
                out.quads.push_back(q);
                ++out.sprites;
            } else if (auto* ps = ComponentCast<ParticleSystem>(r)) {
                const char* texName = "square";
                switch (ps->particleShape) {
                    case ParticleSystem::ParticleShape::Square:
                        texName = "square";
                        break;
                    case ParticleSystem::ParticleShape::Circle:
                        texName = "circle";
                        break;
                    case ParticleSystem::ParticleShape::SoftCircle:
                        texName = "softCircle";
                        break;
                    case ParticleSystem::ParticleShape::Ring:
                        texName = "ring";
                        break;
                }
                const UiTexture* tex = SpriteRenderer::BuiltinTexture(texName).get();
                const Transform& t = go.transform();
                for (const auto& p : ps->Particles()) {
                    float life = p.age / p.lifetime;
                    // endSize is a factor on the starting size, and the last 0.5 turns a width
                    // into a half-width: size 2 with endSize 0 at half life gives 2 * 0.5 * 0.5 =
                    // 0.5.
                    float size = p.size * mathf::LerpUnclamped(1.0f, ps->endSize, life) * 0.5f;
                    // fadeOut is the final share of the life spent fading. At 0.25, a particle at
                    // life 0.875 has 0.125 / 0.25 = 0.5 left and half its alpha. The test for > 0
                    // also avoids dividing by zero.
                    float fade = ps->fadeOut > 0 ? Smoothstep((1 - life) / ps->fadeOut) : 1.0f;
                    Vec3 pos = ps->worldSpace ? p.position : t.TransformPoint(p.position);
                    float a = p.rotation * kDeg2Rad;
                    float ca = std::cos(a), sa = std::sin(a);
                    float sx = size, sy = size;
                    // Flutter narrows the quad to between 0.35 and 1 times its width, so it seems
                    // to turn over without ever vanishing edge-on.
                    if (ps->flutter)
                        sx *= 0.35f + 0.65f * std::abs(std::cos(p.age * 9 + p.flutterPhase));
                    // Both axes are the camera's, turned by the particle's rotation within the
                    // view plane, so the quad keeps facing the camera.
                    Vec3 ax = (camRight * ca + camUp * sa) * sx;
                    Vec3 ay = (camUp * ca - camRight * sa) * sy;
                    QuadDraw q;
                    q.corners[0] = pos - ax - ay;
                    q.corners[1] = pos + ax - ay;
                    q.corners[2] = pos + ax + ay;
                    q.corners[3] = pos - ax + ay;
                    q.color = p.color;
                    q.color.a *= fade;
                    if (ps->emissive) q.fog = false;
                    q.texture = tex;
                    q.viewDepth = Vec3::Dot(pos - out.cameraPosition, out.cameraForward);
                    out.quads.push_back(q);
                    ++out.particles;
                }
            }
        }
    }
    // Farthest first, so nearer surfaces blend over those behind them.
    std::sort(out.blended.begin(), out.blended.end(),
              [](const MeshDraw& a, const MeshDraw& b) { return a.viewDepth > b.viewDepth; });
    // Sorting order outranks depth: a quad of order 0 at depth 5 comes before one of order 1 at
    // depth 50. The stable sort keeps ties in gathering order, so they don't swap between frames
    // when that order holds.
    std::stable_sort(out.quads.begin(), out.quads.end(), [](const QuadDraw& a, const QuadDraw& b) {
        if (a.order != b.order) return a.order < b.order;
        return a.viewDepth > b.viewDepth;
    });
}

}  // namespace platform
