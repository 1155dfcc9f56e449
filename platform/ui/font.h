#pragma once
// TrueType fonts for UI text, read through FreeType and baked on demand into one A8 glyph atlas
// per font.
//
// Metrics are exact at any size (layout does not depend on the atlas); bitmaps are baked at a
// few pixel sizes and drawn scaled to the size asked for, so scale tweens do not bake anew every
// frame. The atlas grows (its texture version changes) as characters are met.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ui/draw_list.h"

namespace platform {

class Font {
public:
    // By name from content/fonts/<name>.ttf, cached. Null (and an error logged) when missing.
    static std::shared_ptr<Font> Get(const std::string& name);
    // Reads and checks one font file; null (and an error naming the file) when it is unusable.
    static std::shared_ptr<Font> FromFile(const std::string& name, const std::string& path);
    // The game's default font.
    static std::shared_ptr<Font> Default();
    static constexpr const char* kDefaultName = "Comfortaa-Regular";
    static constexpr const char* kBoldName = "Comfortaa-Bold";

    explicit Font(std::string name, std::vector<uint8_t> ttf);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    bool Valid() const { return valid_; }
    const std::string& Name() const { return name_; }

    // Metrics for a font size in units (the em height).
    float Ascent(float size) const;
    float Descent(float size) const;  // negative
    float LineHeight(float size) const;
    float Advance(uint32_t codepoint, float size) const;
    float Kerning(uint32_t a, uint32_t b, float size) const;

    struct GlyphQuad {
        // Box relative to the pen on the baseline, y up, in units of the requested size.
        float x0, y0, x1, y1;
        Vec2 uvMin, uvMax;  // uvMin at the top-left of the bitmap
        bool empty = true;  // whitespace
    };
    // The glyph's bitmap box for drawing at `size` units on a canvas of `pixelsPerUnit`.
    GlyphQuad Glyph(uint32_t codepoint, float size, float pixelsPerUnit);
    std::shared_ptr<const UiTexture> Atlas() const { return atlas_; }

private:
    struct Baked {
        int x = 0, y = 0, w = 0, h = 0;
        float xoff = 0, yoff = 0;  // pixels at the bake size, y down from the baseline
    };
    const Baked& Bake(uint32_t codepoint, int pixelSize);
    bool Place(int w, int h, int& x, int& y);
    void ResetAtlas(int height);

    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string name_;
    std::vector<uint8_t> ttf_;
    bool valid_ = false;
    std::shared_ptr<UiTexture> atlas_;
    std::unordered_map<uint64_t, Baked> baked_;
    int shelfX_ = 1, shelfY_ = 1, shelfH_ = 0;
};

// Decodes one UTF-8 code point at i and advances i; invalid bytes give U+FFFD.
uint32_t NextCodepoint(std::string_view s, size_t& i);

}  // namespace platform
