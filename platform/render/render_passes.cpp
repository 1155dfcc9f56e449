#include "platform/render/render_passes.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/render/gl_device.h"
#include "platform/render/light.h"
#include "platform/render/mesh.h"
#include "platform/render/render_backend.h"

namespace platform {

// =============================================================================================
// Helpers shared by the passes
// =============================================================================================

namespace {

// The largest stretch of a model matrix along any of its axes.
float MaxScale(const Mat4& m) {
    float most = 0;
    for (int c = 0; c < 3; ++c)
        most = std::max(most, Vec3{m.At(0, c), m.At(1, c), m.At(2, c)}.Length());
    return most;
}

Vec3 Rgb(Color c) {
    return {c.r, c.g, c.b};
}

void PushInstance(std::vector<float>& out, const MeshDraw& d) {
    out.insert(out.end(), d.model.m, d.model.m + 16);
    const Vec3 color = LinearRgb(d.color), emission = LinearRgb(d.emission);
    out.insert(out.end(), {color.x, color.y, color.z, d.color.a});
    out.insert(out.end(), {emission.x, emission.y, emission.z, d.gloss});
    out.insert(out.end(), {d.unlit, d.rim, d.receiveShadows ? 1.0f : 0.0f, 0.0f});
}

// Appends the sorted opaque draws to the instance data, one batch per run of the same mesh and
// state; pick gives the mesh to draw each with (given the draw and its index), null to leave it
// out; draws that unshadowed picks are kept in batches of their own.
template <typename Pick, typename Unshadowed>
void BuildBatches(FrameContext& f, std::vector<DrawBatch>& out, const Pick& pick,
                  const Unshadowed& unshadowed) {
    out.clear();
    for (size_t i = 0; i < f.scene->opaque.size(); ++i) {
        const MeshDraw& d = f.scene->opaque[i];
        const Mesh* mesh = pick(d, i);
        if (!mesh) continue;
        const size_t at = f.instances.size() / GlDevice::kInstanceFloats;
        PushInstance(f.instances, d);
        const bool plain = unshadowed(d);
        if (!out.empty() && out.back().mesh == mesh && out.back().doubleSided == d.doubleSided &&
            out.back().castShadows == d.castShadows && out.back().unshadowed == plain) {
            ++out.back().count;
        } else {
            out.push_back({mesh, at, 1, d.doubleSided, d.castShadows, d.viewDepth, plain});
        }
    }
}
template <typename Pick>
void BuildBatches(FrameContext& f, std::vector<DrawBatch>& out, const Pick& pick) {
    BuildBatches(f, out, pick, [](const MeshDraw&) { return false; });
}

void DrawBatches(GlDevice& device, const std::vector<DrawBatch>& list) {
    for (const DrawBatch& b : list) {
        device.CullBackFaces(!b.doubleSided);
        device.DrawInstanced(*b.mesh, b.first, b.count);
    }
}

}  // namespace

// =============================================================================================
// [1] Set-up
// =============================================================================================

namespace {

LightSpace LightSpaceFor(Vec3 lightDir, float distance, int size) {
    LightSpace ls;
    ls.radius = distance * 0.5f;
    ls.texel = 2 * ls.radius / static_cast<float>(size);
    Quat rot =
        Quat::LookRotation(lightDir, std::abs(lightDir.y) > 0.99f ? Vec3::Forward() : Vec3::Up());
    ls.view = Mat4::TRS({}, rot, Vec3::One()).Inverse();
    return ls;
}

ShadowGrid FrameGrid(const FrameScene& scene, const LightSpace& ls, Vec3 lightDir, float distance,
                     int size) {
    ShadowGrid g;
    g.lightDir = lightDir;
    g.distance = distance;
    g.size = size;
    Vec3 lc = ls.view.MultiplyPoint(scene.cameraPosition + scene.cameraForward * ls.radius);
    g.x = static_cast<int64_t>(std::floor(lc.x / ls.texel));
    g.y = static_cast<int64_t>(std::floor(lc.y / ls.texel));
    g.depth = lc.z;
    return g;
}

// The box centred on grid texel (x, y), half wide either way, its depth range about depth.
Mat4 GridViewProj(const LightSpace& ls, int64_t x, int64_t y, float depth, float half) {
    const float cx = static_cast<float>(x) * ls.texel, cy = static_cast<float>(y) * ls.texel;
    const float range = 120;
    return Mat4::Orthographic(cx - half, cx + half, cy - half, cy + half, depth - range,
                              depth + range) *
           ls.view;
}

void SetUpFrame(FrameContext& f, GlDevice& device) {
    const FrameScene& scene = *f.scene;
    f.viewProj = scene.projection * scene.view;
    f.light = scene.light;
    f.lightDir = f.light ? f.light->Direction() : Vec3{0.3f, -0.8f, 0.5f}.Normalized();
    f.lightColor = f.light ? f.light->color : Color::White();
    f.lightIntensity = f.light ? f.light->intensity : 0.0f;
    f.quality = scene.quality;
    f.shadows = f.light && f.light->shadows && f.quality.shadows && !f.unlitBaseline;
    if (f.shadows && f.quality.shadowMapSize != device.ShadowMapSize())
        device.ResizeShadowMap(f.quality.shadowMapSize);
    f.shadowSize = device.ShadowMapSize();
    f.shadowDistance = f.light ? f.light->shadowDistance : 40.0f;
    f.lightSpace = LightSpaceFor(f.lightDir, f.shadowDistance, f.shadowSize);
    f.frameGrid = FrameGrid(scene, f.lightSpace, f.lightDir, f.shadowDistance, f.shadowSize);
    f.lightVP = GridViewProj(f.lightSpace, f.frameGrid.x, f.frameGrid.y, f.frameGrid.depth,
                             f.lightSpace.radius);
    f.instances.clear();
    f.shadowBatches.clear();
    f.patchCount = 0;
    f.shiftX = f.shiftY = 0;
    f.resetLive = false;
    f.stillChanged.clear();
    f.fromCache = false;
    f.windowX = f.windowY = 0;
}

}  // namespace

// =============================================================================================
// [2] Cull
// =============================================================================================

namespace {

// A receiver wholly beyond the shadow distance (where shadows have faded out), one that
// receives none or an unlit one shows no shadow: on a software rasteriser the filter is paid by
// every fragment of the program, so those draw without it.
bool Unshadowed(const FrameContext& f, const MeshDraw& d) {
    if (!d.receiveShadows || d.unlit > 0.5f) return true;
    const Vec3 camera = f.scene->cameraPosition;
    const Vec3 gap = Vec3::Max(Vec3{std::abs(camera.x - d.worldBounds.center.x),
                                    std::abs(camera.y - d.worldBounds.center.y),
                                    std::abs(camera.z - d.worldBounds.center.z)} -
                                   d.worldBounds.extents,
                               Vec3{});
    return gap.Length() > f.shadowDistance * 1.001f;
}

void CullPass(FrameContext& f) {
    FrameScene& scene = *f.scene;
    // Instances: opaque grouped by mesh so each kind is one draw.
    std::sort(scene.opaque.begin(), scene.opaque.end(), [](const MeshDraw& a, const MeshDraw& b) {
        if (a.mesh != b.mesh) return a.mesh < b.mesh;
        if (a.doubleSided != b.doubleSided) return a.doubleSided < b.doubleSided;
        if (a.castShadows != b.castShadows) return a.castShadows > b.castShadows;
        // Front to back inside a draw helps early depth rejection.
        return a.viewDepth < b.viewDepth;
    });
    // What lies outside a pass's volume cannot put a pixel in it; on a software rasteriser
    // every triangle sent costs its vertices and its set-up even when clipped away.
    f.lowestReceiver = std::numeric_limits<float>::max();
    auto seen = [&](const MeshDraw& d) {
        if (!IntersectsClipVolume(f.viewProj, d.worldBounds)) return false;
        if (d.receiveShadows) f.lowestReceiver = std::min(f.lowestReceiver, d.worldBounds.Min().y);
        return true;
    };
    BuildBatches(
        f, f.batches, [&](const MeshDraw& d, size_t) { return seen(d) ? d.mesh : nullptr; },
        [&](const MeshDraw& d) { return Unshadowed(f, d); });
    f.visibleBlended.clear();
    for (const MeshDraw& d : scene.blended)
        if (seen(d)) f.visibleBlended.push_back(&d);
}

// Nearest batches first, so large far surfaces (water, ground) are mostly rejected; then the
// blended draws' instances after every pass's opaque ones, and all of it to the GPU at once.
void FinishInstances(FrameContext& f, GlDevice& device, RenderStats& stats) {
    std::stable_sort(f.batches.begin(), f.batches.end(),
                     [](const DrawBatch& a, const DrawBatch& b) { return a.depth < b.depth; });
    f.blendedFirst = f.instances.size() / GlDevice::kInstanceFloats;
    for (const MeshDraw* d : f.visibleBlended) PushInstance(f.instances, *d);
    device.UploadInstances(f.instances);
    stats.meshInstances = static_cast<int>(f.scene->opaque.size() + f.scene->blended.size());
}

}  // namespace

// =============================================================================================
// [3] Shadow cache
// =============================================================================================

namespace {

// Which casters can matter to the view, and the mesh each casts with.
struct CasterReach {
    float texel = 0;
    Mat4 shadowedView;  // the camera's volume cut at the shadow distance
    bool sweepable = false;
    float lowestReceiver = 0;
    Vec3 lightDir;

