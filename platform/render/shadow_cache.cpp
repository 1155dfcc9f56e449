/*
 * Follows casters from frame to frame by source and part, and decides when the still ones are
 * worth keeping in a cached map. Track comes first in a frame: it fills frameCasters_, whose order
 * gives IsStill, IsCached and Add their index. SetGrid counts how long the grid has held, and Plan
 * reads that count to choose the work. A caster is held while its cachedIn equals generation_, so
 * the raise in Redraw drops the old contents without visiting them.
 */
#include "platform/render/shadow_cache.h"

#include <cmath>
#include <cstring>

#include "platform/render/mesh.h"
#include "platform/render/render_scene.h"

namespace platform {

namespace {
constexpr int64_t kForgetAfterFrames = 600;
}

// Touching counts as meeting: {0,0,4,4} and {4,0,8,4} become {0,0,8,4}. The merged rectangle is a
// bounding box, so it may take in texels neither had.
void CoverTexels(std::vector<TexelRect>& list, TexelRect r) {
    if (r.Empty()) return;
    for (size_t i = 0; i < list.size();) {
        const TexelRect& o = list[i];
        if (r.x0 <= o.x1 && o.x0 <= r.x1 && r.y0 <= o.y1 && o.y0 <= r.y1) {
            r = {std::min(r.x0, o.x0), std::min(r.y0, o.y0), std::max(r.x1, o.x1),
                 std::max(r.y1, o.y1)};
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            i = 0;  // the grown rectangle may meet one passed over
        } else {
            ++i;
        }
    }
    list.push_back(r);
}

// An empty have gives want back whole. Otherwise the lower and upper pieces take the full width
// and the side pieces only the rows between, so none overlap: want {0,0,10,10} with have
// {2,0,12,10} leaves {0,0,2,10}.
std::vector<TexelRect> TexelsMissing(const TexelRect& want, const TexelRect& have) {
    if (want.Empty()) return {};
    const TexelRect both{std::max(want.x0, have.x0), std::max(want.y0, have.y0),
                         std::min(want.x1, have.x1), std::min(want.y1, have.y1)};
    if (both.Empty()) return {want};
    std::vector<TexelRect> out;
    auto add = [&](TexelRect r) {
        if (!r.Empty()) out.push_back(r);
    };
    add({want.x0, want.y0, want.x1, both.y0});  // below
    add({want.x0, both.y1, want.x1, want.y1});  // above
    add({want.x0, both.y0, both.x0, both.y1});  // left, between them
    add({both.x1, both.y0, want.x1, both.y1});  // right, between them
    return out;
}

void ShadowCasterCache::Track(const std::vector<MeshDraw>& draws) {
    ++frame_;
    frameCasters_.clear();
    frameCasters_.reserve(draws.size());
    size_t cachedSeen = 0;
    for (const MeshDraw& d : draws) {
        // References into an unordered_map survive a rehash, so the pointers kept below stay good
        // while later draws insert casters.
        Caster& c = casters_[Key{d.source, d.part}];
        const bool fresh = c.lastSeen == 0;
        // Seen twice in one frame (two draws from one source): never still, never cached.
        const bool twice = c.lastSeen == frame_;
        const bool changed = fresh || twice ||
                             std::memcmp(c.model.m, d.model.m, sizeof c.model.m) != 0 ||
                             c.meshId != d.mesh->id || c.meshVersion != d.mesh->version ||
                             c.casts != d.castShadows || c.doubleSided != d.doubleSided;
        if (changed) {
            // Zero is tested on its own because generation_ starts at zero too. The wait doubles
            // from 30 to 60 and on up to 960, so a caster that keeps stopping and starting damages
            // the map less often.
            if (c.cachedIn != 0 && c.cachedIn == generation_) {
                Uncache(c);
                c.needed = std::min(c.needed * 2, kMostStillFrames);
            }
            c.cachedIn = 0;
            c.still = 0;
            c.model = d.model;
            c.meshId = d.mesh->id;
            c.meshVersion = d.mesh->version;
            c.casts = d.castShadows;
            c.doubleSided = d.doubleSided;
        } else if (c.still < kMostStillFrames) {
            ++c.still;
        }
        if (twice) c.needed = kMostStillFrames;
        c.lastSeen = frame_;
        if (c.cachedIn != 0 && c.cachedIn == generation_) ++cachedSeen;
        frameCasters_.push_back(&c);
    }
    // A cached caster not drawn this frame went away (destroyed, hidden, out of the gather).
    if (cachedSeen != cachedCount_)
        for (auto& [key, c] : casters_)
            if (c.cachedIn != 0 && c.cachedIn == generation_ && c.lastSeen != frame_) Uncache(c);
}

void ShadowCasterCache::Uncache(Caster& c) {
    if (valid_) damage_.push_back(c.cachedBox);
    c.cachedIn = 0;
    --cachedCount_;
}

bool ShadowCasterCache::IsStill(size_t i) const {
    const Caster& c = *frameCasters_[i];
    return c.still >= c.needed;
}

bool ShadowCasterCache::IsCached(size_t i) const {
    return valid_ && frameCasters_[i]->cachedIn == generation_;
}

void ShadowCasterCache::SetGrid(const ShadowGrid& frame) {
    if (!lastGrid_.SameGridAs(frame)) {
        gridStill_ = 0;
        if (!grid_.SameGridAs(frame)) valid_ = false;
    } else if (gridStill_ < kMostStillFrames) {
        ++gridStill_;
    }
    lastGrid_ = frame;
}

// With a size of 2048 the margin is 512 and the shift threshold 128: 128 texels away needs no
// shift, 129 shifts, 513 fills. A shift wins over an add, so newly still casters alone do not
// decide the work then.
ShadowCasterCache::Work ShadowCasterCache::Plan(const ShadowGrid& frame,
                                                size_t stillUncachedTriangles) const {
    if (gridStill_ < kStillFrames) return Work::None;
    if (!Valid()) return stillUncachedTriangles >= kWorthFillingTriangles ? Work::Fill : Work::None;
    if (!grid_.SameGridAs(frame) || std::abs(frame.depth - grid_.depth) > kDepthDrift)
        return Work::Fill;
    const int64_t away = std::max(std::abs(frame.x - grid_.x), std::abs(frame.y - grid_.y));
    if (away > MarginFor(frame.size)) return Work::Fill;  // a jump: the frame left the map
    if (away > ShiftAfter(frame.size)) return Work::Shift;
    return stillUncachedTriangles > 0 ? Work::Add : Work::None;
}

void ShadowCasterCache::Redraw(const ShadowGrid& frame) {
    grid_ = frame;
    ++generation_;
    cachedCount_ = 0;
    valid_ = true;
    damage_.clear();
    ++redraws_;
}

void ShadowCasterCache::Shift(const ShadowGrid& frame) {
    grid_.x = frame.x;
    grid_.y = frame.y;
    ++shifts_;
}

void ShadowCasterCache::Add(size_t i, const Bounds& worldBox) {
    Caster& c = *frameCasters_[i];
    // Until the first Redraw both sides are zero and nothing is added.
    if (c.cachedIn == generation_) return;
    c.cachedIn = generation_;
    c.cachedBox = worldBox;
    ++cachedCount_;
}

// A centred frame gives Margin(); 100 texels further along x with a margin of 512 gives 612.
int ShadowCasterCache::OffsetX(const ShadowGrid& frame) const {
    return static_cast<int>(frame.x - grid_.x) + Margin();
}

int ShadowCasterCache::OffsetY(const ShadowGrid& frame) const {
    return static_cast<int>(frame.y - grid_.y) + Margin();
}

// Casters in frameCasters_ were seen in the latest frame, so erasing old ones leaves no dangling
// pointer there. One that returns starts again with the shortest wait.
void ShadowCasterCache::Evict() {
    for (auto it = casters_.begin(); it != casters_.end();) {
        if (frame_ - it->second.lastSeen > kForgetAfterFrames)
            it = casters_.erase(it);
        else
            ++it;
    }
}

void ShadowCasterCache::Clear() {
    casters_.clear();
    frameCasters_.clear();
    damage_.clear();
    cachedCount_ = 0;
    valid_ = false;
}

}  // namespace platform
