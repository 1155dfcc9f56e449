// Which still shadow casters the cached map holds, and what it needs each frame: filled once,
// re-centred, added to, and drawn again under the casters that moved or went.

#include "platform/render/shadow_cache.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/render/mesh.h"
#include "platform/render/render_scene.h"

namespace {

using namespace platform;

struct Casters {
    std::shared_ptr<const Mesh> mesh = Mesh::Builtin({MeshKind::Box});
    int owners[4] = {};
    std::vector<MeshDraw> draws;

    Casters() {
        for (int& o : owners) {
            MeshDraw d;
            d.mesh = mesh.get();
            d.source = &o;
            d.worldBounds = {{2.0f * static_cast<float>(draws.size()), 0, 0}, {0.5f, 0.5f, 0.5f}};
            draws.push_back(d);
        }
    }
    // Tracks the draws for n frames, doing the work the map asks for as the renderer does (the
    // damage mended); each caster counts as a thousand triangles.
    void Frames(ShadowCasterCache& cache, int n, const ShadowGrid& grid = {}) {
        using Work = ShadowCasterCache::Work;
        for (int f = 0; f < n; ++f) {
            cache.Track(draws);
            cache.SetGrid(grid);
            const Work work = cache.Plan(grid, StillUncached(cache) * 1000);
            if (work == Work::Fill) cache.Redraw(grid);
            if (work == Work::Shift) cache.Shift(grid);
            cache.ClearDamage();
            if (work == Work::Fill || work == Work::Add)
                for (size_t i = 0; i < draws.size(); ++i)
                    if (cache.IsStill(i) && !cache.IsCached(i)) cache.Add(i, draws[i].worldBounds);
        }
    }
    size_t StillUncached(const ShadowCasterCache& cache) const {
        size_t n = 0;
        for (size_t i = 0; i < draws.size(); ++i) n += cache.IsStill(i) && !cache.IsCached(i);
        return n;
    }
};

TEST(ShadowCasterCache, CastersTurnStillAfterTheirWaitAndTheMapHoldsThem) {
    ShadowCasterCache cache;
    Casters c;
    c.Frames(cache, ShadowCasterCache::kStillFrames);
    EXPECT_FALSE(cache.IsStill(0));
    EXPECT_FALSE(cache.Valid());
    c.Frames(cache, 1);
    EXPECT_TRUE(cache.IsStill(0));
    ASSERT_TRUE(cache.Valid());
    for (size_t i = 0; i < c.draws.size(); ++i) EXPECT_TRUE(cache.IsCached(i));
    EXPECT_EQ(cache.Redraws(), 1);
    c.Frames(cache, 100);
    EXPECT_EQ(cache.Redraws(), 1) << "nothing changed: the map stays";
}

// Anything that changes what a cached caster puts in the map leaves its box as damage at once
// (the map stays in use, drawn again under it), and the caster waits longer before it is cached
// again; then it is added to the map as it is, not with a redraw.
TEST(ShadowCasterCache, AChangedOrMissingCachedCasterLeavesItsBoxAsDamage) {
    struct Case {
        const char* what;
        void (*change)(Casters&);
    } cases[] = {
        {"moved", [](Casters& c) { c.draws[1].model.At(0, 3) += 0.01f; }},
        {"turned off casting", [](Casters& c) { c.draws[1].castShadows = false; }},
        {"made double-sided", [](Casters& c) { c.draws[1].doubleSided = true; }},
        {"given another mesh",
         [](Casters& c) {
             static auto other = Mesh::Builtin({MeshKind::Sphere});
             c.draws[1].mesh = other.get();
         }},
        {"gone", [](Casters& c) { c.draws.erase(c.draws.begin() + 1); }},
    };
    for (const Case& k : cases) {
        ShadowCasterCache cache;
        Casters c;
        const Bounds box = c.draws[1].worldBounds;
        c.Frames(cache, ShadowCasterCache::kStillFrames + 1);
        ASSERT_TRUE(cache.Valid()) << k.what;
        EXPECT_TRUE(cache.Damage().empty()) << k.what;
        k.change(c);
        cache.Track(c.draws);
        EXPECT_TRUE(cache.Valid()) << k.what;
        ASSERT_EQ(cache.Damage().size(), 1u) << k.what;
        EXPECT_EQ(cache.Damage()[0].center.x, box.center.x) << k.what;
        EXPECT_EQ(cache.Damage()[0].extents.x, box.extents.x) << k.what;
        if (c.draws.size() == 4) {
            EXPECT_FALSE(cache.IsStill(1)) << k.what;
            EXPECT_FALSE(cache.IsCached(1)) << k.what;
            EXPECT_TRUE(cache.IsCached(0)) << k.what;
            // It waits twice as long as the first time before it joins, and joins as it is.
            c.Frames(cache, ShadowCasterCache::kStillFrames + 1);
            EXPECT_FALSE(cache.IsStill(1)) << k.what;
            c.Frames(cache, ShadowCasterCache::kStillFrames);
            EXPECT_TRUE(cache.IsStill(1)) << k.what;
            EXPECT_TRUE(cache.IsCached(1)) << k.what;
        }
        EXPECT_EQ(cache.Redraws(), 1) << k.what;
    }
}

TEST(ShadowCasterCache, OneSourceDrawnTwiceInAFrameIsNeverStill) {
    ShadowCasterCache cache;
    Casters c;
    c.draws.push_back(c.draws[0]);
    c.draws.back().model.At(1, 3) = 3;
    c.Frames(cache, 3 * ShadowCasterCache::kMostStillFrames);
    EXPECT_FALSE(cache.IsStill(0));
    EXPECT_FALSE(cache.IsStill(4));
    EXPECT_TRUE(cache.IsCached(1));
}

TEST(ShadowCasterCache, TheMapShiftsAsTheFrameMovesAndIsFilledWhenItLeavesOrItsGridChanges) {
    ShadowGrid at;
    at.lightDir = {0, -1, 0};
    at.distance = 40;
    at.size = 1024;
    at.x = 100;
    at.y = -50;
    at.depth = 3;
    ShadowCasterCache cache;
    Casters c;
    c.Frames(cache, ShadowCasterCache::kStillFrames + 1, at);
    ASSERT_TRUE(cache.Valid());
    const int margin = ShadowCasterCache::MarginFor(1024);
    EXPECT_EQ(cache.Margin(), margin);
    EXPECT_EQ(cache.OffsetX(at), margin);
    EXPECT_EQ(cache.OffsetY(at), margin);

    using Work = ShadowCasterCache::Work;
    const int quarter = ShadowCasterCache::ShiftAfter(1024);
    struct Case {
        const char* what;
        void (*move)(ShadowGrid&, int margin, int quarter);
        Work work;
    } cases[] = {
        {"same place", [](ShadowGrid&, int, int) {}, Work::None},
        {"a quarter of the margin on", [](ShadowGrid& g, int, int q) { g.x += q; }, Work::None},
        {"past a quarter of the margin", [](ShadowGrid& g, int, int q) { g.y -= q + 1; },
         Work::Shift},
        {"to the right edge", [](ShadowGrid& g, int m, int) { g.x += m; }, Work::Shift},
        {"to the lower edge", [](ShadowGrid& g, int m, int) { g.y -= m; }, Work::Shift},
        {"past the right edge", [](ShadowGrid& g, int m, int) { g.x += m + 1; }, Work::Fill},
        {"past the top edge", [](ShadowGrid& g, int m, int) { g.y += m + 1; }, Work::Fill},
        {"deeper, within the drift", [](ShadowGrid& g, int, int) { g.depth += 19; }, Work::None},
        {"deeper, past the drift", [](ShadowGrid& g, int, int) { g.depth -= 21; }, Work::Fill},
        {"another light",
         [](ShadowGrid& g, int, int) {
             g.lightDir = {0.1f, -0.99f, 0};
         },
         Work::Fill},
        {"another map size", [](ShadowGrid& g, int, int) { g.size = 2048; }, Work::Fill},
        {"another distance", [](ShadowGrid& g, int, int) { g.distance = 30; }, Work::Fill},
    };
    for (const Case& k : cases) {
        ShadowGrid frame = at;
        k.move(frame, margin, quarter);
        EXPECT_EQ(cache.Plan(frame, 0), k.work) << k.what;
        if (k.work != Work::Fill) {
            EXPECT_EQ(cache.OffsetX(frame), margin + static_cast<int>(frame.x - at.x)) << k.what;
            EXPECT_EQ(cache.OffsetY(frame), margin + static_cast<int>(frame.y - at.y)) << k.what;
        }
    }
    // A shift centres the map on the frame and keeps its depth range.
    {
        ShadowCasterCache shifted = cache;
        ShadowGrid frame = at;
        frame.x += margin;
        frame.depth += 5;
        shifted.Shift(frame);
        EXPECT_EQ(shifted.OffsetX(frame), margin);
        EXPECT_EQ(shifted.OffsetY(frame), margin);
        EXPECT_EQ(shifted.Grid().depth, at.depth);
        EXPECT_EQ(shifted.Plan(frame, 0), Work::None);
        EXPECT_EQ(shifted.Redraws(), cache.Redraws());
    }
    // A light that keeps turning puts the map out of use; it is drawn again once the light has
    // kept still as long as a caster must.
    ShadowGrid turning = at;
    for (int f = 0; f < 10; ++f) {
        turning.lightDir.x = 0.01f * static_cast<float>(f + 1);
        c.Frames(cache, 1, turning);
        EXPECT_FALSE(cache.Valid());
        EXPECT_EQ(cache.Redraws(), 1);
    }
    c.Frames(cache, ShadowCasterCache::kStillFrames - 1, turning);
    EXPECT_EQ(cache.Redraws(), 1);
    c.Frames(cache, 1, turning);
    EXPECT_EQ(cache.Redraws(), 2);
    EXPECT_TRUE(cache.Valid());
    c.Frames(cache, 1, at);  // the light back where it was: another grid again
    EXPECT_FALSE(cache.Valid());
    c.Frames(cache, ShadowCasterCache::kStillFrames + 1, at);
    ASSERT_TRUE(cache.Valid());

    // Where the map is good, any still caster it leaves out is added to it as it is.
    EXPECT_EQ(cache.Plan(at, 1), Work::Add);
    EXPECT_EQ(cache.Plan(at, 0), Work::None);
    // Before it holds anything, it is filled only once enough still casters are worth it.
    ShadowCasterCache fresh;
    Casters few;
    few.Frames(fresh, ShadowCasterCache::kStillFrames + 1, at);
    ASSERT_TRUE(fresh.Valid());
    fresh.Clear();
    fresh.SetGrid(at);
    for (int f = 0; f < ShadowCasterCache::kStillFrames; ++f) fresh.SetGrid(at);
    EXPECT_EQ(fresh.Plan(at, ShadowCasterCache::kWorthFillingTriangles - 1), Work::None);
    EXPECT_EQ(fresh.Plan(at, ShadowCasterCache::kWorthFillingTriangles), Work::Fill);
}

}  // namespace