    CasterReach(const FrameContext& f) {
        texel = f.shadowDistance / static_cast<float>(f.shadowSize);
        const Camera* cam = f.scene->camera;
        shadowedView = Mat4::Perspective(cam->fieldOfView, static_cast<float>(f.width) / f.height,
                                         std::min(cam->nearClip, f.shadowDistance * 0.5f),
                                         std::min(cam->farClip, f.shadowDistance)) *
                       f.scene->view;
        sweepable = -f.lightDir.y > 0.1f;
        lowestReceiver = f.lowestReceiver;
        lightDir = f.lightDir;
    }

    // A caster matters only if its shadow can land in view: on a receiver, so no lower than the
    // lowest one seen, and short of the shadow distance, where shadows have faded out. Its box
    // swept down the light to that height must meet the view, with the reach of the filter and
    // the normal offset to spare.
    bool ReachesView(const Bounds& box) const {
        if (!sweepable) return true;
        const float drop = std::max(0.0f, box.Max().y - lowestReceiver) / -lightDir.y;
        Bounds swept = box;
        swept.Encapsulate(Bounds{box.center + lightDir * drop, box.extents});
        swept.extents = swept.extents + Vec3::One() * (6 * texel);
        return IntersectsClipVolume(shadowedView, swept);
    }

