// The real game booted on content it cannot run with: each case must end with a report that
// names the file and the place, soon, instead of a screen that waits for ever.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "game/autoplay/autoplayer.h"
#include "game/flow/game_boot.h"
#include "platform/core/fatal_error.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/input/input.h"

namespace {

namespace fs = std::filesystem;

const fs::path kContent = fs::path(STX_SOURCE_DIR) / "content";

// The game's own content, copied file by file (a link would lead out of the folder, which the
// game refuses for scenes), with some files replaced.
class ContentCopy {
public:
    explicit ContentCopy(const std::map<std::string, std::string>& replaced) {
        // Unique: other checkouts on the machine run this same test at the same time.
        std::string pattern = (fs::temp_directory_path() / "stx-content-XXXXXX").string();
        root_ = mkdtemp(pattern.data());
        for (const auto& entry : fs::recursive_directory_iterator(kContent)) {
            const fs::path relative = fs::relative(entry.path(), kContent);
            if (entry.is_directory()) {
                fs::create_directories(root_ / relative);
            } else if (!replaced.contains(relative.generic_string())) {
                fs::copy_file(entry.path(), root_ / relative);
            }
        }
        for (const auto& [file, text] : replaced) {
            fs::create_directories((root_ / file).parent_path());
            std::ofstream(root_ / file) << text;
        }
    }
    ~ContentCopy() { fs::remove_all(root_); }
    void Replace(const std::string& file, const std::string& text) {
        fs::remove(root_ / file);
        std::ofstream(root_ / file) << text;
    }
    const fs::path& Root() const { return root_; }

private:
    fs::path root_;
};

nlohmann::json AuthoredSettings() {
    std::ifstream in(kContent / "settings/settings.json");
    return nlohmann::json::parse(in);
}

std::map<std::string, std::string> EveryLevelBroken() {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(kContent / "scenes/levels"))
        files["scenes/levels/" + entry.path().filename().string()] =
            R"({"name": "Broken", "objects": 7})";
    return files;
}

struct Case {
    std::string name;
    std::map<std::string, std::string> files;
    std::string reported;  // a part of the report: the file, and the place where it helps
};

std::vector<Case> Cases() {
    nlohmann::json settings = AuthoredSettings();
    nlohmann::json missingTemplate = settings;
    missingTemplate["playerControllerTemplate"] = "no_such_player";
    nlohmann::json wrongTypes = settings;
    wrongTypes["playerControllerTemplate"] = 5;
    return {
        {"bootstrap scene",
         {{"scenes/bootstrap.json", R"({"name": "Boot", "objects": [ {)"}},
         "scenes/bootstrap.json: malformed JSON at byte 32"},
        {"game scene",
         {{"scenes/main.json", R"({"name": "Main Scene", "objects": 7})"}},
         "scenes/main.json: \"objects\" must be a list"},
        {"empty settings", {{"settings/settings.json", ""}}, "settings/settings.json"},
        // Past what a double holds: the parser stops without a byte to name.
        {"number no double holds",
         {{"settings/settings.json", R"({"levelsPerWorld": 1e999})"}},
         "settings/settings.json: unreadable JSON"},
        {"settings of the wrong type",
         {{"settings/settings.json", "[1, 2]"}},
         "settings/settings.json holds array"},
        {"empty level list",
         {{"settings/level_management.json", R"({"orderedLevels": []})"}},
         "ordered levels list of"},
        {"every level broken", EveryLevelBroken(), "\"objects\" must be a list"},
        {"missing character template",
         {{"settings/settings.json", missingTemplate.dump()}},
         "templates/no_such_player.json"},
        {"character field of the wrong type",
         {{"settings/settings.json", wrongTypes.dump()}},
         "\"playerControllerTemplate\""},
        {"template that includes itself",
         {{"templates/player.json", R"({"name": "Player", "children": [{"template": "player"}]})"}},
         "templates/player.json/children[0]: template \"player\" includes itself"},
        // Nothing in it fails outright; the game simply never gets going.
        {"game scene without the game",
         {{"scenes/main.json", R"({"name": "Main Scene"})"}},
         "did not start within 15 seconds"},
    };
}

TEST(BrokenContent, EachCaseEndsWithAReportNamingTheFileInsteadOfWaitingForEver) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        ContentCopy content(c.files);
        const fs::path data = content.Root().string() + "-data";
        fs::remove_all(data);
        std::optional<std::string> report;
        {
            platform::Log::SetStderrEnabled(false);
            platform::World world;
            stumbrix::GameOptions options;
            options.dataFolder = data.string();
            options.contentRoot = content.Root().string();
            options.fastLoading = true;
            auto session = stumbrix::BootGame(world, options);
            // Well past the watchdog: a case that is not caught would run to the end.
            for (int frame = 0; frame < 20 * 60 && !platform::FatalError::Of(world); ++frame) {
                world.Tick(1.0f / 60);
                world.GetSystem<platform::Input>().EndFrame();
            }
            report = platform::FatalError::Of(world);
            session.reset();
            platform::Log::SetStderrEnabled(true);
        }
        fs::remove_all(data);
        ASSERT_TRUE(report.has_value()) << "no report: the player would wait for ever";
        EXPECT_NE(report->find(c.reported), std::string::npos) << *report;
    }
}

// Levels that break while the game runs: after a win, Next finds none it can play.
TEST(BrokenContent, NoLevelLeftToPlayMidRunEndsWithAReport) {
    ContentCopy content({});
    const fs::path data = content.Root().string() + "-data";
    platform::World world;
    stumbrix::GameOptions options;
    options.dataFolder = data.string();
    options.contentRoot = content.Root().string();
    options.fastLoading = true;
    auto session = stumbrix::BootGame(world, options);
    stumbrix::Autoplayer player(world, *session, *stumbrix::AutoplayStrategy::Parse("hold"));
    bool won = false;
    session->SetLevelFinishedCallback([&](const stumbrix::LevelFinishedInfo& info) {
        won = info.success;
        if (won)
            for (const auto& entry : fs::directory_iterator(kContent / "scenes/levels"))
                content.Replace("scenes/levels/" + entry.path().filename().string(),
                                R"({"name": "Broken", "objects": 7})");
    });
    platform::Log::SetStderrEnabled(false);
    // The autoplayer presses Next on the win screen.
    for (int frame = 0; frame < 120 * 60 && !platform::FatalError::Of(world); ++frame) {
        player.Step();
        world.Tick(1.0f / 60);
        world.GetSystem<platform::Input>().EndFrame();
    }
    platform::Log::SetStderrEnabled(true);
    ASSERT_TRUE(won);
    const auto& report = platform::FatalError::Of(world);
    ASSERT_TRUE(report.has_value()) << "the player would wait behind the fade for ever";
    EXPECT_NE(report->find("No level can be played"), std::string::npos) << *report;
    EXPECT_NE(report->find("\"objects\" must be a list"), std::string::npos) << *report;
    session.reset();
    fs::remove_all(data);
}

}  // namespace