namespace {

using platform::TexelRect;

int Area(const std::vector<TexelRect>& rs) {
    int a = 0;
    for (const TexelRect& r : rs) a += (r.x1 - r.x0) * (r.y1 - r.y0);
    return a;
}

// What the window needs beyond what was copied: exactly its texels outside, in few pieces.
TEST(ShadowTexels, TheMissingPartOfAWindowIsWhatLiesOutsideWhatIsHeld) {
    const TexelRect want{100, 100, 200, 200};
    struct Case {
        const char* what;
        TexelRect have;
        int area;
        size_t pieces;
    } cases[] = {
        {"nothing held", {}, 100 * 100, 1},
        {"all held", {50, 50, 250, 250}, 0, 0},
        {"moved right by 3", {97, 100, 197, 200}, 3 * 100, 1},
        {"moved up and left", {102, 95, 202, 195}, 100 * 5 + 95 * 2, 2},
        {"apart", {300, 300, 400, 400}, 100 * 100, 1},
        {"inside it", {120, 120, 180, 180}, 100 * 100 - 60 * 60, 4},
    };
    for (const Case& c : cases) {
        const auto missing = platform::TexelsMissing(want, c.have);
        EXPECT_EQ(Area(missing), c.area) << c.what;
        EXPECT_EQ(missing.size(), c.pieces) << c.what;
        for (const TexelRect& r : missing) {
            EXPECT_TRUE(r.x0 >= want.x0 && r.y0 >= want.y0 && r.x1 <= want.x1 && r.y1 <= want.y1)
                << c.what;
            const bool overlapsHeld =
                r.x0 < c.have.x1 && c.have.x0 < r.x1 && r.y0 < c.have.y1 && c.have.y0 < r.y1;
            EXPECT_FALSE(overlapsHeld) << c.what;
        }
    }
}

TEST(ShadowTexels, RectanglesThatMeetAreMergedOnceEvenThroughAThird) {
    std::vector<TexelRect> list;
    platform::CoverTexels(list, {0, 0, 10, 10});
    platform::CoverTexels(list, {20, 0, 30, 10});
    platform::CoverTexels(list, {100, 100, 110, 110});
    platform::CoverTexels(list, {});  // nothing to cover
    ASSERT_EQ(list.size(), 3u);
    // Bridges the first two: one rectangle over the three of them.
    platform::CoverTexels(list, {8, 2, 22, 4});
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.back(), (TexelRect{0, 0, 30, 10}));
    EXPECT_EQ(list.front(), (TexelRect{100, 100, 110, 110}));
}

}  // namespace
