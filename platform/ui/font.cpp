#include "platform/ui/font.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "platform/core/log.h"
#include "platform/ui/sprite.h"

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb/stb_truetype.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace platform {

namespace {

// Bake sizes in pixels: a glyph is drawn from the smallest bitmap at least as big as it shows.
constexpr int kBakeSizes[] = {12, 16, 20, 24, 32, 40, 48, 64, 80, 96, 128, 160};
constexpr int kAtlasWidth = 1024;
constexpr int kMaxAtlasHeight = 4096;

int BakeSizeFor(float pixels) {
    for (int s : kBakeSizes)
        if (s >= pixels) return s;
    return kBakeSizes[std::size(kBakeSizes) - 1];
}

}  // namespace

struct Font::Impl {
    stbtt_fontinfo info{};
    float unitScale = 1;  // font units to pixels for a size of 1
    int ascent = 0, descent = 0, lineGap = 0;
    std::unordered_map<uint32_t, int> glyphIndex;
    std::unordered_map<uint32_t, int> advance;  // font units
    int Index(uint32_t cp) {
        auto it = glyphIndex.find(cp);
        if (it != glyphIndex.end()) return it->second;
        int g = stbtt_FindGlyphIndex(&info, static_cast<int>(cp));
        glyphIndex.emplace(cp, g);
        return g;
    }
};

uint32_t NextCodepoint(std::string_view s, size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
        ++i;
        return c;
    }
    int extra = (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    uint32_t cp = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char n = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
        if ((n & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (n & 0x3F);
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

std::shared_ptr<Font> Font::Get(const std::string& name) {
    static std::unordered_map<std::string, std::shared_ptr<Font>> cache;
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    std::string path = ContentPath("fonts/" + name + ".ttf");
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    std::shared_ptr<Font> font;
    if (bytes.empty()) {
        Log::Error("Font", "Cannot read font " + path);
    } else {
        font = std::make_shared<Font>(name, std::move(bytes));
        if (!font->Valid()) {
            Log::Error("Font", "Not a usable TrueType font: " + path);
            font.reset();
        }
    }
    cache[name] = font;
    return font;
}

std::shared_ptr<Font> Font::Default() {
    return Get(kDefaultName);
}

Font::Font(std::string name, std::vector<uint8_t> ttf)
    : impl_(std::make_unique<Impl>()), name_(std::move(name)), ttf_(std::move(ttf)) {
    int offset = stbtt_GetFontOffsetForIndex(ttf_.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&impl_->info, ttf_.data(), offset)) return;
    stbtt_GetFontVMetrics(&impl_->info, &impl_->ascent, &impl_->descent, &impl_->lineGap);
    impl_->unitScale = stbtt_ScaleForPixelHeight(&impl_->info, 1.0f);
    valid_ = true;
    atlas_ = std::make_shared<UiTexture>();
    atlas_->id = UiTexture::NextId();
    atlas_->format = TextureFormat::A8;
    ResetAtlas(512);
}

Font::~Font() = default;

float Font::Ascent(float size) const {
    return impl_->ascent * impl_->unitScale * size;
}
float Font::Descent(float size) const {
    return impl_->descent * impl_->unitScale * size;
}
float Font::LineHeight(float size) const {
    return (impl_->ascent - impl_->descent + impl_->lineGap) * impl_->unitScale * size;
}

float Font::Advance(uint32_t cp, float size) const {
    auto it = impl_->advance.find(cp);
    int adv;
    if (it != impl_->advance.end()) {
        adv = it->second;
    } else {
        int lsb = 0;
        stbtt_GetGlyphHMetrics(&impl_->info, impl_->Index(cp), &adv, &lsb);
        impl_->advance.emplace(cp, adv);
    }
    return adv * impl_->unitScale * size;
}

float Font::Kerning(uint32_t a, uint32_t b, float size) const {
    int k = stbtt_GetGlyphKernAdvance(&impl_->info, impl_->Index(a), impl_->Index(b));
    return k * impl_->unitScale * size;
}

void Font::ResetAtlas(int height) {
    baked_.clear();
    atlas_->width = kAtlasWidth;
    atlas_->height = height;
    atlas_->pixels.assign(static_cast<size_t>(kAtlasWidth * height), 0);
    atlas_->version++;
    shelfX_ = 1;
    shelfY_ = 1;
    shelfH_ = 0;
}

bool Font::Place(int w, int h, int& x, int& y) {
    if (w + 2 > kAtlasWidth) return false;
    if (shelfX_ + w + 1 > kAtlasWidth) {
        shelfY_ += shelfH_ + 1;
        shelfX_ = 1;
        shelfH_ = 0;
    }
    while (shelfY_ + h + 1 > atlas_->height) {
        if (atlas_->height * 2 > kMaxAtlasHeight) return false;
        // Grow downwards; rows already baked keep their place.
        atlas_->height *= 2;
        atlas_->pixels.resize(static_cast<size_t>(kAtlasWidth * atlas_->height), 0);
    }
    x = shelfX_;
    y = shelfY_;
    shelfX_ += w + 1;
    shelfH_ = std::max(shelfH_, h);
    return true;
}

const Font::Baked& Font::Bake(uint32_t cp, int pixelSize) {
    uint64_t key = (static_cast<uint64_t>(cp) << 16) | static_cast<uint64_t>(pixelSize);
    if (auto it = baked_.find(key); it != baked_.end()) return it->second;
    float scale = impl_->unitScale * pixelSize;
    int glyph = impl_->Index(cp);
    int x0, y0, x1, y1;
    stbtt_GetGlyphBitmapBox(&impl_->info, glyph, scale, scale, &x0, &y0, &x1, &y1);
    Baked b;
    b.w = x1 - x0;
    b.h = y1 - y0;
    b.xoff = static_cast<float>(x0);
    b.yoff = static_cast<float>(y0);
    if (b.w > 0 && b.h > 0) {
        if (!Place(b.w, b.h, b.x, b.y)) {
            // Full: start over; the glyphs in use are baked again as they are drawn.
            ResetAtlas(atlas_->height);
            if (!Place(b.w, b.h, b.x, b.y)) return baked_[key] = Baked{};
        }
        stbtt_MakeGlyphBitmap(&impl_->info, atlas_->pixels.data() + b.y * kAtlasWidth + b.x, b.w,
                              b.h, kAtlasWidth, scale, scale, glyph);
        atlas_->version++;
    }
    return baked_[key] = b;
}

Font::GlyphQuad Font::Glyph(uint32_t cp, float size, float pixelsPerUnit) {
    GlyphQuad q{};
    if (!valid_ || size <= 0) return q;
    int bake = BakeSizeFor(size * std::max(pixelsPerUnit, 0.01f));
    const Baked& b = Bake(cp, bake);
    if (b.w <= 0 || b.h <= 0) return q;
    float k = size / static_cast<float>(bake);
    q.x0 = b.xoff * k;
    q.x1 = (b.xoff + b.w) * k;
    q.y1 = -b.yoff * k;
    q.y0 = -(b.yoff + b.h) * k;
    float aw = static_cast<float>(atlas_->width), ah = static_cast<float>(atlas_->height);
    q.uvMin = {b.x / aw, b.y / ah};
    q.uvMax = {(b.x + b.w) / aw, (b.y + b.h) / ah};
    q.empty = false;
    return q;
}

}  // namespace platform
