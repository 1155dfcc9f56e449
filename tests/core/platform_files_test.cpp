// The log file's rotation, the search for the content folder and the data folder's state files, on
// real files.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <regex>
#include <string>

#include "platform/core/content_folder.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/core/state_file.h"
#include "platform/core/world.h"
#include "store/temp_folder.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Stream-buffer iterators copy the bytes unparsed, so spaces and newlines survive. A file that
// cannot be opened gives an empty string.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Detaches the log from its file even when a failed ASSERT leaves the test early. Tests declare it
// after their TempFolder, so it is destroyed first, while that object still exists.
struct LogFileGuard {
    ~LogFileGuard() { Log::SetFile(""); }
};

}  // namespace

TEST(LogFileTest, KeepsTheCurrentAndOnePreviousFileWithinTheCap) {
    TempFolder dir;
    LogFileGuard guard;
    const auto path = dir / "stumbrix.log";
    Log::SetFile(path.string(), 300);
    for (int i = 0; i < 200; ++i) Log::Info("LogFileTest", "line " + std::to_string(i));
    // Logging to the file ends here, before the sizes are read, so later messages cannot change
    // what is measured.
    Log::SetFile("");
    EXPECT_LE(fs::file_size(path), 300u);
    EXPECT_LE(fs::file_size(dir / "stumbrix.log.1"), 360u);  // the cap plus the line that filled it
    EXPECT_FALSE(fs::exists(dir / "stumbrix.log.2"));
    // Nothing recent is lost: the last line is in the current file, the ones before in the
    // previous.
    EXPECT_NE(ReadAll(path).find("line 199"), std::string::npos);
    // The first line must be gone: each rotation replaces the previous file instead of adding to
    // it.
    EXPECT_EQ(ReadAll(dir / "stumbrix.log.1").find("line 0\n"), std::string::npos);
}

TEST(LogFileTest, AnOversizedLogFromAnEarlierRunIsSetAsideAtOpening) {
    TempFolder dir;
    LogFileGuard guard;
    const auto path = dir / "stumbrix.log";
    // The temporary stream closes at the end of this statement, so all 5001 bytes (5000 plus the
    // newline) are on disk before the log opens the file with its cap of 1000.
    std::ofstream(path) << std::string(5000, 'x') << '\n';
    Log::SetFile(path.string(), 1000);
    Log::Info("LogFileTest", "fresh");
    Log::SetFile("");
    // Each line of the file starts with the real time it was written, in UTC.
    EXPECT_TRUE(std::regex_match(
        ReadAll(path),
        std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z info: \[LogFileTest\] fresh\n)")))
        << ReadAll(path);
    // The old log is moved whole, not cut to the new cap. The full match above likewise proves
    // that the current file holds the fresh line and nothing else.
    EXPECT_EQ(fs::file_size(dir / "stumbrix.log.1"), 5001u);
}

TEST(ContentFolderTest, TriesBesideTheExecutableThenTheInstalledDataFolders) {
    // The middle entry is relative and must be skipped: only the two absolute folders appear among
    // the expected candidates, in the order listed here and after both paths derived from the
    // executable's folder.
    setenv("XDG_DATA_DIRS", "/opt/share:relative:/usr/share", 1);
    auto candidates = ContentFolderCandidates("/opt/game/bin");
    unsetenv("XDG_DATA_DIRS");
    const std::vector<fs::path> expected = {
        "/opt/game/bin/content", "/opt/game/share/stumbrix/content", "/opt/share/stumbrix/content",
        "/usr/share/stumbrix/content"};
    EXPECT_EQ(candidates, expected);
    // With the variable unset, the search falls back to default data folders ending in /usr/share.
    // An empty executable folder must not disturb that.
    EXPECT_EQ(ContentFolderCandidates("").back(), fs::path("/usr/share/stumbrix/content"));
}

TEST(ContentFolderTest, AFolderCountsOnlyWhenItHoldsTheSettings) {
    TempFolder dir;
    EXPECT_FALSE(IsContentFolder(dir.Path()));
    EXPECT_FALSE(IsContentFolder(""));
    fs::create_directories(dir / "settings/settings.json");  // a folder by that name is not it
    EXPECT_FALSE(IsContentFolder(dir.Path()));
    // The folder has to go first, since a stream cannot create a file where a directory of the
    // same name stands.
    fs::remove(dir / "settings/settings.json");
    std::ofstream(dir / "settings/settings.json") << "{}";
    EXPECT_TRUE(IsContentFolder(dir.Path()));
}

TEST(ContentFolderTest, TheBuildTreeFindsItsContentBesideItsExecutables) {
    // Stops the test on failure, because fs::canonical below throws for a path that does not
    // exist.
    ASSERT_TRUE(IsContentFolder(ContentFolder())) << ContentFolder();
    // Canonical paths resolve links, so the build tree's content may be a link to the source
    // folder. The next check uses the unresolved parent to show it was found beside the
    // executable.
    EXPECT_EQ(fs::canonical(ContentFolder()), fs::canonical(fs::path(STX_SOURCE_DIR) / "content"));
    EXPECT_TRUE(fs::equivalent(fs::path(ContentFolder()).parent_path(), ExecutableFolder()));
}

TEST(SceneNumbersTest, OutOfRangeNumbersAreReportedWithThePlaceAndTakeTheirDefaults) {
    TempFolder content;
    fs::create_directories(content / "templates");
    // Each bad number is valid JSON but too large for its field: 1e20 and -99999999999 exceed a
    // 32-bit int, while 1e300 and 1e39 exceed a float's maximum of about 3.4e38.
    std::ofstream(content / "templates" / "Odd.json") << R"({"name": "Odd", "layer": 1e20,
        "position": [1, 1e300, 2], "scale": 1e39, "tag": "kept",
        "children": [{"name": "Child", "layer": -99999999999, "position": [3, 4, 5]}]})";
    World world;
    world.scenes().SetContentRoot(content.Path().string());
    LogCapture log;
    GameObject* odd = world.scenes().Instantiate("Odd");
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->Layer(), 0);
    // One bad component discards the whole vector: [1, 1e300, 2] becomes (0, 0, 0), not (1, 0, 2).
    // The valid tag beside it is still applied, and the child still loads with its own position.
    EXPECT_EQ(odd->transform().LocalPosition(), Vec3{});
    EXPECT_EQ(odd->transform().LocalScale(), Vec3::One());
    EXPECT_EQ(odd->Tag(), "kept");
    ASSERT_EQ(odd->transform().Children().size(), 1u);
    auto& child = odd->transform().Children()[0]->gameObject();
    EXPECT_EQ(child.Layer(), 0);
    EXPECT_EQ(child.transform().LocalPosition(), (Vec3{3, 4, 5}));
    const std::string file = (content / "templates" / "Odd.json").string();
    for (const char* place :
         {"Odd.json: position[1] is 1e+300", "Odd.json: scale is 1e+39",
          "templates/Odd.json: field \"layer\" is 1e+20", "field \"layer\" is -99999999999"})
        EXPECT_TRUE(log.Contains(place, LogLevel::Error)) << place;
}

