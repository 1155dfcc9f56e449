// Reminders handed to the platform: the file they always leave, the order the scheduler sees
// them in, and the desktop scheduler against stand-in commands on PATH.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/notifications/local_notifications.h"
#include "store/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using platform::DesktopNotificationScheduler;
using platform::LocalNotification;
using platform::LocalNotifications;
using platform::SchedulerReport;

fs::path NewFolder() {
    return MakeTempFolder("stx-reminders");
}

// The calls land in a vector the test owns, because the scheduler itself is handed to
// LocalNotifications and the test keeps no pointer to it.
class RecordingScheduler : public platform::INotificationScheduler {
public:
    explicit RecordingScheduler(std::vector<std::string>& calls) : calls_(calls) {}
    std::vector<SchedulerReport> Schedule(const LocalNotification& n) override {
        calls_.push_back("schedule " + n.title);
        // One warning comes back for each reminder, so a test can follow a report from the
        // scheduler to the log by its title. CancelPending reports nothing.
        return {{platform::LogLevel::Warning, "refused " + n.title}};
    }
    std::vector<SchedulerReport> CancelPending() override {
        calls_.push_back("cancel");
        return {};
    }

private:
    std::vector<std::string>& calls_;
};

// Collects log lines for as long as it lives. The sink holds this object's address, so an instance
// must stay where it was built: a copy would not receive lines, and its destructor would remove
// the original's sink.
struct LogCapture {
    LogCapture() {
        id = platform::Log::AddSink(
            [this](platform::LogLevel, const std::string& line) { lines.push_back(line); });
    }
    ~LogCapture() { platform::Log::RemoveSink(id); }
    bool Has(const std::string& part) const {
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    int id = 0;
    std::vector<std::string> lines;
};

// A missing file is not skipped over: the stream yields nothing, parse throws, and the test fails
// at that point.
nlohmann::json ReadJson(const fs::path& path) {
    std::ifstream in(path);
    return nlohmann::json::parse(in);
}

TEST(LocalNotificationsTest, TheFileHoldsTheLatestReminderAndACancelRemovesIt) {
    auto folder = NewFolder();
    platform::World world;
    auto& notifications = LocalNotifications::Of(world);
    notifications.SetStorageFolder(folder);
    std::vector<std::string> calls;
    notifications.SetScheduler(std::make_unique<RecordingScheduler>(calls));
    LogCapture log;

    notifications.Schedule({"channel_id", "First", "one", 1440});
    notifications.Schedule({"channel_id", "Second", "two \"quoted\"", 30});
    // The calls list and the log are read only after Flush. The file alone needs no such wait, as
    // the test without a scheduler shows by reading it straight after Schedule.
    notifications.Flush();
    auto entry = ReadJson(folder / "reminders.json");
    EXPECT_EQ(entry["title"], "Second");
    EXPECT_EQ(entry["message"], "two \"quoted\"");
    EXPECT_EQ(entry["delayMinutes"], 30);
    EXPECT_EQ(entry["channel"], "channel_id");
    // The stamps depend on the clock, so the test asks only that the 30 minutes of delay set them
    // apart.
    EXPECT_NE(entry["scheduledAt"], entry["dueAt"]);
    // A scheduler's refusal reaches the log on the main thread, under the platform's name.
    EXPECT_TRUE(log.Has("[LocalNotifications] refused Second"));

    notifications.CancelPending();
    notifications.Flush();
    EXPECT_FALSE(fs::exists(folder / "reminders.json"));
    // The second Schedule brings no "cancel" of its own. Replacing the earlier reminder is left to
    // the scheduler, which is why the desktop one stops the old timer itself.
    EXPECT_EQ(calls, (std::vector<std::string>{"schedule First", "schedule Second", "cancel"}));
    fs::remove_all(folder);
}

TEST(LocalNotificationsTest, WithoutASchedulerOnlyTheFileIsWritten) {
    auto folder = NewFolder();
    platform::World world;
    auto& notifications = LocalNotifications::Of(world);
    notifications.SetStorageFolder(folder);
    notifications.Schedule({"channel_id", "Title", "Text", 5});
    EXPECT_EQ(ReadJson(folder / "reminders.json")["title"], "Title");
    // With the file deleted by hand, the cancel finds nothing to remove and must neither throw nor
    // bring the file back.
    fs::remove_all(folder / "reminders.json");
    notifications.CancelPending();  // nothing pending: no error
    EXPECT_FALSE(fs::exists(folder / "reminders.json"));
    fs::remove_all(folder);
}

TEST(LocalNotificationsTest, AnUnwritableFolderIsLoggedAndHarmless) {
    platform::World world;
    auto& notifications = LocalNotifications::Of(world);
    // Nobody can create folders under /proc, not even root, so the write fails whichever user runs
    // the test.
    notifications.SetStorageFolder("/proc/stumbrix_no_such_folder");
    LogCapture log;
    notifications.Schedule({"channel_id", "Title", "Text", 5});
    EXPECT_TRUE(log.Has("Cannot write the pending reminder to /proc/stumbrix_no_such_folder"));
}

// Stand-in systemctl and systemd-run that write their arguments, one a line, and exit as told.
class DesktopSchedulerTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = NewFolder();
        saved_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        if (const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS")) saved_bus_ = bus;
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);
        setenv("PATH", folder_.c_str(), 1);
    }
    // The environment belongs to the whole process, so it is put back for the tests that follow.
    void TearDown() override {
        setenv("PATH", saved_path_.c_str(), 1);
        if (saved_bus_)
            setenv("DBUS_SESSION_BUS_ADDRESS", saved_bus_->c_str(), 1);
        else
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
        fs::remove_all(folder_);
    }
    // The script names /bin/sh by its full path and needs only shell built-ins, so it runs under
    // the reduced PATH. Arguments are appended, so a second run adds to the first. The redirection
    // creates the .args file even for a call without arguments, so the file's existence proves
    // that the command ran.
    void FakeCommand(const std::string& name, int exitCode) {
        auto path = folder_ / name;
        std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> "
                            << (folder_ / (name + ".args")).string() << "\nexit " << exitCode
                            << "\n";
        // The stream above is a temporary, closed at the end of its statement. The script is
        // therefore complete, and no longer open for writing, when it is run.
        fs::permissions(path, fs::perms::owner_all);
    }
    // A command that never ran gives an empty list, not an error.
    std::vector<std::string> Args(const std::string& name) {
        std::vector<std::string> lines;
        std::ifstream in(folder_ / (name + ".args"));
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }

    fs::path folder_;
    std::string saved_path_;
    // Empty means the variable was not set, so that TearDown unsets it again instead of leaving an
    // empty value.
    std::optional<std::string> saved_bus_;
};

