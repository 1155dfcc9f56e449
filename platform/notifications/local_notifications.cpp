/*
 * Keeps one pending reminder in a JSON file and passes it to an optional scheduler that can have
 * the system show it. Schedule and CancelPending change the file on the calling thread, then queue
 * a job for the worker, since the desktop scheduler waits on external programs. The worker never
 * logs: job results collect in reports_ under mutex_, and Update, Flush or the destructor writes
 * them out. Jobs run one at a time in the order queued, so a cancel followed by a schedule keeps
 * its meaning.
 */
#include "platform/notifications/local_notifications.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#if !defined(__EMSCRIPTEN__)
#include <spawn.h>
#endif

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/state_file.h"
#include "platform/core/target.h"
#include "platform/store/data_folder.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawnp so that child
// programs get the game's environment, session bus variables included.
extern char** environ;

namespace platform {

namespace {

constexpr const char* kSender = "LocalNotifications";
// Long enough for a busy session bus, short enough that quitting never hangs.
constexpr double kCommandTimeoutSeconds = 5.0;

std::string UtcIso(std::chrono::system_clock::time_point when) {
    std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buffer;
}

}  // namespace

// Started in the body, when all members are constructed, because Run uses the mutex and queue at
// once.
LocalNotifications::LocalNotifications() {
    if (kThreadsAvailable) worker_ = std::thread([this] { Run(); });
}

// stopping_ is set under the lock so the worker cannot miss it between testing its condition and
// going to sleep. Run finishes the queued jobs before it returns, so the last LogReports sees
// their results too.
LocalNotifications::~LocalNotifications() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();  // every job is bounded by the command timeout
    LogReports();
}

LocalNotifications& LocalNotifications::Of(World& world) {
    return world.GetSystem<LocalNotifications>();
}

void LocalNotifications::Update(World&) {
    LogReports();
}

void LocalNotifications::OnQuit(World&) {
    Flush();
}

// A null scheduler turns the system part off; the file is still written and removed.
void LocalNotifications::SetScheduler(std::unique_ptr<INotificationScheduler> scheduler) {
    Flush();  // jobs already queued belong to the old scheduler
    scheduler_ = std::move(scheduler);
}

void LocalNotifications::SetStorageFolder(std::filesystem::path folder) {
    folder_ = std::move(folder);
}

std::filesystem::path LocalNotifications::FilePath() const {
    return (folder_.empty() ? DataFolder() : folder_) / kFileName;
}

// Both times come from one reading of the clock, so with a delay of 90 dueAt is exactly 1 h 30 min
// after scheduledAt. A new reminder replaces the one in the file.
void LocalNotifications::Schedule(const LocalNotification& notification) {
    auto now = std::chrono::system_clock::now();
    nlohmann::json entry = {
        {"channel", notification.channel},
        {"title", notification.title},
        {"message", notification.text},
        {"delayMinutes", notification.delayMinutes},
        {"scheduledAt", UtcIso(now)},
        {"dueAt", UtcIso(now + std::chrono::minutes(notification.delayMinutes))},
    };
    // Written beside and renamed, so a crash leaves the old reminder or the new one.
    auto path = FilePath();
    // A failed write is only logged; the scheduler below is asked all the same.
    if (std::string error = WriteFileAtomically(path, entry.dump(2) + '\n'); !error.empty()) {
        Log::Error(kSender, "Cannot write the pending reminder to " + path.string() + ": " + error);
    } else {
        Log::Info(kSender,
                  fmt::format("Reminder \"{0}\" due in {1} min, written to {2}", notification.title,
                              notification.delayMinutes, path.string()));
    }
    // The job holds its own copies of the scheduler pointer and the notification, since it may run
    // after this call has returned.
    if (auto scheduler = scheduler_)
        Enqueue([scheduler, notification] { return scheduler->Schedule(notification); });
}

