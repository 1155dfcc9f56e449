// Reads a store the game wrote with the sqlite3 command-line client: the keys and stored forms
// that an installed game depends on.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "library/levelmanagement/default_level_management_controller.h"
#include "library/persistence/data_model.h"
#include "library/persistence/persistence_types.h"
#include "library/persistence/skin_data_models.h"
#include "platform/core/world.h"
#include "platform/di/container.h"
#include "platform/store/preference_store.h"
#include "store/temp_folder.h"

namespace {

// Returns what the command prints to its standard output, or an empty string if it could not be
// started. The exit status is not passed on, so callers have to judge by the text.
std::string RunCommand(const std::string& command) {
    std::string out;
    // The deleter closes the pipe on every way out and waits for the command to end. It is not
    // called for a null pointer.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return out;
    std::array<char, 512> buffer;
    while (fgets(buffer.data(), buffer.size(), pipe.get())) out += buffer.data();
    return out;
}

}  // namespace

TEST(StoredForm, TheSqliteClientSeesEveryKeyWithItsStoredForm) {
    if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "the sqlite3 client is not installed";
    TempFolder folder;
    auto file = folder / "prefs.sqlite3";
    {
        // Declared first so that it is destroyed last, after the models that save into it. The end
        // of this block closes the store before the client opens the file.
        platform::PreferenceStore store(file);
        platform::World world;
        platform::di::Container c(world);
        c.Signals().Declare<corvane::SaveDataSignal>();
        c.Signals().Declare<corvane::ClearDataSignal>();
        c.Bind<platform::PreferenceStore>().FromInstance(store);
        c.Bind<corvane::DataModel>().AsSingle().NonLazy();
        c.Bind<corvane::SkinDefaultDataModel>().AsSingle().NonLazy();
        c.Bind<corvane::SkinUltimateDataModel>().AsSingle().NonLazy();
        corvane::LevelManagementSettings settings;
        // With this set, running past the last level draws a new order, and that is what writes
        // the seed checked below.
        settings.repeatRandomized = true;
        for (const char* path :
             {"scenes/levels/a.json", "scenes/levels/b.json", "scenes/levels/c.json"})
            settings.orderedLevels.emplace_back(path);
        c.Bind<corvane::LevelManagementSettings>().FromInstance(settings);
        c.Bind<corvane::DefaultLevelManagementController>().AsSingle().NonLazy();
        c.Start();
        c.Resolve<corvane::DataModel>().SetVersion("1.4");
        // The save writes every variable, including those still at their fallback, so the expected
        // rows list many values that nothing here has set.
        c.Signals().Fire<corvane::SaveDataSignal>();
        auto& levels = c.Resolve<corvane::DefaultLevelManagementController>();
        for (int i = 0; i < 3; ++i) levels.IncreaseLevel();  // the third wraps the list
        // 12.5 has an exact binary form, so the client prints it without rounding digits.
        store.SetFloat("_AFT", 12.5f);
        store.Save();
    }
    // typeof gives SQLite's own storage class, next to the kind the store records, so a number
    // saved as text would show up.
    std::string out = RunCommand("sqlite3 -separator '|' '" + file.string() +
                                 "' 'select key, kind, typeof(value), value from preferences'");
    std::map<std::string, std::string> rows;
    std::istringstream lines(out);
    // Splits at the first separator only: "Currency|int|integer|15" becomes the key "Currency"
    // with the value "int|integer|15".
    for (std::string line; std::getline(lines, line);)
        rows[line.substr(0, line.find('|'))] = line.substr(line.find('|') + 1);

    // Stays -1 if the row is missing, which then fails the range check.
    int seed = -1;
    if (auto it = rows.find("Level Order Seed"); it != rows.end()) {
        ASSERT_EQ(it->second.rfind("int|integer|", 0), 0u) << it->second;
        // The prefix "int|integer|" is 12 characters long, so "int|integer|42" gives 42. The row
        // is then erased because its value is random and cannot be listed.
        seed = std::stoi(it->second.substr(12));
        rows.erase(it);
    }
    EXPECT_TRUE(seed >= 0 && seed <= 99) << "the wrap writes a seed from 0 to 99";
    std::map<std::string, std::string> expected = {
        {"IsHapticEnabled", "int|integer|0"},
        {"IsFirstLaunch", "int|integer|1"},
        {"Currency", "int|integer|15"},
        {"CurrentLevelTries", "int|integer|0"},
        {"IsCurrentSkinUltimate", "int|integer|0"},
        {"WorldIndex", "int|integer|0"},
        {"LevelsCompletedSinceNewWorld", "int|integer|0"},
        {"HasNewSkins", "int|integer|0"},
        {"Version", "string|text|1.4"},
        {"LevelsStartedSinceAttentionIcon", "int|integer|0"},
        {"IsSoundEnabled", "int|integer|1"},
        {"LastNewSkin", "string|text|"},
        {"LastNewSkinType", "int|integer|-1"},
        {"IsNotificationAuthorizationGranted", "int|integer|0"},
        {"ClassicSkinsPresented", "int|integer|0"},
        {"CurrentSkinName", "string|text|Male_Police Skin"},
        {"UnlockableSkinIndex", "int|integer|1"},
        {"UnlockedSkinsAmount", "int|integer|1"},
        {"UnlockSkinProgression", "int|integer|0"},
        {"UltimateCurrentSkinName", "string|text|Male_Astronaut Skin"},
        {"UltimateUnlockableSkinIndex", "int|integer|0"},
        {"UltimateUnlockedSkinsAmount", "int|integer|0"},
        {"UltimateUnlockSkinProgression", "int|integer|0"},
        {"Level Progression", "int|integer|4"},
        {"_AFT", "float|real|12.5"},
    };
    // The level index after the wrap depends on the drawn order; it is a position of the list.
    ASSERT_TRUE(rows.count("Level Index"));
    // The list has three levels, so its positions are 0 to 2.
    EXPECT_TRUE(rows["Level Index"] == "int|integer|0" || rows["Level Index"] == "int|integer|1" ||
                rows["Level Index"] == "int|integer|2")
        << rows["Level Index"];
    rows.erase("Level Index");
    // The maps are compared whole, so an unexpected extra key fails just as a missing or changed
    // one does.
    EXPECT_EQ(rows, expected);
}
