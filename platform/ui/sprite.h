#pragma once
// Images for the UI: a region of a texture with optional nine-slice borders.
//
// Sprites come from content files (PNG and the other formats stb_image reads) or are made in
// code (rounded rectangles and circles for buttons and panels). Files are cached by path.

#include <memory>
#include <string>

#include "platform/core/math.h"
#include "platform/ui/draw_list.h"

namespace platform {

struct Sprite {
    std::string name;
    std::shared_ptr<UiTexture> texture;
    // The sprite's region of the texture in pixels, origin at the texture's top-left.
    int x = 0, y = 0, width = 0, height = 0;
    // Nine-slice borders in texture pixels: left, bottom, right, top.
    float borderLeft = 0, borderBottom = 0, borderRight = 0, borderTop = 0;
    // Texture pixels per canvas unit for sliced borders (a higher value draws thinner borders).
    float pixelsPerUnit = 1;

    Vec2 Size() const { return {static_cast<float>(width), static_cast<float>(height)}; }
    bool HasBorder() const {
        return borderLeft > 0 || borderBottom > 0 || borderRight > 0 || borderTop > 0;
    }
    // uv of a point given as fractions (0..1) across the sprite, u to the right, v upwards.
    Vec2 Uv(float fx, float fy) const;
};

class Sprites {
public:
    // A content path ("ui/aft/emoji_0.png" under content/), an absolute path, a piece of UI art
    // ("art:coin", rasterised by the build from content/ui/art/coin.svg), or a made-up name:
    //   "rounded:R"      white rounded rectangle with corner radius R (sliced)
    //   "circle"         white disc
    //   "white"          plain white
    // Returns null (and logs an error once per name) for a file that cannot be read.
    static std::shared_ptr<Sprite> Get(const std::string& name);
    static std::shared_ptr<Sprite> RoundedRect(int radius);
    static std::shared_ptr<Sprite> Circle(int radius = 64);
    static std::shared_ptr<Sprite> White();
    // A sprite over pixels made in code (RGBA8, rows top first).
    static std::shared_ptr<Sprite> FromPixels(std::string name, int width, int height,
                                              std::vector<uint8_t> rgba);
    // Forgets cached sprites (tests).
    static void ClearCache();
};

// Where content files live: the scene manager's content root when a world is current, else the
// source tree's content folder. Relative paths are resolved against it.
std::string ContentPath(const std::string& relative);
// Where the build puts the raster of the UI art "art:<name>": beside the shipped archives.
std::string ArtPath(const std::string& name);

}  // namespace platform
