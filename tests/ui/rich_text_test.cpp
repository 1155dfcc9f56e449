/*
 * Exercises rich text in two stages. The parser tests turn tagged strings into styled runs or into
 * the text that is shown, and compare them exactly. The layout tests put a Text component on the
 * fixture's canvas, size its rectangle, set the markup and read back links, lines, font size and
 * quads. Most layout checks are bounds, not exact numbers, so they hold without fixing the font's
 * glyph widths.
 */
#include "platform/ui/rich_text.h"
#include "platform/ui/text.h"
#include "ui_fixture.h"

using namespace platform;

namespace {

const Color kBase{0.2f, 0.2f, 0.2f, 1};
const Color kRed{1, 0, 0, 1};

// Each expected run lists its text, its colour, whether a tag set that colour, whether it is bold,
// and its link id.
struct RunCase {
    const char* markup;
    std::vector<TextRun> runs;
};

TEST(RichText, ParsesColourBoldAndLinkTags) {
    // A closing tag returns to the enclosing state, so the "n" after the inner blue run is red
    // again. The eight-digit colour carries alpha last: hex 80 is 128, giving 128/255.
    const RunCase cases[] = {
        {"plain", {{"plain", kBase, false, false, ""}}},
        {"a <color=#FF0000>red</color> b",
         {{"a ", kBase, false, false, ""},
          {"red", kRed, true, false, ""},
          {" b", kBase, false, false, ""}}},
        {"<color=\"#00FF0080\">x</color>", {{"x", {0, 1, 0, 128 / 255.0f}, true, false, ""}}},
        {"<#FF0000>short</color>", {{"short", kRed, true, false, ""}}},
        {"<color=red>n<color=#0000FF>b</color>n</color>",
         {{"n", kRed, true, false, ""},
          {"b", {0, 0, 1, 1}, true, false, ""},
          {"n", kRed, true, false, ""}}},
        {"<link=\"terms\">Terms</link> and <b>more</b>",
         {{"Terms", kBase, false, false, "terms"},
          {" and ", kBase, false, false, ""},
          {"more", kBase, false, true, ""}}},
        {"<link=\"a\"><color=#FF0000>in</color></link>", {{"in", kRed, true, false, "a"}}},
        // Unclosed tags run to the end.
        {"<color=#FF0000>open", {{"open", kRed, true, false, ""}}},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseRichText(c.markup, kBase), c.runs) << c.markup;
}

TEST(RichText, MalformedTagsStayAsText) {
    // Each pair is the markup and what StripRichText must leave visible. A colour with a wrong
    // digit or a wrong digit count is not a tag, so its characters survive.
    const std::pair<const char*, const char*> cases[] = {
        {"a < b", "a < b"},
        // A bad opener shows, and so does the closer, which then has nothing open.
        {"<color=#GG0000>x</color>", "<color=#GG0000>x</color>"},
        {"</color>stray", "</color>stray"},
        {"<blink>x</blink>", "<blink>x</blink>"},
        {"<color=#FF00>x", "<color=#FF00>x"},
        {"<link=\"unterminated>x", "<link=\"unterminated>x"},
        {"1 <2> 3", "1 <2> 3"},
        {"<b>never closed <", "never closed <"},
    };
    for (auto [markup, shown] : cases) EXPECT_EQ(StripRichText(markup), shown) << markup;
}

class TextLayout : public stx_test::UiWorld {};

TEST_F(TextLayout, LinksReportTheirRectanglesAndClicks) {
    auto& rt = Add("Legal");
    // The rectangle is measured from its centre: x runs from -400 to 400 and y from -100 to 100.
    // The bounds below and the point (-395, 95) near the upper left corner follow from this.
    rt.SetSizeDelta({800, 200});
    auto* text = rt.gameObject().AddComponent<Text>();
    text->fontSize = 40;
    text->alignment = TextAnchor::UpperLeft;
    text->SetText("Read our <link=\"privacy\">privacy policy</link> now");
    ASSERT_EQ(text->Links().size(), 1u);
    const auto& link = text->Links()[0];
    EXPECT_EQ(link.id, "privacy");
    ASSERT_EQ(link.rects.size(), 1u);
    ScreenRect r = link.rects[0];
    EXPECT_GT(r.x, -400);  // after "Read our "
    EXPECT_GT(r.width, 100);
    EXPECT_LT(r.XMax(), 400);
    std::string clicked;
    text->onLinkClicked.AddListener([&](const std::string& id) { clicked = id; });
    // Link rectangles are in the text's local space, while LinkAt and SimulateClick take screen
    // points, so the centre is converted first.
    Vec2 inside = rt.LocalToScreen(r.Center());
    EXPECT_EQ(text->LinkAt(inside).value_or(""), "privacy");
    EXPECT_TRUE(ui->SimulateClick(inside));
    EXPECT_EQ(clicked, "privacy");
    // Without clearing, the id left by the first click would hide whether the second one fired.
    clicked.clear();
    ui->SimulateClick(rt.LocalToScreen({-395, 95}));  // on "Read", not on the link
    EXPECT_EQ(clicked, "");
}

TEST_F(TextLayout, WrapsAtWordsAndSplitsLinksAcrossLines) {
    auto& rt = Add("Body");
    rt.SetSizeDelta({300, 400});
    auto* text = rt.gameObject().AddComponent<Text>();
    text->fontSize = 40;
    text->SetText("walk <link=\"x\">over the bridge</link> today");
    auto lines = text->Lines();
    ASSERT_GE(lines.size(), 2u);
    for (auto& l : lines) EXPECT_EQ(l.find("  "), std::string::npos);
    // One link has one id but a rectangle for each line it touches.
    EXPECT_GE(text->Links()[0].rects.size(), 2u);
    text->SetText("line one\nline two");
    EXPECT_EQ(text->Lines(), (std::vector<std::string>{"line one", "line two"}));
}

TEST_F(TextLayout, BestFitPicksTheLargestSizeThatFits) {
    auto& rt = Add("Title");
    rt.SetSizeDelta({300, 60});
    auto* text = rt.gameObject().AddComponent<Text>();
    // With wrapping off, the width has to limit the size: 18 characters in 300 units leave under
    // 17 units each, while the height alone caps it near 60.
    text->wrap = false;
    text->bestFit = true;
    text->minSize = 10;
    text->maxSize = 200;
    text->SetText("Level 12 complete!");
    float size = text->ResolvedFontSize();
    EXPECT_GT(size, 10);
    EXPECT_LT(size, 60);
    // The size must be worked out again for the new string, not kept from the longer one.
    text->SetText("Hi");
    EXPECT_GT(text->ResolvedFontSize(), size);
}

TEST_F(TextLayout, GlyphsDrawFromTheAtlasInTheirColours) {
    auto& rt = Add("Coins");
    rt.SetSizeDelta({400, 100});
    auto* text = rt.gameObject().AddComponent<Text>();
    // The red tag names no alpha, so it counts as 1 and is multiplied by this 0.5.
    text->color = Color{1, 1, 1, 0.5f};
    text->SetText("1<color=#FF0000>2</color>");
    std::vector<UiQuad> quads;
    text->Populate(quads);
    ASSERT_EQ(quads.size(), 2u);
    ASSERT_TRUE(quads[0].texture);
    EXPECT_EQ(quads[0].texture->format, TextureFormat::A8);
    EXPECT_EQ(quads[1].v[0].color.r, 1);
    EXPECT_EQ(quads[1].v[0].color.g, 0);
    EXPECT_NEAR(quads[1].v[0].color.a, 0.5f, 1e-5f);  // tag colours still fade with the text
    const auto& atlas = *quads[0].texture;
    // A8 stores one byte per pixel, so the byte count equals the area.
    EXPECT_EQ(atlas.pixels.size(), static_cast<size_t>(atlas.width * atlas.height));
}

}  // namespace