// Whatever stands in a state file's place (a folder, a FIFO, a link to a file elsewhere, a file
// too large) is read as damaged, refused for appending, and never written through; a folder is
// not replaced either. Damaged entries move aside whole.
TEST(StateFileTest, WhatStandsInAStateFilesPlaceIsNeverFollowedOrWrittenThrough) {
    using Status = StateFileRead::Status;
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        Status read;
        const char* why;  // in the damage report
        // What the entry must allow as it stands: opening for append, and replacement by an atomic
        // write. They differ for a FIFO or link, which may be replaced but not appended to.
        bool appendable, replaceable;
    };
    TempFolder dir;
    const fs::path elsewhere = dir / "elsewhere";
    // The oversized file is damaged only for reading, because the 64-byte limit is an argument of
    // the read. Appending to it still works.
    const Case cases[] = {
        {"missing", [](const fs::path&) {}, Status::Missing, "", true, true},
        {"file", [](const fs::path& p) { std::ofstream(p) << "{}"; }, Status::Ok, "", true, true},
        {"folder", [](const fs::path& p) { fs::create_directory(p); }, Status::Damaged,
         "is a folder", false, false},
        {"fifo", [](const fs::path& p) { mkfifo(p.c_str(), 0600); }, Status::Damaged, "is a FIFO",
         false, true},
        {"link", [&](const fs::path& p) { fs::create_symlink(elsewhere, p); }, Status::Damaged,
         "is a symbolic link", false, true},
        {"large", [](const fs::path& p) { std::ofstream(p) << std::string(100, 'x'); },
         Status::Damaged, "is larger than 64 bytes", true, true},
    };
    // Each entry goes through read, append, move aside if damaged, then atomic write. The order
    // matters: appending to "missing" creates the file, so its later write replaces an existing
    // one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resets the link's target on each pass, so the final check can detect a write through the
        // link by any of the steps.
        std::ofstream(elsewhere) << "keep";
        const fs::path path = dir / c.name;
        c.make(path);
        StateFileRead read = ReadStateFile(path, 64);
        EXPECT_EQ(read.status, c.read);
        // Searching for an empty reason succeeds at position 0, so this says nothing about
        // undamaged cases. The next check covers them by requiring an empty error.
        EXPECT_NE(read.error.find(c.why), std::string::npos) << read.error;
        EXPECT_EQ(read.error.empty(), c.read != Status::Damaged) << read.error;
        AppendFile append;
        EXPECT_EQ(append.Open(path), c.appendable) << append.Error();
        if (!c.appendable) {
            EXPECT_NE(append.Error().find(path.string()), std::string::npos);
        }
        // After a refused Open, Append must report failure too.
        EXPECT_EQ(append.Append("line\n"), c.appendable);
        append.Close();

        if (c.read == Status::Damaged) {
            LogCapture log;
            auto aside = MoveDamagedFileAside(path, "StateFileTest", read.error);
            // The result is dereferenced below, so a failed move has to end the test here.
            ASSERT_TRUE(aside);
            // symlink_status looks at the entry itself. Plain exists would follow the link and
            // report on its target instead.
            EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
            EXPECT_TRUE(fs::exists(fs::symlink_status(*aside)));
            EXPECT_TRUE(log.Contains(path.string() + " is damaged (" + read.error +
                                         "); it was moved to " + aside->string(),
                                     LogLevel::Error));
            c.make(path);  // and put it back for the write
        }
        const std::string error = WriteFileAtomically(path, "{\"new\": true}\n");
        EXPECT_EQ(error.empty(), c.replaceable) << error;
        if (c.replaceable) {
            EXPECT_EQ(ReadStateFile(path).text, "{\"new\": true}\n");
            // The write must put a regular file in the link's place, leaving the target alone.
            EXPECT_FALSE(fs::is_symlink(path));
        } else {
            EXPECT_TRUE(fs::is_directory(path));
        }
        EXPECT_EQ(ReadAll(elsewhere), "keep") << "written through a link";
    }
    // No temporary file is left behind, whether the write succeeded or not.
    for (const auto& entry : fs::directory_iterator(dir.Path()))
        EXPECT_EQ(entry.path().string().find(".tmp-"), std::string::npos) << entry.path();
}
