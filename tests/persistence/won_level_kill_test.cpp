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

// Only a guard against a game that hangs: every kill waits on what the game prints, never on
// the clock, so a slow build (sanitizers) or a busy machine moves the kills with the game.
constexpr auto kHangGuard = std::chrono::minutes(10);

std::string GameBinary() {
    // The build CTest names (the sanitizer build's own, say), else the one this test was built in.
    const char* dir = std::getenv("STX_BUILD_DIR");
    return std::string(dir && *dir ? dir : STX_BINARY_DIR) + "/stumbrix";
}

struct KilledRun {
    std::vector<nlohmann::json> lines;  // level_finished lines printed before the kill
    size_t logLines = 0;                // log lines printed before the kill
    bool exitedOnItsOwn = false;
    int exitCode = -1;
    bool hung = false;
};

// When to kill a run: as soon as it has printed `reports` level_finished lines or `logLines`
// log lines, whichever comes first. Neither: it runs to its end.
struct KillPoint {
    std::optional<size_t> reports;
    std::optional<size_t> logLines;
    static KillPoint AtReport(size_t n) { return {n, std::nullopt}; }
    static KillPoint AtLogLine(size_t n) { return {std::nullopt, n}; }
};

// Runs `--autoplay hold --levels N --verbose`, reading its results and its log as they come,
// and sends `signal` at the kill point.
KilledRun RunAndKill(const std::filesystem::path& dataDir, int levels, KillPoint at,
                     int signal = SIGKILL) {
    KilledRun run;
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return run;
    const std::string binary = GameBinary(), data = dataDir.string(),
                      count = std::to_string(levels);
    pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        close(out[0]);
        close(err[0]);
        execl(binary.c_str(), binary.c_str(), "--headless", "--verbose", "--data-dir", data.c_str(),
              "--autoplay", "hold", "--levels", count.c_str(), "--max-seconds", "600",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    std::string outText, errText;
    auto takeLines = [&] {
        for (size_t end; (end = outText.find('\n')) != std::string::npos;) {
            std::string line = outText.substr(0, end);
            outText.erase(0, end + 1);
            if (line.find("\"level_finished\"") != std::string::npos)
                run.lines.push_back(nlohmann::json::parse(line));
        }
        for (size_t end; (end = errText.find('\n')) != std::string::npos;) {
            errText.erase(0, end + 1);
            ++run.logLines;
        }
    };
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* texts[2] = {&outText, &errText};
    // 1: read something, 0: nothing within `timeoutMs`, -1: the game closed both outputs.
    auto readSome = [&](int timeoutMs) {
        if (fds[0].fd < 0 && fds[1].fd < 0) return -1;
        if (poll(fds, 2, timeoutMs) <= 0) return 0;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char chunk[4096];
            ssize_t n = read(fds[i].fd, chunk, sizeof chunk);
            if (n <= 0)
                fds[i].fd = -1;  // poll skips negative descriptors
            else
                texts[i]->append(chunk, static_cast<size_t>(n));
        }
        takeLines();
        return 1;
    };
    auto reached = [&] {
        return (at.reports && run.lines.size() >= *at.reports) ||
               (at.logLines && run.logLines >= *at.logLines);
    };
    const auto guard = Clock::now() + kHangGuard;
    bool ended = false;
    while (!reached() && !ended && Clock::now() < guard) ended = readSome(1000) < 0;
    run.hung = !reached() && !ended;
    kill(child, signal);
    int status = 0;
    waitpid(child, &status, 0);
    run.exitedOnItsOwn = WIFEXITED(status);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // What it printed before it died was reported; the pipes still hold it.
    while (readSome(0) > 0) {
    }
    close(out[0]);
    close(err[0]);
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
    TempFolder folder;
    KilledRun run = RunAndKill(folder.Path(), 2, KillPoint::AtReport(1));
    ASSERT_FALSE(run.hung);
    ASSERT_EQ(run.lines.size(), 1u) << "the game stopped before its report";
    ExpectStoreAtReportedLevel(folder.Path(), run, "killed at the first report");
}

TEST(WonLevelKill, AKillAtAnyMomentLeavesTheLastReportedLevelOrTheNext) {
    // How much a run of two won levels logs, so the kills spread over all of it: the log marks
    // every frame, at whatever speed this build and this machine run the game.
    TempFolder whole;
    KilledRun complete = RunAndKill(whole.Path(), 2, {});
    ASSERT_FALSE(complete.hung);
    ASSERT_TRUE(complete.exitedOnItsOwn);
    ASSERT_EQ(complete.lines.size(), 2u);
    ExpectStoreAtReportedLevel(whole.Path(), complete, "after a whole run");
    ASSERT_GT(complete.logLines, 100u) << "too little log to place the kills by";

    constexpr size_t kKills = 20;
    int storedWins = 0;
    for (size_t i = 1; i <= kKills; ++i) {
        TempFolder folder;
        const size_t at = complete.logLines * i / (kKills + 1);
        KilledRun run = RunAndKill(folder.Path(), 2, KillPoint::AtLogLine(at));
        ASSERT_FALSE(run.hung);
        ExpectStoreAtReportedLevel(folder.Path(), run, "killed at log line " + std::to_string(at));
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
    KilledRun run = RunAndKill(folder.Path(), 3, KillPoint::AtReport(1), SIGTERM);
    ASSERT_FALSE(run.hung);
    ASSERT_TRUE(run.exitedOnItsOwn) << "SIGTERM killed the game instead of quitting it";
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_GE(run.lines.size(), 1u);
    ExpectStoreAtReportedLevel(folder.Path(), run, "after SIGTERM");
}