void LocalNotifications::CancelPending() {
    std::error_code ec;
    // A folder (or anything but a file or a link) in the reminder's place is not ours to delete.
    const auto kind = std::filesystem::symlink_status(FilePath(), ec).type();
    // symlink_status does not follow links, so a link counts as a link and remove deletes it, not
    // its target. When nothing is there, remove returns false without an error and nothing is
    // logged; when the status could not be read, remove is tried and reports its own error.
    if (kind != std::filesystem::file_type::not_found &&
        kind != std::filesystem::file_type::regular &&
        kind != std::filesystem::file_type::symlink && kind != std::filesystem::file_type::none)
        MoveDamagedFileAside(FilePath(), kSender, "it is not a file");
    else if (std::filesystem::remove(FilePath(), ec))
        Log::Info(kSender, "Pending reminder cancelled");
    else if (ec)
        Log::Error(kSender, "Cannot remove the pending reminder " + FilePath().string() + ": " +
                                ec.message());
    if (auto scheduler = scheduler_) Enqueue([scheduler] { return scheduler->CancelPending(); });
}

// Both conditions are needed: Run takes a job off the queue before running it, so an empty queue
// alone does not mean the work is done. Without threads nothing is queued and this returns at
// once.
void LocalNotifications::Flush() {
    {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
    }
    LogReports();
}

// Without threads the job runs here and blocks the caller, but its reports still wait for
// LogReports, so logging works alike in both cases.
void LocalNotifications::Enqueue(std::function<std::vector<SchedulerReport>()> job) {
    if (!kThreadsAvailable) {
        auto reports = job();
        std::lock_guard lock(mutex_);
        reports_.insert(reports_.end(), reports.begin(), reports.end());
        return;
    }
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_all();
}

// Holds the lock except while a job runs, so Enqueue and LogReports do not wait for a slow
// command.
void LocalNotifications::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) return;  // stopping with nothing left to do
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        lock.unlock();
        auto reports = job();
        lock.lock();
        // busy_ falls and the reports are added under the same lock, so a Flush that wakes up
        // finds the reports of the job it waited for.
        busy_ = false;
        reports_.insert(reports_.end(), reports.begin(), reports.end());
        idle_.notify_all();
    }
}

// Swapping the list out keeps the lock short: the worker can add reports while these are being
// written.
void LocalNotifications::LogReports() {
    std::vector<SchedulerReport> reports;
    {
        std::lock_guard lock(mutex_);
        reports.swap(reports_);
    }
    for (const auto& r : reports) Log::Write(r.level, kSender, r.message);
}

// --- Desktop scheduler ---------------------------------------------------------------------

std::vector<std::string> DesktopNotificationScheduler::ScheduleCommand(const LocalNotification& n) {
    // The texts are arguments after "--": nothing in them is read as an option.
    return {"systemd-run",
            "--user",
            "--quiet",
            "--collect",
            std::string("--unit=") + kUnit,
            fmt::format("--on-active={}s", static_cast<long long>(n.delayMinutes) * 60),
            "--timer-property=AccuracySec=1s",
            "--",
            "notify-send",
            "--app-name=Stumbrix",
            "--category=" + n.channel,
            "--",
            n.title,
            n.text};
}

// Stops the timer unit, which ends the wait before notify-send is started.
std::vector<std::string> DesktopNotificationScheduler::CancelCommand() {
    return {"systemctl", "--user", "--quiet", "stop", std::string(kUnit) + ".timer"};
}

// Leaves a warning in reports when it returns false; Schedule depends on that to stop.
bool DesktopNotificationScheduler::HasUserBus(std::vector<SchedulerReport>& reports) const {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return true;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        std::error_code ec;
        if (std::filesystem::exists(std::filesystem::path(runtime) / "bus", ec)) return true;
    }
    reports.push_back(
        {LogLevel::Warning, "No user session bus: the reminder stays in reminders.json only"});
    return false;
}

