// The shipped catalogues: every record has its character and its three preview images, the
// starting skins sit at index 0, names are unique across families and every title translates.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/assets/image_file.h"

namespace {

namespace fs = std::filesystem;

// Exceptions are turned off in the parse, so an absent or malformed file gives a discarded value
// instead of a throw. Callers test is_object() before they read fields.
nlohmann::json Read(const fs::path& path) {
    std::ifstream in(path);
    return nlohmann::json::parse(in, nullptr, false);
}

// Returns the family's skin names in catalogue order, or an empty list when the order record can't
// be read. Each name is the entry's path without folder and extension, so ".../Male_Police
// Skin.asset" gives "Male_Police Skin".
std::vector<std::string> Catalogue(const std::string& family) {
    fs::path folder = fs::path(STX_SOURCE_DIR) / "content/skins" / family;
    nlohmann::json order = Read(folder / "_Skin Order Model.asset");
    std::vector<std::string> names;
    if (!order.is_object()) return names;
    for (auto& entry : order["names"]) names.push_back(fs::path(entry["path"]).stem().string());
    return names;
}

TEST(SkinContent, EveryRecordHasItsCharacterAndItsThreeImages) {
    nlohmann::json texts = Read(fs::path(STX_SOURCE_DIR) / "content/localization/en.json");
    // Declared outside the family loop, so a name used in both families fails as surely as one
    // listed twice in the same family.
    std::set<std::string> seen;
    for (const char* family : {"classic", "ultimate"}) {
        fs::path folder = fs::path(STX_SOURCE_DIR) / "content/skins" / family;
        for (const std::string& name : Catalogue(family)) {
            SCOPED_TRACE(name);
            EXPECT_TRUE(seen.insert(name).second) << "names are shared across both families";
            nlohmann::json record = Read(folder / (name + ".asset"));
            ASSERT_TRUE(record.is_object());
            nlohmann::json character = Read(folder / record["skinTemplate"].get<std::string>());
            ASSERT_TRUE(character.is_object());
            EXPECT_EQ(character["components"][0]["type"], "SkinFollowController");
            for (const char* field : {"fillSprite", "outlineSprite", "selectionSprite"}) {
                std::string file = record[field].get<std::string>();
                platform::ImagePixels pixels;
                std::string error;
                ASSERT_TRUE(platform::LoadImageRGBA((folder / file).string(), pixels, error))
                    << file << ": " << error;
                size_t opaque = 0;
                // Alpha is the fourth byte of each RGBA pixel, hence the start at 3 and the step
                // of 4. Values above 200 count as opaque.
                for (size_t i = 3; i < pixels.rgba.size(); i += 4) opaque += pixels.rgba[i] > 200;
                // At least a twentieth of the pixels must be opaque: a 256 by 256 image has 65536
                // pixels, 65536 / 20 is 3276, so 3277 opaque ones pass. The next check asks for at
                // least one pixel that is not opaque.
                EXPECT_GT(opaque, pixels.rgba.size() / 4 / 20) << file << " shows the skin";
                EXPECT_LT(opaque, pixels.rgba.size() / 4) << file << " keeps its background clear";
            }
            std::string key = "Skins/" + name;
            // Translation keys hold no spaces: "Male_Police Skin" is looked up as
            // "Skins/Male_Police_Skin".
            std::replace(key.begin(), key.end(), ' ', '_');
            EXPECT_TRUE(texts["texts"].contains(key)) << key;
        }
    }
    // This looks for the first classic skin's images by file name suffix, whereas the loop above
    // follows the names stored in the record.
    for (const char* suffix : {"_default.png", "_outline.png", "_selection.png"})
        EXPECT_TRUE(fs::exists(fs::path(STX_SOURCE_DIR) / "content/skins/classic" /
                               (Catalogue("classic")[0] + suffix)));
}

TEST(SkinContent, TheCataloguesStartWithTheStartingSkins) {
    auto classic = Catalogue("classic");
    auto ultimate = Catalogue("ultimate");
    // These bounds also protect the reads of element 0 below, which is why they are assertions and
    // not expectations.
    ASSERT_GE(classic.size(), 12u);
    ASSERT_GE(ultimate.size(), 4u);
    EXPECT_EQ(classic[0], "Male_Police Skin");
    EXPECT_EQ(ultimate[0], "Male_Astronaut Skin");
    nlohmann::json first =
        Read(fs::path(STX_SOURCE_DIR) / "content/skins/classic/Male_Police Skin.asset");
    // An absent isFree field reads as false, so the flag has to be written out in the record.
    EXPECT_TRUE(first.value("isFree", false)) << "the starting skin is worn without an entry";
}

}  // namespace
