/*
 * Lays out a string as positioned glyphs and turns them into textured quads. Build does the real
 * work: it splits the text into runs, breaks them into lines, aligns the lines in a rectangle and
 * records link areas. CurrentLayout caches one result under a key of every input that affects it,
 * and drawing, link lookup and the size queries read that cached layout. PreferredSize instead
 * calls Build directly, because it asks about sizes other than the one on screen.
 */
#include "platform/ui/text.h"

#include <cmath>

#include "platform/ui/rect_transform.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/ui_fields.h"

namespace platform {

namespace {

// Writes one code point as one to four bytes, lead byte first: U+00E9 becomes 0xC3 0xA9. The value
// is not checked for being a valid code point.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// One character during line breaking. run indexes the runs vector in Build, which is how its
// colour, weight and link are found again after lines are split.
struct Item {
    uint32_t cp;
    float adv;
    int run;
};

// Trailing spaces are left out, so a space hanging at a wrap point neither widens the block nor
// shifts centred or right-aligned lines. A line of spaces alone measures 0.
float Width(const std::vector<Item>& line) {
    size_t n = line.size();
    while (n > 0 && line[n - 1].cp == ' ') --n;
    float w = 0;
    for (size_t i = 0; i < n; ++i) w += line[i].adv;
    return w;
}

}  // namespace

Text::Text() {
    // With this off, IsRaycastTarget is true only when a link has a listener, so a plain label
    // lets presses through.
    raycastTarget = false;
}

void Text::SetText(std::string text) {
    // Setting the same text again must not mark the layout as changed, or code that sets it each
    // frame would force a layout pass each time.
    if (text == text_) return;
    text_ = std::move(text);
    ui_layout::Changed();  // its preferred size may have changed
}

const Text::Fonts& Text::ResolvedFonts() const {
    // Resolving a name reaches the content folders; a text keeps its fonts until it is renamed.
    if (!fonts_.resolved || fonts_.name != fontName) {
        fonts_.name = fontName;
        fonts_.regular = Font::Get(fontName);
        if (!fonts_.regular) fonts_.regular = Font::Default();
        fonts_.bold = Font::Get(Font::kBoldName);
        // A missing bold face falls back to the regular one, so bold is non-null whenever regular
        // is. Build relies on this and tests only regular.
        if (!fonts_.bold) fonts_.bold = fonts_.regular;
        fonts_.resolved = true;
    }
    return fonts_;
}

Text::Key Text::MakeKey() const {
    // The values are matched to Key's members by position, so both orders must change together;
    // swapping two of the floats would still compile. The colour is left out because Populate
    // applies it to glyphs without their own.
    return Key{text_,    fontName, fontSize, lineSpacing,           minSize, maxSize, alignment,
               richText, wrap,     bestFit,  rectTransform().Rect()};
}

Text::Layout Text::Build(float size, const ScreenRect& rect, bool doWrap) const {
    Layout out;
    out.fontSize = size;
    const Fonts& fonts = ResolvedFonts();
    if (!fonts.regular) return out;
    const auto& regular = fonts.regular;
    const auto& bold = fonts.bold;

    std::vector<TextRun> runs;
    if (richText)
        runs = ParseRichText(text_, color);
    else
        runs.push_back(TextRun{text_, color, false, false, {}});

    // Starting with one line means empty text still has the height of a line, and n - 1 below
    // cannot wrap around.
    std::vector<std::vector<Item>> lines(1);
    float pen = 0;
    size_t lastBreak = 0;  // items of the current line up to here end with a space
    uint32_t prev = 0;
    int prevRun = -1;
    for (int r = 0; r < static_cast<int>(runs.size()); ++r) {
        const std::string& s = runs[static_cast<size_t>(r)].text;
        Font& font = runs[static_cast<size_t>(r)].bold ? *bold : *regular;
        size_t i = 0;
        while (i < s.size()) {
            uint32_t cp = NextCodepoint(s, i);
            if (cp == '\r') continue;
            if (cp == '\n') {
                lines.emplace_back();
                pen = 0;
                lastBreak = 0;
                prev = 0;
                continue;
            }
            float adv = font.Advance(cp, size);
            // Kerning applies only between characters of the same weight, since a pair across a
            // weight change comes from two different fonts. A newline clears prev, so no pair
            // spans it.
            if (prev && prevRun >= 0 &&
                runs[static_cast<size_t>(prevRun)].bold == runs[static_cast<size_t>(r)].bold)
                adv += font.Kerning(prev, cp, size);
            auto& cur = lines.back();
            // Spaces may hang over the edge and never start a new line. The check for an empty
            // line lets a character wider than the rectangle be placed anyway, instead of breaking
            // forever.
            if (doWrap && rect.width > 0 && cp != ' ' && !cur.empty() &&
                pen + adv > rect.width + 1e-3f) {
                std::vector<Item> rest;
                // Moves the unfinished word to the next line. With "aa bb", advances of 10 and
                // width 45, the last b would reach 50, so "aa " stays, the first b moves down and
                // pen restarts at 10.
                if (lastBreak > 0 && lastBreak < cur.size()) {
                    rest.assign(cur.begin() + static_cast<long>(lastBreak), cur.end());
                    cur.resize(lastBreak);
                } else if (lastBreak == cur.size()) {
                    // The line ends with a space: break right here.
                } else {
                    // One word longer than the line: break inside it.
                }
                lines.push_back(std::move(rest));
                pen = 0;
                for (auto& it : lines.back()) pen += it.adv;
                // What moved down came after the last space, so the new line has no break point
                // yet.
                lastBreak = 0;
            }
            lines.back().push_back({cp, adv, r});
            pen += adv;
            if (cp == ' ') lastBreak = lines.back().size();
            prev = cp;
            prevRun = r;
        }
    }

    float ascent = regular->Ascent(size), descent = regular->Descent(size);
    float lineHeight = regular->LineHeight(size) * lineSpacing;
    size_t n = lines.size();
    // lineSpacing acts only between lines. With ascent 40, descent -10, a line step of 60 and
    // three lines, the height is 50 + 2 * 60 = 170.
    float blockH = ascent - descent + static_cast<float>(n - 1) * lineHeight;
    float maxW = 0;
    for (auto& l : lines) maxW = std::max(maxW, Width(l));
    out.extent = {maxW, blockH};

    // Depends on TextAnchor listing its values row by row, three to a row: LowerCenter is 7,
    // giving column 1 and row 2.
    int a = static_cast<int>(alignment);
    int col = a % 3, row = a / 3;
    float top = row == 0   ? rect.YMax()
                : row == 1 ? rect.Center().y + blockH * 0.5f
                           : rect.y + blockH;
    for (size_t li = 0; li < n; ++li) {
        const auto& line = lines[li];
        float w = Width(line);
        float x = col == 0 ? rect.x : col == 1 ? rect.Center().x - w * 0.5f : rect.XMax() - w;
        float baseline = top - ascent - static_cast<float>(li) * lineHeight;
        std::string plain;
        std::string linkId;
        ScreenRect linkRect;
        // Ends the open link rectangle and files it under its id, so a link that wraps over two
        // lines becomes one Link with two rectangles.
        auto closeLink = [&] {
            if (linkId.empty()) return;
            auto it = std::find_if(out.links.begin(), out.links.end(),
                                   [&](const Link& l) { return l.id == linkId; });
            if (it == out.links.end()) {
                out.links.push_back({linkId, {}});
                it = out.links.end() - 1;
            }
            it->rects.push_back(linkRect);
            linkId.clear();
        };
        for (const Item& it : line) {
            const TextRun& run = runs[static_cast<size_t>(it.run)];
            AppendUtf8(plain, it.cp);
            // Compares ids rather than runs, so a link that turns bold halfway keeps a single
            // rectangle on the line.
            if (run.link != linkId) {
                closeLink();
                if (!run.link.empty()) {
                    linkId = run.link;
                    linkRect = {x, baseline + descent, 0, ascent - descent};
                }
            }
            if (!linkId.empty()) linkRect.width = x + it.adv - linkRect.x;
            if (it.cp != ' ')
                out.glyphs.push_back({it.cp, x, baseline, run.bold, run.hasColor, run.color});
            x += it.adv;
        }
        closeLink();
        out.lines.push_back(std::move(plain));
    }
    return out;
}

const Text::Layout& Text::CurrentLayout() const {
    Key key = MakeKey();
    // The key includes the rectangle, so a resize is noticed here without any call from outside.
    // The returned reference is to the cached member, which the next rebuild overwrites.
    if (haveLayout_ && key == key_) return layout_;
    key_ = key;
    haveLayout_ = true;
    const ScreenRect& rect = key.rect;
    if (!bestFit) {
        layout_ = Build(fontSize, rect, wrap);
        return layout_;
    }
    // The largest whole size that fits, found by halving the range.
    int lo = static_cast<int>(std::floor(std::min(minSize, maxSize)));
    int hi = static_cast<int>(std::floor(std::max(minSize, maxSize)));
    auto fits = [&](const Layout& l) {
        return l.extent.x <= rect.width + 0.01f && l.extent.y <= rect.height + 0.01f;
    };
    // The smallest size is the starting answer and is kept even if it does not fit.
    Layout best = Build(static_cast<float>(lo), rect, wrap);
    while (lo < hi) {
        // Rounds up so that the range always shrinks: with lo 20 and hi 21, rounding down would
        // try 20 again and never finish. From 20 to 72 the first try is 46, then 59 if that fits.
        int mid = (lo + hi + 1) / 2;
        Layout l = Build(static_cast<float>(mid), rect, wrap);
        if (fits(l)) {
            lo = mid;
            best = std::move(l);
        } else {
            hi = mid - 1;
        }
    }
    layout_ = std::move(best);
    return layout_;
}

const std::vector<Text::Link>& Text::Links() const {
    return CurrentLayout().links;
}

float Text::ResolvedFontSize() const {
    return CurrentLayout().fontSize;
}

std::vector<std::string> Text::Lines() const {
    return CurrentLayout().lines;
}

Vec2 Text::PreferredSize() const {
    ScreenRect rect = rectTransform().Rect();
    // Both measurements use fontSize even when bestFit is on, and neither touches the cached
    // layout.
    float w = Build(fontSize, {0, 0, 0, 0}, false).extent.x;
    float h = Build(fontSize, rect, wrap).extent.y;
    return {w, h};
}

std::optional<std::string> Text::LinkAt(Vec2 screenPoint) const {
    Vec2 local;
    if (!rectTransform().ScreenToLocal(screenPoint, local)) return std::nullopt;
    for (const Link& link : Links())
        for (const ScreenRect& r : link.rects)
            if (r.Contains(local)) return link.id;
    return std::nullopt;
}

void Text::OnPointerClick(PointerEventData& data) {
    // A click beside the links raises nothing, even though this component received it.
    if (auto id = LinkAt(data.position)) onLinkClicked.Invoke(*id);
}

void Text::Populate(std::vector<UiQuad>& out) const {
    const Layout& layout = CurrentLayout();
    if (layout.glyphs.empty()) return;
    const Fonts& fonts = ResolvedFonts();
    if (!fonts.regular) return;
    const auto& regular = fonts.regular;
    const auto& bold = fonts.bold;
    Vec3 axis = rectTransform().LocalToScreenMatrix().MultiplyVector({1, 0, 0});
    // Length on screen of one unit along the text's own x axis, so canvas scaling reaches the font
    // when it supplies the glyph.
    float ppu = std::sqrt(axis.x * axis.x + axis.y * axis.y);
    for (const Glyph& g : layout.glyphs) {
        Font& font = g.bold ? *bold : *regular;
        Font::GlyphQuad q = font.Glyph(g.cp, layout.fontSize, ppu);
        if (q.empty) continue;
        // A glyph's own colour replaces the text's, but the alphas multiply, so fading the text
        // also fades its coloured parts.
        Color c = g.hasColor ? Color{g.color.r, g.color.g, g.color.b, g.color.a * color.a} : color;
        ScreenRect box{g.x + q.x0, g.y + q.y0, q.x1 - q.x0, q.y1 - q.y0};
        out.push_back(
            MakeQuad(box, c, font.Atlas(), {q.uvMin.x, q.uvMax.y}, {q.uvMax.x, q.uvMin.y}));
    }
}

void Text::Describe(Fields<Text> f) {
    Graphic::Describe(f);
    // Text is set through SetText so that loading it marks the layout as changed; the fields below
    // are plain members that MakeKey compares.
    f.Property("text", &Text::GetText, &Text::SetText);
    f.Field("font", &Text::fontName);
    f.Field("fontSize", &Text::fontSize);
    f.Enum("alignment", &Text::alignment, ui_fields::Anchors());
    f.Field("richText", &Text::richText);
    f.Field("wrap", &Text::wrap);
    f.Field("lineSpacing", &Text::lineSpacing);
    f.Field("bestFit", &Text::bestFit);
    f.Field("minSize", &Text::minSize);
    f.Field("maxSize", &Text::maxSize);
}

}  // namespace platform
