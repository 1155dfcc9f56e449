#pragma once
// Shadow casters that keep still are drawn once into a larger map on the frame map's texel grid
// and depth range; the frame reads a copy of it with only what moves drawn over, through the
// window its own map would cover. This part decides, without GL, which casters the cached map
// holds and what it needs: filled once, then kept up by parts (re-centred a strip at a time,
// newly still casters added, and drawn again only under casters that moved or went); the GL
// backend draws and copies.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "platform/core/math.h"

namespace platform {

struct MeshDraw;

// Where a shadow map lies in light space: its centre on the texel grid, the centre of its depth
// range, and the light and size that set the grid.
struct ShadowGrid {
    Vec3 lightDir;
    float distance = 0;  // the frame map's side in metres is this
    int size = 0;        // the frame map's side in texels
    int64_t x = 0, y = 0;
    float depth = 0;

    bool SameGridAs(const ShadowGrid& o) const {
        return lightDir.x == o.lightDir.x && lightDir.y == o.lightDir.y &&
               lightDir.z == o.lightDir.z && distance == o.distance && size == o.size;
    }
};

// A rectangle of shadow map texels, x0/y0 inside, x1/y1 just past.
struct TexelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    bool operator==(const TexelRect&) const = default;
};
// Adds r to a list of rectangles, merged with any it meets (neighbours of a moving caster usually
// overlap), so a crowd of props costs a few copies, not one each.
void CoverTexels(std::vector<TexelRect>& list, TexelRect r);
// The parts of want outside have, as at most four rectangles.
std::vector<TexelRect> TexelsMissing(const TexelRect& want, const TexelRect& have);

class ShadowCasterCache {
public:
    // A caster counts as still once unchanged for this many frames; one that moved after being
    // cached waits twice as long the next time, up to kMostStillFrames.
    static constexpr int kStillFrames = 30;
    static constexpr int kMostStillFrames = 960;
    // Before the map holds anything, still casters are drawn each frame until they add up to
    // this many triangles in view of the light; then the map is filled to hold them.
    static constexpr size_t kWorthFillingTriangles = 2000;
    // How far the frame's depth centre may drift from the cached one (metres): the frame then
    // uses the cached range, which still holds everything the frame's own would by a wide margin.
    static constexpr float kDepthDrift = 20;

    // Texels the cached map extends beyond the frame map on each side.
    static int MarginFor(int size) { return std::min(size / 2, 512); }
    // The map is re-centred on the frame once the frame is this far from its centre: a strip
    // of a quarter of the margin at a time, not the whole map at once.
    static int ShiftAfter(int size) { return std::max(1, MarginFor(size) / 4); }

    // What the map needs before the frame reads it.
    enum class Work {
        None,
        Fill,   // drawn afresh around the frame: the first time, another grid, a far jump
        Shift,  // re-centred on the frame by whole texels; the strip it uncovers is drawn
        Add,    // still casters it leaves out are drawn into it as it is
    };

    // Notes every opaque draw of the frame (in the order later calls index them), and whether a
    // cached caster moved, changed or went away.
    void Track(const std::vector<MeshDraw>& draws);
    // Draw i of the last Track: still long enough to be cached, and whether the map holds it.
    bool IsStill(size_t i) const;
    bool IsCached(size_t i) const;

    // The frame's grid, once a frame before NeedsRedraw: a light that turns or a quality that
    // changes puts the map out of use until they have kept still as long as a caster must.
    void SetGrid(const ShadowGrid& frame);
    // The work the map needs before a frame placed at frame can read it, given the triangles of
    // still casters the map leaves out that the frame's light volume holds.
    Work Plan(const ShadowGrid& frame, size_t stillUncachedTriangles) const;
    // Fill: starts the map afresh around frame (its grid and depth); Add then each caster drawn
    // into it, with its world box (Add does the same for a caster drawn in later).
    void Redraw(const ShadowGrid& frame);
    void Add(size_t i, const Bounds& worldBox);
    // Shift: the map's centre moves to the frame's texel; its depth range stays.
    void Shift(const ShadowGrid& frame);
    // The world boxes of cached casters that moved, changed or went since the last call: the
    // map must be drawn again under them (with the cached casters that meet them) before use.
    const std::vector<Bounds>& Damage() const { return damage_; }
    void ClearDamage() { damage_.clear(); }
    bool Valid() const { return valid_ && cachedCount_ > 0; }
    const ShadowGrid& Grid() const { return grid_; }
    int Margin() const { return MarginFor(grid_.size); }
    // The frame map's lower-left corner inside the cached map, in texels.
    int OffsetX(const ShadowGrid& frame) const;
    int OffsetY(const ShadowGrid& frame) const;
    // How many times the map was filled, shifted, added to and mended under damage; for the
    // benchmark's report.
    int64_t Redraws() const { return redraws_; }
    int64_t Shifts() const { return shifts_; }
    int64_t Additions() const { return additions_; }
    int64_t Mends() const { return mends_; }
    void CountAddition() { ++additions_; }
    void CountMend() { ++mends_; }
    // Forgets casters not seen for a while.
    void Evict();
    void Clear();

private:
    struct Key {
        const void* source;
        int part;
        bool operator==(const Key& o) const { return source == o.source && part == o.part; }
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            return std::hash<const void*>()(k.source) ^ (static_cast<size_t>(k.part) << 1);
        }
    };
    struct Caster {
        Mat4 model;
        uint64_t meshId = 0, meshVersion = 0;
        bool casts = false, doubleSided = false;
        int still = 0;
        int needed = kStillFrames;
        int64_t lastSeen = 0;
        uint64_t cachedIn = 0;  // the generation of the map that holds it; 0: none
        Bounds cachedBox;       // its world box when it went into the map
    };
    void Uncache(Caster& c);

    std::unordered_map<Key, Caster, KeyHash> casters_;
    std::vector<Caster*> frameCasters_;
    std::vector<Bounds> damage_;
    ShadowGrid grid_, lastGrid_;
    int gridStill_ = 0;
    uint64_t generation_ = 0;
    size_t cachedCount_ = 0;
    bool valid_ = false;
    int64_t frame_ = 0;
    int64_t redraws_ = 0, shifts_ = 0, additions_ = 0, mends_ = 0;
};

}  // namespace platform
