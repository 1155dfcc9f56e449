// The content checker on the shipped content and on a folder with a fault of every kind.

#include "game/flow/content_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string kSource = STX_SOURCE_DIR;

// True when one single problem line starts with the file and also holds both other texts. An empty
// place matches every line, since find returns 0 for an empty string, so such rows test only the
// file and the fault.
bool Mentions(const std::vector<std::string>& problems, const std::string& file,
              const std::string& place, const std::string& what) {
    for (const auto& p : problems)
        if (p.rfind(file, 0) == 0 && p.find(place) != std::string::npos &&
            p.find(what) != std::string::npos)
            return true;
    return false;
}

}  // namespace

TEST(ContentCheckTest, TheShippedContentHasNoProblems) {
    auto problems = stumbrix::CheckContent(kSource + "/content");
    // Each problem becomes its own failure, so one run lists them all with their text instead of a
    // bare count.
    for (const auto& p : problems) ADD_FAILURE() << p;
}

TEST(ContentCheckTest, EveryPlantedFaultIsListedWithItsFileAndPlace) {
    auto problems = stumbrix::CheckContent(kSource + "/tests/flow/fixtures/broken_content");
    struct Expected {
        const char* file;
        const char* place;
        const char* what;
    };
    const Expected expected[] = {
        {"content/scenes/levels/bad_level.json", "objects[0].components[0]", "Teleporter"},
        {"content/scenes/levels/bad_level.json", "children[0].components[0]", "size"},
        {"content/scenes/levels/bad_level.json", "children[1]", "props/no_such_prop"},
        {"content/scenes/levels/bad_level.json", "children[2].components[0]", "Level/Nowhere"},
        {"content/scenes/levels/torn.json", "", "torn.json"},
        {"content/templates/props/ball.json", "components[1]", "mass"},
        {"content/settings/level_management.json", "orderedLevels[1]", "lost_level.json"},
        {"content/settings/settings.json", "", "levelsPerWorld"},
        {"content/localization/en.json", "texts", "Objectives/lost_level"},
        {"content/sounds/sounds.json", "", "thud.wav"},
        {"content/scenes/levels/bad_level.json", "children[3].components[0].breakSound",
         "NoSuchSound"},
        // Shapes standing in for art: a letter on a disc, a toggle short of an image, a drawing
        // that is not there, a world's lettered disc.
        {"content/templates/ui/stand_ins.json", "children[0]", "shape with a letter"},
        {"content/templates/ui/stand_ins.json", "children[1].components[3]", "offSprite"},
        {"content/templates/ui/stand_ins.json", "children[2].components[1].sprite",
         "ui/art/no_such_drawing.svg"},
        {"content/templates/ui/stand_ins.json", "", "no_such_drawing.png"},
        {"content/worlds/lettered.json", "icon", "stands in for the world's picture"},
        // A misspelt field would otherwise leave the default in silence.
        {"content/scenes/levels/bad_level.json", "children[4].components[0]",
         "LevelBounds has no field \"thicknes\""},
    };
    for (const Expected& e : expected)
        EXPECT_TRUE(Mentions(problems, e.file, e.place, e.what)) << e.file << " " << e.what;
    // Nothing else: the good level and its template are fine.
    EXPECT_EQ(problems.size(), std::size(expected));
    for (const auto& p : problems) EXPECT_EQ(p.find("good_level"), std::string::npos) << p;
}

TEST(ContentCheckTest, AMissingFolderIsAProblemNotACrash) {
    auto problems = stumbrix::CheckContent(kSource + "/tests/flow/fixtures/no_such_folder");
    // Asserted, not expected, because the next line indexes the first problem.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("no content folder"), std::string::npos);
}