// An empty result means the unit name is free, whether a timer was stopped or none existed.
// Schedule takes any report as failure, so a success message added here would keep it from setting
// reminders.
std::vector<SchedulerReport> DesktopNotificationScheduler::CancelPending() {
    std::vector<SchedulerReport> reports;
    if (!HasUserBus(reports)) return reports;
    std::string error;
    // 5 is "no such unit": nothing was pending.
    int code = RunProgram(CancelCommand(), kCommandTimeoutSeconds, error);
    if (code < 0)
        reports.push_back({LogLevel::Warning, "Cannot cancel the desktop reminder: " + error});
    else if (code != 0 && code != 5)
        reports.push_back({LogLevel::Warning,
                           fmt::format("Cancelling the desktop reminder failed (exit {})", code)});
    return reports;
}

// Runs up to two commands, each with its own timeout, so one job can take about 10 s.
std::vector<SchedulerReport> DesktopNotificationScheduler::Schedule(const LocalNotification& n) {
    // A unit name can be used once: the earlier reminder goes first.
    auto reports = CancelPending();
    if (!reports.empty()) return reports;
    std::string error;
    // A delay of 30 becomes --on-active=1800s. Exit code 0 means that the timer was set, not that
    // the reminder was shown.
    int code = RunProgram(ScheduleCommand(n), kCommandTimeoutSeconds, error);
    if (code < 0)
        reports.push_back({LogLevel::Warning, "Cannot schedule the desktop reminder: " + error});
    else if (code != 0)
        reports.push_back({LogLevel::Warning,
                           fmt::format("Scheduling the desktop reminder failed (exit {})", code)});
    else
        reports.push_back({LogLevel::Info, fmt::format("Desktop reminder {0} set for {1} min",
                                                       kUnit, n.delayMinutes)});
    return reports;
}

#if defined(__EMSCRIPTEN__)
bool SystemRemindersAvailable() {
    return false;
}

// Keeps the contract of the other build: -1 with the reason in error.
int RunProgram(const std::vector<std::string>& argv, double, std::string& error) {
    error = (argv.empty() ? std::string("no program") : argv[0]) + ": a browser runs no programs";
    return -1;
}
#else
// Says only that this build can start programs; whether a session bus exists is checked for each
// job by HasUserBus.
bool SystemRemindersAvailable() {
    return true;
}

// Blocks until the program ends or time runs out. Returns its exit code, or -1 with error filled
// when it could not start, was not found, timed out or died by a signal. No shell is involved, so
// quotes or "$" in a reminder's text reach the program unchanged.
int RunProgram(const std::vector<std::string>& argv, double timeoutSeconds, std::string& error) {
    if (argv.empty()) {
        error = "no program";
        return -1;
    }
    std::vector<char*> args;
    // The pointers borrow the strings of argv, which outlive the call; the cast only satisfies the
    // signature of posix_spawnp. The null added after the loop marks the end of the list.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The game's own output stays readable for scripts.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawnp returns the error number instead of setting errno, hence strerror(rc) below.
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        error = fmt::format("{0}: {1}", argv[0], std::strerror(rc));
        return -1;
    }
    // The steady clock keeps the limit right when the system time is changed.
    auto deadline = std::chrono::steady_clock::now() +
                    std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                        std::chrono::duration<double>(timeoutSeconds));
    int status = 0;
    for (;;) {
        // With WNOHANG the result is 0 while the program still runs, which leads to the deadline
        // check and a 5 ms pause. An interrupted call is simply tried again.
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (done < 0 && errno != EINTR) {
            error = fmt::format("{0}: {1}", argv[0], std::strerror(errno));
            return -1;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid, SIGKILL);
            // The killed child must still be waited for, or it would stay behind as a zombie
            // process.
            waitpid(pid, &status, 0);
            error = fmt::format("{0} gave no answer within {1} s", argv[0], timeoutSeconds);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFEXITED(status)) {
        // The shell convention for a program that exec could not find.
        if (WEXITSTATUS(status) == 127) {
            error = argv[0] + ": command not found";
            return -1;
        }
        // Codes other than 127 go back to the caller unjudged; CancelPending, for one, accepts 5.
        return WEXITSTATUS(status);
    }
    error = fmt::format("{0} ended by signal {1}", argv[0], WTERMSIG(status));
    return -1;
}
#endif

}  // namespace platform
