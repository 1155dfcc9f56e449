#pragma once
// Hands a reminder to the desktop after a delay. The pending reminder is always written to
// reminders.json in the data folder; a scheduler behind it may also show it for real. Scheduler
// work runs off the frame on one worker thread and reports back through the log on a later frame.

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/world.h"

namespace platform {

struct LocalNotification {
    std::string channel;
    std::string title;
    std::string text;
    int delayMinutes = 0;
};

// A message for the log, produced where logging is not allowed (the worker thread).
struct SchedulerReport {
    LogLevel level = LogLevel::Info;
    std::string message;
};

// What actually delivers a reminder. Calls may block for a bounded time: they never run on the
// frame. Schedule replaces whatever this scheduler had pending.
class INotificationScheduler {
public:
    virtual ~INotificationScheduler() = default;
    virtual std::vector<SchedulerReport> Schedule(const LocalNotification& notification) = 0;
    virtual std::vector<SchedulerReport> CancelPending() = 0;
};

class LocalNotifications final : public System {
public:
    static constexpr const char* kFileName = "reminders.json";

    LocalNotifications();
    ~LocalNotifications() override;
    static LocalNotifications& Of(World& world);

    void Update(World& world) override;
    // The reminder must be handed over before the process ends.
    void OnQuit(World& world) override;

    // Null: reminders only go to the file (headless runs and tests).
    void SetScheduler(std::unique_ptr<INotificationScheduler> scheduler);
    // Empty: the platform's data folder.
    void SetStorageFolder(std::filesystem::path folder);
    std::filesystem::path FilePath() const;

    void Schedule(const LocalNotification& notification);
    void CancelPending();
    // Waits until the scheduler has done everything asked of it, then logs its reports.
    void Flush();

private:
    void Enqueue(std::function<std::vector<SchedulerReport>()> job);
    void Run();
    void LogReports();

    std::filesystem::path folder_;
    std::shared_ptr<INotificationScheduler> scheduler_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<std::vector<SchedulerReport>()>> jobs_;
    std::vector<SchedulerReport> reports_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread worker_;
};

// The desktop's per-user service manager: a transient timer that runs notify-send. Replaces an
// earlier timer of the game; without a user bus or the commands it reports why and does nothing.
class DesktopNotificationScheduler final : public INotificationScheduler {
public:
    static constexpr const char* kUnit = "stumbrix-reminder";

    std::vector<SchedulerReport> Schedule(const LocalNotification& notification) override;
    std::vector<SchedulerReport> CancelPending() override;

    // The command lines it runs, as argument vectors (never through a shell).
    static std::vector<std::string> ScheduleCommand(const LocalNotification& notification);
    static std::vector<std::string> CancelCommand();

private:
    bool HasUserBus(std::vector<SchedulerReport>& reports) const;
};

// Whether anything outside the game can show a reminder later. A browser page has nothing that
// would wake it, so there the game keeps no more than reminders.json.
bool SystemRemindersAvailable();

// Runs a program with its arguments (no shell), waits at most timeoutSeconds, then kills it.
// Returns the exit code; -1 when it could not start (error names why) or was killed.
int RunProgram(const std::vector<std::string>& argv, double timeoutSeconds, std::string& error);

}  // namespace platform
