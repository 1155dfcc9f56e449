/*
 * Gives sprites their world bounds and their textures, drawn from formulas or read from image
 * files. A shape function maps a point in the square from -1 to 1 to a coverage, and MakeTexture
 * samples it into the alpha of a white image. BuiltinTexture and LoadTexture each keep a table
 * behind a mutex, so repeated requests share one texture, which the table keeps alive.
 */
#include "platform/render/sprite_renderer.h"

#include <cmath>
#include <map>
#include <mutex>

#include "platform/core/log.h"
#include "platform/render/mesh_renderer.h"

#include "platform/assets/image_file.h"

namespace platform {

namespace {

// Coverage of a shape at a point in [-1, 1]^2, antialiased over about `aa`.
using ShapeFn = float (*)(float x, float y);

// An S-shaped ramp from 0 to 1, flat at both ends. The edges must differ, as their distance is the
// divisor. Circle at distance 0.97 is halfway along its ramp and gets coverage 0.5.
float Smooth(float edge0, float edge1, float x) {
    float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

float Circle(float x, float y) {
    return 1 - Smooth(0.94f, 1.0f, std::sqrt(x * x + y * y));
}
float SoftCircle(float x, float y) {
    float d = std::sqrt(x * x + y * y);
    float v = std::clamp(1 - d, 0.0f, 1.0f);
    return v * v;
}
// The product of an outer fall and an inner rise: full from 0.75 to 0.93, nothing below 0.68 or
// beyond 1.
float Ring(float x, float y) {
    float d = std::sqrt(x * x + y * y);
    return (1 - Smooth(0.93f, 1.0f, d)) * Smooth(0.68f, 0.75f, d);
}
float Square(float x, float y) {
    float d = std::max(std::abs(x), std::abs(y));
    return 1 - Smooth(0.94f, 1.0f, d);
}
float Ellipse(float x, float y, float cx, float cy, float rx, float ry) {
    float dx = (x - cx) / rx, dy = (y - cy) / ry;
    return 1 - Smooth(0.9f, 1.0f, std::sqrt(dx * dx + dy * dy));
}
// A shoe print: a sole and a heel, toes up (+y in the image is down, so flip).
float Footprint(float x, float y) {
    // After the flip the sole spans -0.28 to 0.92 and the heel -0.96 to -0.28, so both have faded
    // to nothing where they meet.
    float yy = -y;
    float sole = Ellipse(x, yy, 0.0f, 0.32f, 0.5f, 0.6f);
    float heel = Ellipse(x, yy, 0.0f, -0.62f, 0.38f, 0.34f);
    return std::max(sole, heel);
}

std::shared_ptr<UiTexture> MakeTexture(int size, ShapeFn fn) {
    auto tex = std::make_shared<UiTexture>();
    tex->id = UiTexture::NextId();
    tex->width = tex->height = size;
    tex->format = TextureFormat::RGBA8;
    tex->pixels.resize(static_cast<size_t>(size * size * 4));
    for (int j = 0; j < size; ++j)
        for (int i = 0; i < size; ++i) {
            // Sampled at texel centres, which keeps the shape symmetric: at size 64 the first
            // column is -0.984375 and the last 0.984375.
            float x = (static_cast<float>(i) + 0.5f) / size * 2 - 1;
            float y = (static_cast<float>(j) + 0.5f) / size * 2 - 1;
            float a = std::clamp(fn(x, y), 0.0f, 1.0f);
            uint8_t* p = &tex->pixels[static_cast<size_t>((j * size + i) * 4)];
            // White even where alpha is zero, so mixing neighbouring texels does not darken the
            // shape's edge.
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<uint8_t>(std::lround(a * 255));
        }
    return tex;
}

// The finish band: opaque white and near-black cells, 8 across and 2 deep.
std::shared_ptr<UiTexture> MakeChequer() {
    constexpr int kW = 128, kH = 32;
    auto tex = std::make_shared<UiTexture>();
    tex->id = UiTexture::NextId();
    tex->width = kW;
    tex->height = kH;
    tex->format = TextureFormat::RGBA8;
    tex->pixels.resize(static_cast<size_t>(kW * kH * 4));
    for (int j = 0; j < kH; ++j)
        for (int i = 0; i < kW; ++i) {
            // Cells are 16 texels square. Texel (20, 5) sums to 1 and is dark; (20, 20) sums to 2
            // and is light.
            bool dark = ((i / (kW / 8)) + (j / (kH / 2))) % 2 == 1;
            uint8_t v = dark ? 38 : 250;
            uint8_t* p = &tex->pixels[static_cast<size_t>((j * kW + i) * 4)];
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
    return tex;
}

}  // namespace

SpriteRenderer::SpriteRenderer() {
    castShadows = false;
}

// A billboard's box ignores rotation, since its facing is not the transform's: a 2 by 1 sprite at
// scale 3 gets half extents of 3 on every axis.
std::optional<Bounds> SpriteRenderer::WorldBounds() const {
    Bounds local{{0, 0, 0}, {size.x * 0.5f, size.y * 0.5f, 0.001f}};
    if (billboard) {
        float r = std::max(size.x, size.y) * 0.5f;
        Vec3 s = transform().LossyScale();
        float k = std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)});
        return Bounds{transform().Position(), Vec3{r, r, r} * k};
    }
    return TransformBounds(transform().LocalToWorldMatrix(), local);
}

std::shared_ptr<const UiTexture> SpriteRenderer::BuiltinTexture(std::string_view name) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const UiTexture>, std::less<>> cache;
    // Held while the texture is made, so two threads asking for a new name get the same one.
    std::lock_guard lock(mutex);
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    if (name == "chequer") {
        auto tex = MakeChequer();
        cache.emplace(std::string(name), tex);
        return tex;
    }
    ShapeFn fn = nullptr;
    if (name == "circle")
        fn = Circle;
    else if (name == "softCircle")
        fn = SoftCircle;
    else if (name == "ring")
        fn = Ring;
    else if (name == "square")
        fn = Square;
    else if (name == "footprint")
        fn = Footprint;
    // An unknown name gives null and is not stored.
    if (!fn) return nullptr;
    std::shared_ptr<const UiTexture> tex = MakeTexture(name == "footprint" ? 128 : 64, fn);
    cache.emplace(std::string(name), tex);
    return tex;
}

// The key is the path as spelled, so two spellings of one file load twice, and a file changed
// after loading is not read again. Failures are not stored: each later call tries the file again
// and logs again if it still fails.
std::shared_ptr<const UiTexture> SpriteRenderer::LoadTexture(const std::string& path) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const UiTexture>> cache;
    std::lock_guard lock(mutex);
    auto it = cache.find(path);
    if (it != cache.end()) return it->second;
    ImagePixels image;
    std::string error;
    if (!LoadImageRGBA(path, image, error)) {
        Log::Error("SpriteRenderer", "Cannot read image " + path + ": " + error);
        return nullptr;
    }
    auto tex = std::make_shared<UiTexture>();
    tex->id = UiTexture::NextId();
    tex->width = image.width;
    tex->height = image.height;
    tex->pixels = std::move(image.rgba);
    cache.emplace(path, tex);
    return tex;
}

}  // namespace platform
