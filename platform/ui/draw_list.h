#pragma once
// What the UI hands the renderer each frame: screen-space quads in draw order.
//
// Positions are in pixels with the origin at the bottom-left corner of the screen, y up.
// Each quad is four vertices drawn as the triangles (0, 1, 2) and (0, 2, 3); quads that stand
// for triangles or slices of a radial fill repeat a vertex. Draw them in vector order with
// straight-alpha blending (src alpha, one minus src alpha), no depth test, no culling.
//
// Textures are CPU pixel buffers. A texture keeps its id for its whole life; its version is
// bumped whenever its pixels change (the glyph atlas grows as new characters are met), so a
// renderer can cache one GPU texture per id and upload again when the version differs.
//   RGBA8: colour = vertex colour * texel.
//   A8:    colour = vertex colour with alpha * texel (glyph coverage); rgb comes from the vertex.
//   No texture: colour = vertex colour.
// uv (0, 0) is the first pixel in memory, which is the top-left of the image; v grows down the
// image. Upload the rows as they are.
//
// A quad with `clipped` set is cut to `clip` (scroll view viewports): a scissor rectangle in
// the same pixel space.
//
// The list for a frame comes from UiSystem::BuildDrawList(screenSize) (platform/ui/ui_system.h)
// after the frame's LateUpdate. Headless code and tests read the same list; nothing here needs
// a GPU.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/math.h"

namespace platform {

// An axis-aligned rectangle in screen pixels, origin bottom-left.
struct ScreenRect {
    float x = 0, y = 0, width = 0, height = 0;

    float XMin() const { return x; }
    float YMin() const { return y; }
    float XMax() const { return x + width; }
    float YMax() const { return y + height; }
    Vec2 Min() const { return {x, y}; }
    Vec2 Max() const { return {x + width, y + height}; }
    Vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    Vec2 Size() const { return {width, height}; }
    bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x <= XMax() && p.y <= YMax(); }
    bool Overlaps(const ScreenRect& o) const {
        return o.XMax() > x && o.x < XMax() && o.YMax() > y && o.y < YMax();
    }
    // The overlap of two rectangles; empty (zero size) when they do not meet.
    static ScreenRect Intersect(const ScreenRect& a, const ScreenRect& b) {
        float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
        float x1 = std::min(a.XMax(), b.XMax()), y1 = std::min(a.YMax(), b.YMax());
        return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
    static ScreenRect FromMinMax(Vec2 mn, Vec2 mx) {
        return {mn.x, mn.y, mx.x - mn.x, mx.y - mn.y};
    }
    bool operator==(const ScreenRect&) const = default;
};

enum class TextureFormat : uint8_t { RGBA8, A8 };

struct UiTexture {
    uint64_t id = 0;       // unique in the process, never reused
    uint64_t version = 1;  // bumped on every change of pixels or size
    int width = 0;
    int height = 0;
    TextureFormat format = TextureFormat::RGBA8;
    std::vector<uint8_t> pixels;  // width * height * (4 or 1) bytes, rows top first
    bool smooth = true;           // linear filtering; false for nearest
    // A texture the renderer owns and fills itself (a render target such as the skin preview);
    // when non-zero, pixels are unused and the renderer draws from its own texture with this
    // handle.
    uint32_t nativeHandle = 0;

    // A fresh id for a new texture.
    static uint64_t NextId();
};

struct UiVertex {
    Vec2 position;  // pixels, origin bottom-left
    Vec2 uv;
    Color color;  // straight alpha, already multiplied by the canvas group alphas
};

struct UiQuad {
    UiVertex v[4];
    std::shared_ptr<const UiTexture> texture;  // null: untextured
    bool clipped = false;
    ScreenRect clip;
};

struct DrawList {
    Vec2 screenSize;  // the pixel size the list was laid out for
    std::vector<UiQuad> quads;

    void Clear() { quads.clear(); }
    bool Empty() const { return quads.empty(); }
};

}  // namespace platform