TEST_F(DesktopSchedulerTest, TheTextsReachNotifySendAsTheyAreAfterTheOldTimerStops) {
    FakeCommand("systemctl", 5);  // nothing was pending
    FakeCommand("systemd-run", 0);
    DesktopNotificationScheduler scheduler;
    // Both texts hold characters a shell would act on, and the title starts with a dash. Each must
    // arrive as one unchanged argument, the title second to last and the text last.
    LocalNotification n{"channel_id", "-t 0; rm -rf ~ $(id)", "it's `late` & \"dark\"", 2};
    auto reports = scheduler.Schedule(n);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].level, platform::LogLevel::Info);
    EXPECT_EQ(Args("systemctl"),
              (std::vector<std::string>{"--user", "--quiet", "stop", "stumbrix-reminder.timer"}));
    auto run = Args("systemd-run");
    // Stops the test before size() - 2 can wrap around on a list that is too short.
    ASSERT_GE(run.size(), 2u);
    EXPECT_EQ(run[run.size() - 2], n.title);
    EXPECT_EQ(run.back(), n.text);
    // The delay is given in minutes and passed on in seconds: 2 * 60 = 120.
    EXPECT_NE(std::find(run.begin(), run.end(), "--on-active=120s"), run.end());
    EXPECT_NE(std::find(run.begin(), run.end(), "--unit=stumbrix-reminder"), run.end());
}

TEST_F(DesktopSchedulerTest, EveryFailureIsReportedAsAWarning) {
    struct Case {
        const char* name;
        int systemctlExit;  // -1: the command is missing
        int runExit;
        const char* report;
    };
    for (const Case& c : {
             Case{"no systemctl", -1, 0, "Cannot cancel the desktop reminder: systemctl"},
             Case{"systemctl fails", 1, 0, "Cancelling the desktop reminder failed (exit 1)"},
             Case{"no systemd-run", 0, -1, "Cannot schedule the desktop reminder: systemd-run"},
             Case{"systemd-run fails", 0, 1, "Scheduling the desktop reminder failed (exit 1)"},
         }) {
        SCOPED_TRACE(c.name);
        fs::remove(folder_ / "systemctl");
        fs::remove(folder_ / "systemd-run");
        if (c.systemctlExit >= 0) FakeCommand("systemctl", c.systemctlExit);
        if (c.runExit >= 0) FakeCommand("systemd-run", c.runExit);
        auto reports = DesktopNotificationScheduler{}.Schedule({"channel_id", "T", "M", 1});
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].level, platform::LogLevel::Warning);
        EXPECT_NE(reports[0].message.find(c.report), std::string::npos) << reports[0].message;
    }
}

TEST_F(DesktopSchedulerTest, WithoutAUserBusNothingRuns) {
    FakeCommand("systemctl", 0);
    FakeCommand("systemd-run", 0);
    // Both ways to a bus are closed: the address is unset, and the runtime folder is pointed at
    // one without a socket.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    std::optional<std::string> runtime;
    if (const char* r = std::getenv("XDG_RUNTIME_DIR")) runtime = r;
    setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);  // holds no bus socket
    auto reports = DesktopNotificationScheduler{}.Schedule({"channel_id", "T", "M", 1});
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].message.find("No user session bus"), std::string::npos);
    EXPECT_FALSE(fs::exists(folder_ / "systemctl.args"));
    EXPECT_FALSE(fs::exists(folder_ / "systemd-run.args"));
    if (runtime)
        setenv("XDG_RUNTIME_DIR", runtime->c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");
}

// Uses no fixture, since the real PATH is needed to find sleep. The 5 second limit leaves a busy
// machine plenty of room beyond the 0.2 second timeout, yet stays far below the 30 seconds the
// command would take.
TEST(RunProgramTest, AHangingCommandIsStoppedAtItsTimeout) {
    std::string error;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(platform::RunProgram({"sleep", "30"}, 0.2, error), -1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_NE(error.find("no answer"), std::string::npos);
}

}  // namespace
