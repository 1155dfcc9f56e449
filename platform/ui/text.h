#pragma once
// A UI text: wrapped, aligned, optionally rich (colour, bold and link markup) and optionally
// best-fit (the largest size between minSize and maxSize that fits the rectangle).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/font.h"
#include "platform/ui/graphic.h"
#include "platform/ui/pointer_events.h"
#include "platform/ui/ui_event.h"

namespace platform {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

class Text : public Graphic, public IPointerClickHandler {
public:
    static void Describe(Fields<Text> f);
    Text();

    const std::string& GetText() const { return text_; }
    void SetText(std::string text);
    std::string fontName = Font::kDefaultName;
    float fontSize = 48;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool richText = true;
    bool wrap = true;
    float lineSpacing = 1;
    bool bestFit = false;
    float minSize = 20;
    float maxSize = 72;

    // A link's area: one rectangle per line it spans, in the text's own space.
    struct Link {
        std::string id;
        std::vector<ScreenRect> rects;
    };
    const std::vector<Link>& Links() const;
    // The id of the link under a screen point, if any.
    std::optional<std::string> LinkAt(Vec2 screenPoint) const;
    // Raised when a link is clicked, with its id.
    UiEvent<const std::string&> onLinkClicked;

    // The size the text would take unwrapped (width) and wrapped to the current width (height).
    Vec2 PreferredSize() const;
    // The font size used by the last layout (differs from fontSize with best fit).
    float ResolvedFontSize() const;
    // The laid-out lines as plain text (tests, tools).
    std::vector<std::string> Lines() const;

    void Populate(std::vector<UiQuad>& out) const override;
    void OnPointerClick(PointerEventData& data) override;
    bool HandlesClick() const override { return !Links().empty(); }
    // A link takes presses only where something listens for it: a label whose text happens to
    // hold link markup (a translation, say) must not swallow the press meant for its button.
    bool IsRaycastTarget() const override {
        return raycastTarget || (onLinkClicked.ListenerCount() > 0 && !Links().empty());
    }

private:
    struct Glyph {
        uint32_t cp;
        float x, y;  // pen on the baseline, own space
        bool bold;
        bool hasColor;
        Color color;
    };
    struct Key {
        std::string text, fontName;
        float fontSize, lineSpacing, minSize, maxSize;
        TextAnchor alignment;
        bool richText, wrap, bestFit;
        ScreenRect rect;
        bool operator==(const Key&) const = default;
    };
    struct Layout {
        float fontSize = 0;
        std::vector<Glyph> glyphs;
        std::vector<Link> links;
        std::vector<std::string> lines;
        Vec2 extent;  // width of the widest line, total height
    };
    struct Fonts {
        std::string name;
        std::shared_ptr<Font> regular, bold;
        bool resolved = false;
    };
    const Fonts& ResolvedFonts() const;
    const Layout& CurrentLayout() const;
    // Lays the text out at a size inside a rectangle (wrapping at its width when asked).
    Layout Build(float size, const ScreenRect& rect, bool doWrap) const;
    Key MakeKey() const;

    std::string text_;
    mutable Layout layout_;
    mutable Key key_{};
    mutable bool haveLayout_ = false;
    mutable Fonts fonts_;
};

}  // namespace platform
