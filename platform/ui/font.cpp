/*
 * Opens a TrueType font from memory, measures text with it and draws its glyphs into a one-channel
 * atlas. Metrics, advances and kerning are kept in font units and scaled on request, so they do
 * not depend on the bitmap sizes. Glyph picks a bake size, Bake renders and caches the bitmap, and
 * Place finds room for it in the atlas. When the atlas is full it is wiped together with the glyph
 * cache, and glyphs are baked again on demand. Measuring fills caches as well, even through const
 * methods.
 */
#include "platform/ui/font.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "platform/core/content_file.h"
#include "platform/core/log.h"
#include "platform/ui/sprite.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include <hb.h>

namespace platform {

namespace {

// Bake sizes in pixels: a glyph is drawn from the smallest bitmap at least as big as it shows.
constexpr int kBakeSizes[] = {12, 16, 20, 24, 32, 40, 48, 64, 80, 96, 128, 160};
// Fixed, because growing only in height keeps the row stride, and so the place of every baked
// pixel.
constexpr int kAtlasWidth = 1024;
constexpr int kMaxAtlasHeight = 4096;

// 30 pixels gives 32. Above 160 the largest size is used and the glyph is drawn enlarged.
int BakeSizeFor(float pixels) {
    for (int s : kBakeSizes)
        if (s >= pixels) return s;
    return kBakeSizes[std::size(kBakeSizes) - 1];
}

}  // namespace

// FreeType checks every table it reads, so a damaged or hostile file fails to load (or loses a
// glyph) instead of reading past its end.
struct Font::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // Zero means no size has been requested yet.
    int sizedFor = 0;     // pixel size the face is currently set to
    float unitScale = 1;  // font units to pixels for a size of 1
    int ascent = 0, descent = 0, lineGap = 0;
    std::unordered_map<uint32_t, unsigned> glyphIndex;
    std::unordered_map<uint32_t, int> advance;  // font units
    // Kerning lives in the positioning tables of modern fonts, which only a shaper reads.
    hb_font_t* shaper = nullptr;
    hb_buffer_t* pair = nullptr;
    std::unordered_map<uint64_t, int> kerning;  // font units
    ~Impl() {
        // Each handle is checked because Open can stop halfway. The face goes before the library
        // that made it.
        if (pair) hb_buffer_destroy(pair);
        if (shaper) hb_font_destroy(shaper);
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
    unsigned Index(uint32_t cp) {
        auto it = glyphIndex.find(cp);
        if (it != glyphIndex.end()) return it->second;
        // Index 0, the font's missing-glyph shape, is what FreeType returns for a character it
        // lacks; that answer is cached too.
        unsigned g = FT_Get_Char_Index(face, cp);
        glyphIndex.emplace(cp, g);
        return g;
    }
    // Sizes as "the height from descender to ascender", as the metrics above measure a size.
    bool SetPixelSize(int pixels) {
        if (sizedFor == pixels) return true;
        FT_Size_RequestRec request{};
        request.type = FT_SIZE_REQUEST_TYPE_REAL_DIM;
        // FreeType takes sizes in 1/64 pixel, so 32 pixels is 2048.
        request.height = static_cast<FT_Long>(pixels) * 64;
        if (FT_Request_Size(face, &request) != 0) return false;
        // Recorded only after success, so a failed request is tried again next time.
        sizedFor = pixels;
        return true;
    }
    bool Open(const std::vector<uint8_t>& bytes) {
        if (bytes.empty() || FT_Init_FreeType(&library) != 0) return false;
        // FreeType reads these bytes in place, and so does the HarfBuzz blob below: the buffer
        // must outlive both and must not be reallocated.
        if (FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0,
                               &face) != 0)
            return false;
        if (!FT_IS_SCALABLE(face) || !face->charmap || face->num_glyphs <= 0 ||
            face->units_per_EM == 0 || face->ascender <= face->descender)
            return false;
        ascent = face->ascender;
        descent = face->descender;
        // Some fonts give a line height smaller than their ascent plus descent; the gap is then
        // zero, not negative.
        lineGap = std::max(0, face->height - (face->ascender - face->descender));
        unitScale = 1.0f / static_cast<float>(ascent - descent);
        // Tables are read lazily: a font cut short still opens, so one glyph is drawn to be sure.
        unsigned probe = FT_Get_Char_Index(face, 'A');
        if (!SetPixelSize(32) || FT_Load_Glyph(face, probe, FT_LOAD_RENDER) != 0) return false;
        hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(bytes.data()),
                                         static_cast<unsigned>(bytes.size()),
                                         HB_MEMORY_MODE_READONLY, nullptr, nullptr);
        hb_face_t* hbFace = hb_face_create(blob, 0);
        shaper = hb_font_create(hbFace);  // scaled in font units
        // The shaper holds its own reference to the face, and the face to the blob, so the local
        // ones can be dropped.
        hb_face_destroy(hbFace);
        hb_blob_destroy(blob);
        pair = hb_buffer_create();
        return true;
    }
    // Shapes the two characters together and takes how far the first one's advance differs from
    // its advance alone: 550 against 600 gives -50. Zero results are cached as well, so each pair
    // is shaped once.
    int PairKerning(uint32_t a, uint32_t b) {
        // Order matters: "AV" and "VA" get separate keys.
        uint64_t key = (static_cast<uint64_t>(a) << 32) | b;
        if (auto it = kerning.find(key); it != kerning.end()) return it->second;
        hb_buffer_reset(pair);
        const uint32_t text[] = {a, b};
        hb_buffer_add_utf32(pair, text, 2, 0, 2);
        // Set before the guess, which fills in only the properties still unset.
        hb_buffer_set_direction(pair, HB_DIRECTION_LTR);
        hb_buffer_guess_segment_properties(pair);
        hb_shape(shaper, pair, nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(pair, &count);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(pair, nullptr);
        int k = 0;
        // A ligature or a reordering has no pair to kern.
        if (count == 2 && info[0].cluster == 0)
            k = pos[0].x_advance - hb_font_get_glyph_h_advance(shaper, info[0].codepoint);
        kerning.emplace(key, k);
        return k;
    }
};

