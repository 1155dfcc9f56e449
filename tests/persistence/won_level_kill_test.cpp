// Kills the real game (SIGKILL, no chance to save) at many moments of a run that wins levels, and
// reads its store each time: it must hold the last level the game reported as won, or the one
// after it, with an index that belongs to that progression; never a level behind the report and
// never a new index beside an old progression.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/store/preference_store.h"
#include "store/temp_folder.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string GameBinary() {
    const char* dir = std::getenv("STX_BUILD_DIR");
    return std::string(dir ? dir : "build") + "/stumbrix";
}

struct KilledRun {
    std::vector<nlohmann::json> lines;  // level_finished lines printed before the kill
    bool exitedOnItsOwn = false;
    int exitCode = -1;
};

// Runs `--autoplay hold --levels N` and kills it `after` the start, or as soon as it has printed
// `killAtLine` lines.
KilledRun RunAndKill(const std::filesystem::path& dataDir, int levels,
                     std::chrono::microseconds after, std::optional<size_t> killAtLine = {},
                     int signal = SIGKILL) {
    KilledRun run;
    int out[2];
    if (pipe(out) != 0) return run;
    const std::string binary = GameBinary(), data = dataDir.string(),
                      count = std::to_string(levels);
    pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, STDERR_FILENO);
        close(out[0]);
        execl(binary.c_str(), binary.c_str(), "--headless", "--data-dir", data.c_str(),
              "--autoplay", "hold", "--levels", count.c_str(), "--max-seconds", "600",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string buffer;
    auto takeLines = [&] {
        for (size_t end; (end = buffer.find('\n')) != std::string::npos;) {
            std::string line = buffer.substr(0, end);
            buffer.erase(0, end + 1);
            if (line.find("\"level_finished\"") != std::string::npos)
                run.lines.push_back(nlohmann::json::parse(line));
        }
    };
    // 1: read something, 0: nothing yet, -1: the game closed its output.
    auto readSome = [&](int timeoutMs) {
        pollfd p{out[0], POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0) return 0;
        char chunk[4096];
        ssize_t n = read(out[0], chunk, sizeof chunk);
        if (n <= 0) return -1;
        buffer.append(chunk, static_cast<size_t>(n));
        takeLines();
        return 1;
    };
    const auto deadline = Clock::now() + after;
    while (Clock::now() < deadline && !(killAtLine && run.lines.size() >= *killAtLine)) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (readSome(static_cast<int>(left.count())) < 0) break;
    }
    kill(child, signal);
    int status = 0;
    waitpid(child, &status, 0);
    run.exitedOnItsOwn = WIFEXITED(status);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // What it printed before it died was reported; the pipe still holds it.
    while (readSome(0) > 0) {
    }
    close(out[0]);
    return run;
}

// The store must be at the last reported level or the next one, as one whole.
void ExpectStoreAtReportedLevel(const std::filesystem::path& dataDir, const KilledRun& run,
                                const std::string& when) {
    int reported = 1;  // the progression stored once the last reported level was won
    for (const auto& line : run.lines) {
        ASSERT_TRUE(line.at("success").get<bool>()) << when << ": holding loses no level";
        reported = line.at("progression").get<int>() + 1;
    }
    platform::PreferenceStore store(dataDir / "prefs.sqlite3");
    ASSERT_FALSE(store.MovedAsideTo()) << when << ": the store was damaged";
    const int progression = store.GetInt("Level Progression", 1);
    const int index = store.GetInt("Level Index", 0);
    EXPECT_TRUE(progression == reported || progression == reported + 1)
        << when << ": reported up to progression " << reported << ", stored " << progression;
    // The first playthrough plays the levels in order: the index belongs to its progression.
    EXPECT_EQ(index, progression - 1) << when << ": index and progression from different wins";
    if (progression > 1) {
        EXPECT_EQ(store.GetInt("CurrentLevelTries", -1), 0)
            << when << ": the won level's cleared tries were not stored with it";
    }
}

}  // namespace

TEST(WonLevelKill, AKillRightAfterAReportKeepsThatLevel) {
    for (size_t line : {1u}) {
        TempFolder folder;
        KilledRun run = RunAndKill(folder.Path(), 2, std::chrono::seconds(60), line);
        ASSERT_EQ(run.lines.size(), line) << "the game stopped before its report";
        ExpectStoreAtReportedLevel(folder.Path(), run, "killed at report " + std::to_string(line));
    }
}

TEST(WonLevelKill, AKillAtAnyMomentLeavesTheLastReportedLevelOrTheNext) {
    // How long two won levels take on this machine, so the kills spread over all of them.
    TempFolder timing;
    auto start = Clock::now();
    KilledRun whole = RunAndKill(timing.Path(), 2, std::chrono::seconds(120));
    auto span = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
    ASSERT_TRUE(whole.exitedOnItsOwn);
    ASSERT_EQ(whole.lines.size(), 2u);
    ExpectStoreAtReportedLevel(timing.Path(), whole, "after a whole run");

    constexpr int kKills = 20;
    int storedWins = 0;
    for (int i = 0; i < kKills; ++i) {
        TempFolder folder;
        // Over twice the measured run: a busy machine runs the killed games slower, and a kill
        // after the end still checks the store.
        auto after = span * 2 * (i + 1) / (kKills + 1);
        KilledRun run = RunAndKill(folder.Path(), 2, after);
        ExpectStoreAtReportedLevel(folder.Path(), run,
                                   "killed after " + std::to_string(after.count()) + " us");
        platform::PreferenceStore store(folder / "prefs.sqlite3");
        storedWins += store.GetInt("Level Progression", 1) > 1;
    }
    // The kills must land inside the wins, not all before the first.
    EXPECT_GE(storedWins, 3);
}

// SIGTERM (a session ending, a service manager) quits as closing the window does: the game ends
// by itself, with the level it reported, or the one it was finishing, stored.
TEST(WonLevelKill, SigtermQuitsCleanlyAndKeepsTheWin) {
    TempFolder folder;
    KilledRun run = RunAndKill(folder.Path(), 3, std::chrono::seconds(60), 1, SIGTERM);
    ASSERT_TRUE(run.exitedOnItsOwn) << "SIGTERM killed the game instead of quitting it";
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_GE(run.lines.size(), 1u);
    ExpectStoreAtReportedLevel(folder.Path(), run, "after SIGTERM");
}
