/*
 * Turns sprite names into shared images, either painted in code or read from disk. Get recognises
 * the built-in names first, then resolves anything else to a file path and loads it. Both kinds
 * end in Make, which wraps the pixels in a new texture, and both go into one process-wide cache,
 * so a repeated request hands out the same Sprite object and a change to it shows everywhere.
 * FromPixels is the exception: its result is not stored.
 */
#include "platform/ui/sprite.h"

#include <cmath>
#include <filesystem>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "platform/core/content_folder.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/world.h"

#include "platform/assets/asset_archive.h"
#include "platform/assets/image_file.h"

namespace platform {

namespace {

struct Cache {
    std::unordered_map<std::string, std::shared_ptr<Sprite>> sprites;
    // Paths that could not be read, so Get neither opens the file nor logs again until ClearCache
    // runs.
    std::unordered_set<std::string> failed;
};

Cache& TheCache() {
    static Cache cache;
    return cache;
}

// Does not check that rgba holds w * h * 4 bytes; callers must see to that.
std::shared_ptr<Sprite> Make(std::string name, int w, int h, std::vector<uint8_t> rgba) {
    auto tex = std::make_shared<UiTexture>();
    tex->id = UiTexture::NextId();
    tex->width = w;
    tex->height = h;
    tex->format = TextureFormat::RGBA8;
    tex->pixels = std::move(rgba);
    auto s = std::make_shared<Sprite>();
    s->name = std::move(name);
    s->texture = std::move(tex);
    s->width = w;
    s->height = h;
    return s;
}

// White with alpha falling off smoothly across the edge of a rounded shape.
std::vector<uint8_t> RoundedPixels(int w, int h, float radius) {
    std::vector<uint8_t> px(static_cast<size_t>(w * h * 4), 255);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float cx = x + 0.5f, cy = y + 0.5f;
            // How far the pixel centre lies outside the inner box whose corners are the centres of
            // the rounding arcs, zero within it. For a circle that box has no size, so the same
            // formula draws a disc.
            float qx = std::max(std::abs(cx - w * 0.5f) - (w * 0.5f - radius), 0.0f);
            float qy = std::max(std::abs(cy - h * 0.5f) - (h * 0.5f - radius), 0.0f);
            float d = std::sqrt(qx * qx + qy * qy) - radius;  // signed distance to the edge
            // Coverage ramps over one pixel across the edge: d = -0.5 gives 1, d = 0 gives 0.5
            // (stored as 128) and d = 0.5 gives 0.
            float a = std::clamp(0.5f - d, 0.0f, 1.0f);
            px[static_cast<size_t>((y * w + x) * 4 + 3)] = static_cast<uint8_t>(a * 255 + 0.5f);
        }
    }
    return px;
}

}  // namespace

Vec2 Sprite::Uv(float fx, float fy) const {
    float tw = texture ? static_cast<float>(texture->width) : 1.0f;
    float th = texture ? static_cast<float>(texture->height) : 1.0f;
    if (tw <= 0) tw = 1;
    if (th <= 0) th = 1;
    // Texture rows run downwards while fy runs upwards, hence 1 - fy: for a sprite that fills its
    // texture, fy = 0 gives v = 1 and fy = 1 gives v = 0.
    return {(x + fx * width) / tw, (y + (1 - fy) * height) / th};
}

std::string ContentPath(const std::string& relative) {
    if (!relative.empty() && relative[0] == '/') return relative;
    if (World::HasCurrent()) {
        const std::string& root = World::Current().scenes().ContentRoot();
        if (!root.empty()) return root + "/" + relative;
    }
    return ContentFolder() + "/" + relative;
}

std::string ArtPath(const std::string& art) {
    return ShippedFilesFolder() + "/ui/" + art + ".png";
}

std::shared_ptr<Sprite> Sprites::RoundedRect(int radius) {
    radius = std::clamp(radius, 1, 512);
    std::string name = "rounded:" + std::to_string(radius);
    auto& cache = TheCache();
    if (auto it = cache.sprites.find(name); it != cache.sprites.end()) return it->second;
    // The two extra pixels leave a 2 x 2 centre to stretch between the corners: radius 16 gives a
    // 34 x 34 image with borders of 16.
    int size = radius * 2 + 2;
    auto s = Make(name, size, size, RoundedPixels(size, size, static_cast<float>(radius)));
    s->borderLeft = s->borderRight = s->borderTop = s->borderBottom = static_cast<float>(radius);
    cache.sprites[name] = s;
    return s;
}

std::shared_ptr<Sprite> Sprites::Circle(int radius) {
    radius = std::clamp(radius, 1, 512);
    std::string name = "circle:" + std::to_string(radius);
    auto& cache = TheCache();
    if (auto it = cache.sprites.find(name); it != cache.sprites.end()) return it->second;
    int size = radius * 2;
    auto s = Make(name, size, size, RoundedPixels(size, size, static_cast<float>(radius)));
    cache.sprites[name] = s;
    return s;
}

std::shared_ptr<Sprite> Sprites::White() {
    auto& cache = TheCache();
    if (auto it = cache.sprites.find("white"); it != cache.sprites.end()) return it->second;
    auto s = Make("white", 4, 4, std::vector<uint8_t>(64, 255));
    cache.sprites["white"] = s;
    return s;
}

std::shared_ptr<Sprite> Sprites::FromPixels(std::string name, int width, int height,
                                            std::vector<uint8_t> rgba) {
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width * height * 4))
        return nullptr;
    return Make(std::move(name), width, height, std::move(rgba));
}

std::shared_ptr<Sprite> Sprites::Get(const std::string& name) {
    if (name.empty()) return nullptr;
    if (name == "white") return White();
    if (name == "circle") return Circle();
    if (name == "rounded") return RoundedRect(32);
    if (name.rfind("rounded:", 0) == 0) {
        // atoi gives 0 when no digits follow, so "rounded:x" falls back to radius 16, while a bare
        // "rounded" was already given 32 above.
        int r = std::atoi(name.c_str() + 8);
        return RoundedRect(r > 0 ? r : 16);
    }
    auto& cache = TheCache();
    // The cache key is the resolved path rather than the name, so the same name under another
    // content root gets its own entry.
    std::string path = name.rfind("art:", 0) == 0 ? ArtPath(name.substr(4)) : ContentPath(name);
    if (auto it = cache.sprites.find(path); it != cache.sprites.end()) return it->second;
    if (cache.failed.contains(path)) return nullptr;
    ImagePixels image;
    std::string error;
    if (!LoadImageRGBA(path, image, error)) {
        cache.failed.insert(path);
        Log::Error("Sprites", "Cannot read image " + path + ": " + error);
        return nullptr;
    }
    auto s = Make(std::filesystem::path(name).stem().string(), image.width, image.height,
                  std::move(image.rgba));
    cache.sprites[path] = s;
    return s;
}

void Sprites::ClearCache() {
    TheCache().sprites.clear();
    TheCache().failed.clear();
}

}  // namespace platform