// Decodes one UTF-8 character at i, which must be inside the string, and moves i past it. Bad
// input yields U+FFFD and moves a single byte, so a loop over the text always ends and a good
// character after a broken one is still read.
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
    // Keeps the payload bits of the lead byte. For E2 82 AC, extra is 2 and the mask 0x0F, leaving
    // 2; the next two bytes add six bits each, giving 0x20AC.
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
    // Keyed by file, so a world with another content folder does not get this one's fonts.
    static std::unordered_map<std::string, std::shared_ptr<Font>> cache;
    std::string path = ContentPath("fonts/" + name + ".ttf");
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    auto font = FromFile(name, path);
    // A failed load is stored as null too, so a missing font is read and logged once, not on every
    // call.
    cache[path] = font;
    return font;
}

std::shared_ptr<Font> Font::FromFile(const std::string& name, const std::string& path) {
    std::string error;
    auto file = ReadBoundedFile(path, content_limits::kMediaFileBytes, error);
    if (!file || file->empty()) {
        Log::Error("Font",
                   "Cannot read font " + path + (file ? ": empty file" : " (" + error + ")"));
        return nullptr;
    }
    auto font = std::make_shared<Font>(name, std::vector<uint8_t>(file->begin(), file->end()));
    if (!font->Valid()) {
        Log::Error("Font", "Not a usable TrueType font: " + path);
        return nullptr;
    }
    return font;
}

std::shared_ptr<Font> Font::Default() {
    return Get(kDefaultName);
}

Font::Font(std::string name, std::vector<uint8_t> ttf)
    : impl_(std::make_unique<Impl>()), name_(std::move(name)), ttf_(std::move(ttf)) {
    // Opens the member, since the parameter has been moved from. On failure valid_ stays false and
    // no atlas is made.
    if (!impl_->Open(ttf_)) return;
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
    // With ascent 800, descent -200 and gap 200, a size of 20 gives an ascent of 16, a descent of
    // -4 and a line height of 24.
    return (impl_->ascent - impl_->descent + impl_->lineGap) * impl_->unitScale * size;
}

float Font::Advance(uint32_t cp, float size) const {
    auto it = impl_->advance.find(cp);
    int adv;
    if (it != impl_->advance.end()) {
        adv = it->second;
    } else {
        FT_Fixed units = 0;
        // Unscaled units let one cached value serve every size, whatever size the face is set to
        // for baking. A failed lookup counts as zero width.
        adv = FT_Get_Advance(impl_->face, impl_->Index(cp), FT_LOAD_NO_SCALE, &units) == 0
                  ? static_cast<int>(units)
                  : 0;
        impl_->advance.emplace(cp, adv);
    }
    return adv * impl_->unitScale * size;
}

