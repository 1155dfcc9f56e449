// Fonts read through FreeType: metrics and glyphs of the bundled font, and damaged font files
// reported by name with the bundled font drawn in their place.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/ui/font.h"
#include "platform/ui/text.h"
#include "store/temp_folder.h"
#include "ui_fixture.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

const std::string kBundled = std::string(STX_SOURCE_DIR) + "/content/fonts/Comfortaa-Regular.ttf";

std::vector<char> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::vector<char>& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<long>(bytes.size()));
}

// The damaged files a player's disk or a bad download produces.
struct DamagedFont {
    const char* name;
    std::vector<char> (*make)(std::vector<char> good);
};
const DamagedFont kDamaged[] = {
    {"HeaderThenJunk",
     [](std::vector<char> good) {
         // The table directory stays; every table it points at is garbage.
         uint32_t x = 12345;
         for (size_t i = 512; i < good.size(); ++i) {
             x = x * 1103515245u + 12345u;
             good[i] = static_cast<char>(x >> 24);
         }
         return good;
     }},
    {"CutShort",
     [](std::vector<char> good) { return std::vector<char>(good.begin(), good.begin() + 2000); }},
    {"CutInHalf",
     [](std::vector<char> good) {
         good.resize(good.size() / 2);
         return good;
     }},
    {"HeaderOnly",
     [](std::vector<char> good) { return std::vector<char>(good.begin(), good.begin() + 12); }},
};

}  // namespace

TEST(FontTest, TheBundledFontHasSaneMetricsAndGlyphs) {
    auto font = Font::FromFile("Comfortaa-Regular", kBundled);
    ASSERT_TRUE(font && font->Valid());
    // A size is the height from descender to ascender.
    EXPECT_NEAR(font->Ascent(100) - font->Descent(100), 100, 0.01);
    EXPECT_LT(font->Descent(100), 0);
    EXPECT_GE(font->LineHeight(100), 100);
    EXPECT_GT(font->Advance('W', 100), font->Advance('i', 100));
    EXPECT_NEAR(font->Advance('A', 200), 2 * font->Advance('A', 100), 0.01);
    // The font kerns only in its positioning tables: "Ta" and "Wa" draw closer, "ll" does not.
    EXPECT_LT(font->Kerning('T', 'a', 100), -1);
    EXPECT_LT(font->Kerning('W', 'a', 100), -0.5);
    EXPECT_EQ(font->Kerning('l', 'l', 100), 0);
    EXPECT_TRUE(font->Glyph(' ', 48, 1).empty);
    auto a = font->Glyph('A', 48, 1);
    ASSERT_FALSE(a.empty);
    // 'A' sits on the baseline and rises to about the cap height.
    EXPECT_NEAR(a.y0, 0, 2);
    EXPECT_GT(a.y1, 20);
    EXPECT_LT(a.y1, 48);
    auto g = font->Glyph('g', 48, 1);
    EXPECT_LT(g.y0, -5);  // descender below the baseline
    // The atlas holds coverage where the glyph was drawn.
    auto atlas = font->Atlas();
    int inked = 0;
    for (auto p : atlas->pixels) inked += p > 128;
    EXPECT_GT(inked, 50);
}

TEST(FontTest, DamagedFilesAreRejectedByName) {
    TempFolder dir;
    auto good = ReadBytes(kBundled);
    ASSERT_GT(good.size(), 10000u);
    for (const auto& damaged : kDamaged) {
        const auto path = dir / (std::string(damaged.name) + ".ttf");
        WriteBytes(path, damaged.make(good));
        LogCapture log;
        EXPECT_EQ(Font::FromFile(damaged.name, path.string()), nullptr) << damaged.name;
        EXPECT_TRUE(log.Contains(path.string(), LogLevel::Error)) << damaged.name;
    }
    LogCapture log;
    EXPECT_EQ(Font::FromFile("Missing", (dir / "missing.ttf").string()), nullptr);
    EXPECT_TRUE(log.Contains("missing.ttf", LogLevel::Error));
}

class DamagedFontText : public stx_test::UiWorld {};

TEST_F(DamagedFontText, TextInADamagedFontIsDrawnInTheBundledOne) {
    TempFolder content;
    fs::create_directories(content / "fonts");
    auto good = ReadBytes(kBundled);
    WriteBytes(content / "fonts" / "Comfortaa-Regular.ttf", good);
    WriteBytes(content / "fonts" / "Comfortaa-Bold.ttf", good);
    WriteBytes(content / "fonts" / "Broken.ttf", kDamaged[0].make(good));
    world.scenes().SetContentRoot(content.Path().string());

    auto& bundled = Add("Bundled");
    bundled.SetSizeDelta({800, 200});
    auto* reference = bundled.gameObject().AddComponent<Text>();
    reference->SetText("Tap to walk");

    LogCapture log;
    auto& rt = Add("Broken");
    rt.SetSizeDelta({800, 200});
    auto* text = rt.gameObject().AddComponent<Text>();
    text->fontName = "Broken";
    text->SetText("Tap to walk");
    std::vector<UiQuad> quads;
    text->Populate(quads);
    EXPECT_EQ(quads.size(), 9u);  // one per letter
    EXPECT_EQ(text->PreferredSize().x, reference->PreferredSize().x);
    EXPECT_TRUE(log.Contains("Broken.ttf", LogLevel::Error));
}