    // A shadow texel is wider than a curved shape's finer segments: its coarser twin casts the
    // same shadow for a fraction of the triangles, unless it is large enough for its facets to
    // reach half a texel.
    const Mesh* MeshFor(const MeshDraw& d) const {
        const float halfTexel = 0.5f * texel;
        if (d.mesh->coarse && d.mesh->coarseError * MaxScale(d.model) < halfTexel)
            return d.mesh->coarse.get();
        return d.mesh;
    }
};

// The texels of the cached map a box can cover under viewProj, a texel to spare each side.
TexelRect CoveredTexels(const Mat4& viewProj, const Bounds& box, int side) {
    float x0 = 1, y0 = 1, x1 = -1, y1 = -1;
    for (int c = 0; c < 8; ++c) {
        const Vec3 corner{box.center.x + (c & 1 ? box.extents.x : -box.extents.x),
                          box.center.y + (c & 2 ? box.extents.y : -box.extents.y),
                          box.center.z + (c & 4 ? box.extents.z : -box.extents.z)};
        const Vec3 ndc = viewProj.MultiplyPoint(corner);
        x0 = std::min(x0, ndc.x);
        y0 = std::min(y0, ndc.y);
        x1 = std::max(x1, ndc.x);
        y1 = std::max(y1, ndc.y);
    }
    const float sideTexels = static_cast<float>(side);
    auto texel = [&](float ndc, float spare) {
        return std::clamp(static_cast<int>(std::floor((ndc * 0.5f + 0.5f) * sideTexels + spare)), 0,
                          side);
    };
    return {texel(x0, -1), texel(y0, -1), texel(x1, 2), texel(y1, 2)};
}

// Triangles of still casters the cached map leaves out that the frame's light volume holds.
size_t StillUncachedTriangles(const FrameContext& f, const ShadowCasterCache& casters) {
    size_t triangles = 0;
    for (size_t i = 0; i < f.scene->opaque.size(); ++i) {
        const MeshDraw& d = f.scene->opaque[i];
        if (d.castShadows && casters.IsStill(i) && !casters.IsCached(i) &&
            IntersectsClipVolume(f.lightVP, d.worldBounds))
            triangles += d.mesh->indices.size() / 3;
    }
    return triangles;
}

// The cached map's volume about grid.
Mat4 StillViewProj(const FrameContext& f, const ShadowGrid& grid, const CasterReach& reach) {
    const int margin = ShadowCasterCache::MarginFor(f.shadowSize);
    return GridViewProj(f.lightSpace, grid.x, grid.y, grid.depth,
                        f.lightSpace.radius + static_cast<float>(margin) * reach.texel);
}

// A part of the still map to draw this frame, its batches built by the caller.
FrameContext::StillPatch& NewPatch(FrameContext& f, TexelRect rect, bool clear) {
    if (f.patchCount == f.patches.size()) f.patches.emplace_back();
    FrameContext::StillPatch& p = f.patches[f.patchCount++];
    p.rect = rect;
    p.clear = clear;
    p.batches.clear();
    return p;
}

// Drawn afresh around the frame: every still caster in its volume.
void FillStillMap(FrameContext& f, ShadowCasterCache& casters, int side, const CasterReach& reach) {
    casters.Redraw(f.frameGrid);
    f.cacheVP = StillViewProj(f, f.frameGrid, reach);
    f.resetLive = true;
    auto& patch = NewPatch(f, {0, 0, side, side}, true);
    BuildBatches(f, patch.batches, [&](const MeshDraw& d, size_t i) -> const Mesh* {
        if (!d.castShadows || !casters.IsStill(i) ||
            !IntersectsClipVolume(f.cacheVP, d.worldBounds))
            return nullptr;
        casters.Add(i, d.worldBounds);
        return reach.MeshFor(d);
    });
}

// Re-centred on the frame: the content moves by whole texels (the grid is the same), and only
// the strip it uncovers is drawn, with the cached casters that meet it. Casters still but not
// cached stay out: they are drawn over the map each frame until they are added whole.
void ShiftStillMap(FrameContext& f, ShadowCasterCache& casters, int side,
                   const CasterReach& reach) {
    f.shiftX = static_cast<int>(f.frameGrid.x - casters.Grid().x);
    f.shiftY = static_cast<int>(f.frameGrid.y - casters.Grid().y);
    casters.Shift(f.frameGrid);
    f.cacheVP = StillViewProj(f, casters.Grid(), reach);
    f.resetLive = true;
    const TexelRect kept{std::max(0, -f.shiftX), std::max(0, -f.shiftY),
                         side - std::max(0, f.shiftX), side - std::max(0, f.shiftY)};
    for (const TexelRect& strip : TexelsMissing({0, 0, side, side}, kept)) {
        auto& patch = NewPatch(f, strip, true);
        BuildBatches(f, patch.batches, [&](const MeshDraw& d, size_t i) -> const Mesh* {
            if (!d.castShadows || !casters.IsCached(i)) return nullptr;
            const TexelRect r = CoveredTexels(f.cacheVP, d.worldBounds, side);
            const bool meets =
                r.x0 < strip.x1 && strip.x0 < r.x1 && r.y0 < strip.y1 && strip.y0 < r.y1;
            return meets ? reach.MeshFor(d) : nullptr;
        });
    }
}

// Drawn again under the casters that moved or went, with the cached casters that meet there.
void MendStillMap(FrameContext& f, ShadowCasterCache& casters, int side, const CasterReach& reach) {
    std::vector<TexelRect>& damaged = f.stillChanged;
    const size_t before = damaged.size();
    for (const Bounds& box : casters.Damage())
        CoverTexels(damaged, CoveredTexels(f.cacheVP, box, side));
    casters.ClearDamage();
    if (damaged.size() == before) return;
    casters.CountMend();
    for (size_t k = before; k < damaged.size(); ++k) {
        const TexelRect rect = damaged[k];
        auto& patch = NewPatch(f, rect, true);
        BuildBatches(f, patch.batches, [&](const MeshDraw& d, size_t i) -> const Mesh* {
            if (!d.castShadows || !casters.IsCached(i)) return nullptr;
            const TexelRect r = CoveredTexels(f.cacheVP, d.worldBounds, side);
            const bool meets = r.x0 < rect.x1 && rect.x0 < r.x1 && r.y0 < rect.y1 && rect.y0 < r.y1;
            return meets ? reach.MeshFor(d) : nullptr;
        });
    }
}

// Still casters the map leaves out are drawn into it as it is; the live map takes their texels.
void AddToStillMap(FrameContext& f, ShadowCasterCache& casters, int side,
                   const CasterReach& reach) {
    casters.CountAddition();
    auto& patch = NewPatch(f, {0, 0, side, side}, false);
    BuildBatches(f, patch.batches, [&](const MeshDraw& d, size_t i) -> const Mesh* {
        if (!d.castShadows || !casters.IsStill(i) || casters.IsCached(i) ||
            !IntersectsClipVolume(f.cacheVP, d.worldBounds))
            return nullptr;
        casters.Add(i, d.worldBounds);
        CoverTexels(f.stillChanged, CoveredTexels(f.cacheVP, d.worldBounds, side));
        return reach.MeshFor(d);
    });
}

// Casters that keep still are drawn once into the cached map, which is then kept up by parts;
// the frame copies its window out of it and draws only the rest over it.
void PlanStillMap(FrameContext& f, ShadowCacheState& cache, GlDevice& device,
                  const CasterReach& reach) {
    ShadowCasterCache& casters = cache.casters;
    casters.Track(f.scene->opaque);
    casters.SetGrid(f.frameGrid);
    const int side = f.shadowSize + 2 * ShadowCasterCache::MarginFor(f.shadowSize);
    using Work = ShadowCasterCache::Work;
    const Work work = casters.Plan(f.frameGrid, StillUncachedTriangles(f, casters));
    if ((work != Work::None || casters.Valid()) && !device.AllocateStillMaps(side)) {
        Log::Warning("GlRenderer",
                     "No framebuffer for the still casters' shadows; drawing every caster each "
                     "frame");
        cache.enabled = false;
        casters.Clear();
        return;
    }
    if (work == Work::Fill) {
        FillStillMap(f, casters, side, reach);
    } else if (casters.Valid()) {
        if (work == Work::Shift) ShiftStillMap(f, casters, side, reach);
        f.cacheVP = StillViewProj(f, casters.Grid(), reach);
        MendStillMap(f, casters, side, reach);
        if (work == Work::Add) AddToStillMap(f, casters, side, reach);
    }
    // The frame's depths must be the cached map's to draw over it.
    if (casters.Valid())
        f.lightVP = GridViewProj(f.lightSpace, f.frameGrid.x, f.frameGrid.y, casters.Grid().depth,
                                 f.lightSpace.radius);
}

void ShadowCachePass(FrameContext& f, ShadowCacheState& cache, GlDevice& device) {
    const CasterReach reach(f);
    const bool cacheOn = cache.enabled;
    if (cacheOn) PlanStillMap(f, cache, device, reach);
    ShadowCasterCache& casters = cache.casters;
    f.fromCache = cacheOn && casters.Valid();
    if (f.fromCache) {
        f.cacheVP = StillViewProj(f, casters.Grid(), reach);
        f.windowX = casters.OffsetX(f.frameGrid);
        f.windowY = casters.OffsetY(f.frameGrid);
    }
    // The casters the frame draws itself: every one that can shadow the view, less those the
    // cached map holds; what they cover is noted to be copied back from the still map.
    cache.movedCovered.clear();
    const int side = device.StillMapSide();
    BuildBatches(f, f.shadowBatches, [&](const MeshDraw& d, size_t i) -> const Mesh* {
        if (!d.castShadows || (f.fromCache && casters.IsCached(i)) ||
            !IntersectsClipVolume(f.lightVP, d.worldBounds) || !reach.ReachesView(d.worldBounds))
            return nullptr;
        if (f.fromCache)
            CoverTexels(cache.movedCovered, CoveredTexels(f.cacheVP, d.worldBounds, side));
        return reach.MeshFor(d);
    });
}

}  // namespace

// =============================================================================================
// [4] Shadow pass
// =============================================================================================

namespace {

// Back to the still casters wherever the moving ones were drawn last frame, and the still map
// copied in where the frame's window (and its filter's reach) moved onto texels not copied yet:
// a few rows or columns as the camera goes on.
void RefreshLiveMap(FrameContext& f, ShadowCacheState& cache, GlDevice& device) {
    const int side = device.StillMapSide();
    const int reach = 4;
    const TexelRect window{std::max(0, f.windowX - reach), std::max(0, f.windowY - reach),
                           std::min(side, f.windowX + f.shadowSize + reach),
                           std::min(side, f.windowY + f.shadowSize + reach)};
    for (const TexelRect& r : TexelsMissing(window, cache.liveValid)) cache.liveDirty.push_back(r);
    cache.liveValid = window;
    device.CopyStillToLive(cache.liveDirty);
    cache.liveDirty.swap(cache.movedCovered);
}

void ShadowPass(FrameContext& f, ShadowCacheState& cache, GlDevice& device) {
    device.BeginCasters();
    GpuProgram& shadow = device.Shadow();
    if (f.fromCache) {
        shadow.Set("uLightViewProj", f.cacheVP);
        if (f.shiftX != 0 || f.shiftY != 0) device.ShiftStillMap(f.shiftX, f.shiftY);
        for (size_t k = 0; k < f.patchCount; ++k) {
            const FrameContext::StillPatch& patch = f.patches[k];
            device.TargetCasters(ShadowTarget::Still, patch.clear, &patch.rect);
            DrawBatches(device, patch.batches);
        }
        if (f.resetLive) {
            cache.liveDirty.clear();
            cache.liveValid = {};
        } else {
            for (const TexelRect& r : f.stillChanged) cache.liveDirty.push_back(r);
        }
        RefreshLiveMap(f, cache, device);
        device.TargetCasters(ShadowTarget::Live, false, nullptr);
    } else {
        device.TargetCasters(ShadowTarget::Frame, true, nullptr);
        shadow.Set("uLightViewProj", f.lightVP);
    }
    DrawBatches(device, f.shadowBatches);
    device.EndCasters();
}

}  // namespace

// =============================================================================================
// [5] Opaque pass
// =============================================================================================

namespace {

void SetLitUniforms(const FrameContext& f, int stillSide, GpuProgram& lit) {
    const RenderSettings& rs = f.scene->settings;
    lit.Set("uViewProj", f.viewProj);
    lit.Set("uLightViewProj", f.lightVP);
    lit.Set("uNormalOffset", 2.0f * f.shadowDistance / static_cast<float>(f.shadowSize));
    lit.Set("uLightDir", f.lightDir);
    lit.Set("uLightColor", LinearRgb(f.lightColor) * f.lightIntensity);
    lit.Set("uAmbientSky", LinearRgb(rs.ambientSky) * rs.ambientIntensity);
    lit.Set("uAmbientGround", LinearRgb(rs.ambientGround) * rs.ambientIntensity);
    lit.Set("uCameraPos", f.scene->cameraPosition);
    lit.Set("uFogColor", LinearRgb(rs.fogColor));
    lit.Set("uFogParams", Vec3{rs.fogStart, rs.fogEnd, rs.fog ? 1.0f : 0.0f});
    // The frame's map is a window of the cached one when that is good: same texels.
    const int readSide = f.fromCache ? stillSide : f.shadowSize;
    const float toRead = 1.0f / static_cast<float>(readSide);
    lit.Set("uShadowParams",
            Vec3{f.light ? f.light->shadowStrength : 0.0f, toRead, f.shadowDistance});
    lit.Set("uShadowWindow", Vec3{static_cast<float>(f.shadowSize) * toRead,
                                  f.fromCache ? static_cast<float>(f.windowX) * toRead : 0.0f,
                                  f.fromCache ? static_cast<float>(f.windowY) * toRead : 0.0f});
    lit.Set("uUnlit", f.unlitBaseline ? 1.0f : 0.0f);
    lit.SetInt("uShadowMap", 0);
}

// False when the lit programs cannot be made: nothing more of the world is drawn then.
bool OpaquePass(FrameContext& f, GlDevice& device) {
    const Camera* cam = f.scene->camera;
    device.ClearTarget(f.viewWidth, f.viewHeight, cam->skyHorizon);
    device.BeginOpaque();
    f.litProgram = device.Lit(f.quality, f.shadows);
    f.plainProgram = f.shadows ? device.Lit(f.quality, false) : f.litProgram;
    if (!f.litProgram || !f.plainProgram) return false;
    for (GpuProgram* program : {f.plainProgram, f.litProgram}) {
        device.Use(*program);
        SetLitUniforms(f, device.StillMapSide(), *program);
    }
    device.BindShadowMap(f.fromCache);
    GpuProgram* inUse = f.litProgram;
    for (const DrawBatch& b : f.batches) {
        GpuProgram* wanted = b.unshadowed ? f.plainProgram : f.litProgram;
        if (wanted != inUse) device.Use(*(inUse = wanted));
        device.CullBackFaces(!b.doubleSided);
        device.DrawInstanced(*b.mesh, b.first, b.count);
    }
    return true;
}

// The sky after the opaque world, at the far plane behind it, so only the pixels the world
// leaves uncovered pay its gradient (the play camera looks down: most are covered).
void SkyPass(const FrameContext& f, GlDevice& device) {
    const FrameScene& scene = *f.scene;
    const Camera* cam = scene.camera;
    device.BeginSky();
    GpuProgram& sky = device.Sky();
    Mat4 skyView = scene.view;
    skyView.At(0, 3) = skyView.At(1, 3) = skyView.At(2, 3) = 0;
    sky.Set("uInvViewProj", (scene.projection * skyView).Inverse());
    sky.Set("uTop", Rgb(cam->skyTop));
    sky.Set("uHorizon", Rgb(cam->skyHorizon));
    sky.Set("uBottom", Rgb(cam->skyBottom));
    sky.Set("uSunDir", -f.lightDir);
    sky.Set("uSunColor", Rgb(f.lightColor) * f.lightIntensity);
    device.DrawFullScreenTriangle();
}

}  // namespace

// =============================================================================================
// [6] Blended pass
// =============================================================================================

namespace {

// See-through meshes, back to front, lit as the opaque ones.
void DrawBlendedMeshes(const FrameContext& f, GlDevice& device) {
    device.Use(*f.litProgram);
    device.BeginBlended();
    for (size_t i = 0; i < f.visibleBlended.size(); ++i) {
        const MeshDraw& d = *f.visibleBlended[i];
        device.CullBackFaces(!d.doubleSided);
        device.DrawInstanced(*d.mesh, f.blendedFirst + i, 1);
    }
    device.CullBackFaces(false);
}

// Sprites and particles, one draw per run of the same texture.
void DrawWorldQuads(FrameContext& f, GlDevice& device) {
    const FrameScene& scene = *f.scene;
    if (scene.quads.empty()) return;
    const RenderSettings& rs = scene.settings;
    std::vector<float>& verts = f.quadVertices;
    verts.clear();
    for (const QuadDraw& q : scene.quads) {
        const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        for (int k = 0; k < 4; ++k) {
            Vec3 p = q.corners[k];
            verts.insert(verts.end(), {p.x, p.y, p.z, uv[k][0], uv[k][1], q.color.r, q.color.g,
                                       q.color.b, q.color.a, q.fog ? 1.0f : 0.0f});
        }
    }
    device.UploadQuads(verts, scene.quads.size());
    GpuProgram& quad = device.WorldQuads();
    device.Use(quad);
    quad.Set("uViewProj", f.viewProj);
    quad.Set("uCameraPos", scene.cameraPosition);
    quad.Set("uFogColor", Rgb(rs.fogColor));
    quad.Set("uFogParams", Vec3{rs.fogStart, rs.fogEnd, rs.fog ? 1.0f : 0.0f});
    quad.SetInt("uTexture", 0);
    size_t runStart = 0;
    for (size_t i = 1; i <= scene.quads.size(); ++i) {
        if (i < scene.quads.size() && scene.quads[i].texture == scene.quads[runStart].texture)
            continue;
        device.BindTexture(scene.quads[runStart].texture);
        device.DrawQuads(runStart, i - runStart);
        runStart = i;
    }
}

void BlendedPass(FrameContext& f, GlDevice& device, RenderStats& stats) {
    DrawBlendedMeshes(f, device);
    DrawWorldQuads(f, device);
    device.EndBlended();
    stats.sprites = f.scene->sprites;
    stats.particles = f.scene->particles;
}

}  // namespace

void DrawWorld(FrameContext& f, ShadowCacheState& cache, GlDevice& device, RenderStats& stats) {
    SetUpFrame(f, device);
    CullPass(f);
    if (f.shadows) ShadowCachePass(f, cache, device);
    FinishInstances(f, device, stats);
    if (f.shadows) ShadowPass(f, cache, device);
    if (!OpaquePass(f, device)) return;
    SkyPass(f, device);
    BlendedPass(f, device, stats);
}

// =============================================================================================
// [7] UI pass
// =============================================================================================

void UiPass(const DrawList& ui, FrameContext& f, GlDevice& device, RenderStats& stats) {
    if (ui.quads.empty()) return;
    const int width = f.width, height = f.height;
    Vec2 size = ui.screenSize;
    if (size.x <= 0 || size.y <= 0) size = {static_cast<float>(width), static_cast<float>(height)};
    std::vector<float>& verts = f.quadVertices;
    verts.clear();
    for (const UiQuad& q : ui.quads)
        for (const UiVertex& v : q.v)
            verts.insert(verts.end(), {v.position.x, v.position.y, 0, v.uv.x, v.uv.y, v.color.r,
                                       v.color.g, v.color.b, v.color.a, 0});
    device.BeginUi(width, height);
    device.UploadQuads(verts, ui.quads.size());
    const Mat4 ortho = Mat4::Orthographic(0, size.x, 0, size.y, -1, 1);
    for (bool textured : {false, true}) {
        GpuProgram& p = device.UiQuads(textured);
        device.Use(p);
        p.Set("uViewProj", ortho);
        p.SetInt("uTexture", 0);
    }
    GpuProgram* inUse = &device.UiQuads(true);
    const float sx = static_cast<float>(width) / size.x;
    const float sy = static_cast<float>(height) / size.y;
    auto sameState = [](const UiQuad& a, const UiQuad& b) {
        if (a.texture != b.texture || a.clipped != b.clipped) return false;
        return !a.clipped || a.clip == b.clip;
    };
    size_t runStart = 0;
    for (size_t i = 1; i <= ui.quads.size(); ++i) {
        if (i < ui.quads.size() && sameState(ui.quads[i], ui.quads[runStart])) continue;
        const UiQuad& q = ui.quads[runStart];
        device.Clip(q.clipped, static_cast<int>(std::floor(q.clip.x * sx)),
                    static_cast<int>(std::floor(q.clip.y * sy)),
                    static_cast<int>(std::ceil(q.clip.width * sx)),
                    static_cast<int>(std::ceil(q.clip.height * sy)));
        GpuProgram* program = &device.UiQuads(static_cast<bool>(q.texture));
        if (program != inUse) device.Use(*(inUse = program));
        if (q.texture) device.BindTexture(q.texture.get());
        device.DrawQuads(runStart, i - runStart);
        runStart = i;
    }
    device.EndUi();
    stats.uiQuads = static_cast<int>(ui.quads.size());
}

}  // namespace platform