float Font::Kerning(uint32_t a, uint32_t b, float size) const {
    if (!valid_) return 0;
    return static_cast<float>(impl_->PairKerning(a, b)) * impl_->unitScale * size;
}

void Font::ResetAtlas(int height) {
    // The cached entries point into the pixels being wiped, so both must go together.
    baked_.clear();
    atlas_->width = kAtlasWidth;
    atlas_->height = height;
    atlas_->pixels.assign(static_cast<size_t>(kAtlasWidth * height), 0);
    atlas_->version++;
    // Starting at 1 leaves a blank pixel along the edges, as Place does between glyphs, so linear
    // filtering does not pick up a neighbour.
    shelfX_ = 1;
    shelfY_ = 1;
    shelfH_ = 0;
}

// Packs glyphs left to right on shelves as tall as their tallest glyph. On an empty atlas a 20x24
// glyph lands at (1, 1) and the next one starts at x 22. Returns false when the glyph is too wide
// or the atlas may not grow further.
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

// The reference points into the cache and is good only until the atlas is next reset.
const Font::Baked& Font::Bake(uint32_t cp, int pixelSize) {
    // Bake sizes fit in the low 16 bits, so the code point above them never collides.
    uint64_t key = (static_cast<uint64_t>(cp) << 16) | static_cast<uint64_t>(pixelSize);
    if (auto it = baked_.find(key); it != baked_.end()) return it->second;
    FT_Face face = impl_->face;
    // Unhinted: bitmaps are drawn scaled, and their shapes must match the unhinted metrics.
    if (!impl_->SetPixelSize(pixelSize) ||
        FT_Load_Glyph(face, impl_->Index(cp), FT_LOAD_RENDER | FT_LOAD_NO_HINTING) != 0 ||
        face->glyph->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY ||
        face->glyph->bitmap.pitch < static_cast<int>(face->glyph->bitmap.width))
        return baked_[key] = Baked{};
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    Baked b;
    b.w = static_cast<int>(bitmap.width);
    b.h = static_cast<int>(bitmap.rows);
    b.xoff = static_cast<float>(face->glyph->bitmap_left);
    // FreeType measures the top upwards from the baseline; here offsets run downwards, like the
    // bitmap rows.
    b.yoff = static_cast<float>(-face->glyph->bitmap_top);
    // A space has no bitmap: it is cached without taking atlas room.
    if (b.w > 0 && b.h > 0) {
        if (!Place(b.w, b.h, b.x, b.y)) {
            // Full: start over; the glyphs in use are baked again as they are drawn.
            ResetAtlas(atlas_->height);
            if (!Place(b.w, b.h, b.x, b.y)) return baked_[key] = Baked{};
        }
        // Copied row by row, because the bitmap's pitch can be larger than its width and atlas
        // rows are 1024 bytes long.
        for (int row = 0; row < b.h; ++row)
            std::copy_n(bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch, b.w,
                        atlas_->pixels.data() + (b.y + row) * kAtlasWidth + b.x);
        atlas_->version++;
    }
    return baked_[key] = b;
}

Font::GlyphQuad Font::Glyph(uint32_t cp, float size, float pixelsPerUnit) {
    GlyphQuad q{};
    if (!valid_ || size <= 0) return q;
    // A size of 20 at 1.5 pixels per unit shows as 30 pixels, so the 32 bitmap is used and k below
    // is 20 / 32 = 0.625.
    int bake = BakeSizeFor(size * std::max(pixelsPerUnit, 0.01f));
    const Baked& b = Bake(cp, bake);
    if (b.w <= 0 || b.h <= 0) return q;
    float k = size / static_cast<float>(bake);
    q.x0 = b.xoff * k;
    q.x1 = (b.xoff + b.w) * k;
    // Flips to y up from the baseline. A bitmap with yoff -24 and 30 rows at k 0.625 spans from
    // -3.75 to 15.
    q.y1 = -b.yoff * k;
    q.y0 = -(b.yoff + b.h) * k;
    float aw = static_cast<float>(atlas_->width), ah = static_cast<float>(atlas_->height);
    // Worked out from the current atlas size on each call, since growth changes the height and
    // with it every v.
    q.uvMin = {b.x / aw, b.y / ah};
    q.uvMax = {(b.x + b.w) / aw, (b.y + b.h) / ah};
    q.empty = false;
    return q;
}

}  // namespace platform
