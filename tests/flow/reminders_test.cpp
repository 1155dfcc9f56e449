// Reminders in the real game booted headless: permission at its level, one reminder per leave
// with its texts drawn anew, the file it leaves and the cancel at the next start.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/flow/game_boot.h"
#include "game/flow/game_controller.h"
#include "game/flow/settings.h"
#include "game/monetisation/notification_manager.h"
#include "library/persistence/data_model.h"
#include "platform/core/world.h"
#include "platform/di/container.h"
#include "platform/input/input.h"
#include "platform/localization/localization.h"
#include "platform/notifications/local_notifications.h"
#include "store/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Both tallies live in the fixture rather than in the scheduler, because each Start builds a new
// world with a new scheduler. They therefore add up over restarts: a second Start in one test
// takes cancels from 1 to 2.
struct Recorded {
    std::vector<platform::LocalNotification> scheduled;
    int cancels = 0;
};

class RecordingScheduler : public platform::INotificationScheduler {
public:
    explicit RecordingScheduler(Recorded& out) : out_(out) {}
    std::vector<platform::SchedulerReport> Schedule(const platform::LocalNotification& n) override {
        out_.scheduled.push_back(n);
        return {};
    }
    std::vector<platform::SchedulerReport> CancelPending() override {
        ++out_.cancels;
        return {};
    }

private:
    // Not owned. The fixture declares recorded_ before world_, so it is destroyed after the world
    // that holds this scheduler.
    Recorded& out_;
};

class RemindersTest : public ::testing::Test {
protected:
    void SetUp() override { folder_ = MakeTempFolder("stx-reminders"); }
    void TearDown() override {
        // The session was booted on *world_, so it goes first; the folder is removed once neither
        // is left to use it.
        session_.reset();
        world_.reset();
        fs::remove_all(folder_);
    }

    // Can be called again within a test to play the next launch: the world and session are new,
    // but folder_ stays, so what the last run saved is found again.
    void Start() {
        session_.reset();
        world_ = std::make_unique<platform::World>();
        // Must come before BootGame, or the cancel made during the boot would miss the recorder.
        Notifications().SetScheduler(std::make_unique<RecordingScheduler>(recorded_));
        stumbrix::GameOptions options;
        options.dataFolder = folder_.string();
        options.fastLoading = true;
        session_ = stumbrix::BootGame(*world_, options);
        ASSERT_NE(session_, nullptr);
        // Gives up after 1200 frames, 20 seconds of game time at 60 a second, so a boot that never
        // starts fails the assertion below instead of hanging.
        for (int i = 0;
             i < 20 * 60 && !(session_->Controller() && session_->Controller()->IsStarted()); ++i)
            Frame();
        ASSERT_TRUE(session_->Controller()->IsStarted());
    }
    void Frame() {
        world_->Tick(1.0f / 60.0f);
        world_->GetSystem<platform::Input>().EndFrame();
    }
    void Leave() {
        world_->SendApplicationFocus(false);
        // Tests read recorded_ and the file right after this, so pending work is flushed first.
        Notifications().Flush();
    }
    void Return() {
        world_->SendApplicationFocus(true);
        Frame();
    }

    platform::LocalNotifications& Notifications() {
        return platform::LocalNotifications::Of(*world_);
    }
    platform::di::Container& Game() { return *session_->GameContainer(); }
    stumbrix::Settings& Settings() { return Game().Resolve<stumbrix::Settings>(); }
    corvane::DataModel& Data() { return Game().Resolve<corvane::DataModel>(); }
    stumbrix::INotificationManager& Manager() {
        return Game().Resolve<stumbrix::INotificationManager>();
    }
    fs::path File() const { return folder_ / "reminders.json"; }

    fs::path folder_;
    Recorded recorded_;
    std::unique_ptr<platform::World> world_;
    std::unique_ptr<stumbrix::GameSession> session_;
};

TEST_F(RemindersTest, EachLeaveReplacesTheReminderAndTheNextStartCancelsIt) {
    Start();
    // The start cancels even on a first launch, when the folder is still empty.
    EXPECT_EQ(recorded_.cancels, 1);
    ASSERT_TRUE(Data().IsNotificationAuthorizationGranted());
    auto& localization = world_->GetSystem<platform::Localization>();
    std::set<int> drawn;
    // Thirty draws make the check on distinct texts below dependable: with three equally likely
    // texts, seeing two or fewer has a chance of about 1 in 60,000.
    for (int leave = 0; leave < 30; ++leave) {
        Leave();
        Return();
    }
    ASSERT_EQ(recorded_.scheduled.size(), 30u);
    for (const auto& n : recorded_.scheduled) {
        EXPECT_EQ(n.channel, "channel_id");
        EXPECT_EQ(n.delayMinutes, Settings().NotificationTimeIntervalInMinutes);
        // Texts are numbered from 1, so 0 is free to mean that no title matched. A title must also
        // come with the message of the same number.
        int matched = 0;
        for (int i = 1; i <= Settings().NotificationCount; ++i)
            if (n.title == localization.Get("Notifications/Title" + std::to_string(i))) {
                EXPECT_EQ(n.text, localization.Get("Notifications/Message" + std::to_string(i)));
                matched = i;
            }
        EXPECT_NE(matched, 0) << n.title;
        drawn.insert(matched);
    }
    EXPECT_GT(drawn.size(), 2u);  // drawn anew at every leave
    EXPECT_TRUE(fs::exists(File()));

    // Focus lost and then a quit is one leave.
    Leave();
    // The focus loss brings the count from 30 to 31, and the quit must not add a 32nd.
    world_->Quit();
    Notifications().Flush();
    EXPECT_EQ(recorded_.scheduled.size(), 31u);

    Start();
    EXPECT_EQ(recorded_.cancels, 2);
    EXPECT_FALSE(fs::exists(File()));
}

TEST_F(RemindersTest, PermissionIsAskedOnlyAtItsLevelAndOnlyWhileNotGranted) {
    Start();
    const int level = Settings().NotificationRequestAuthorizationLevel;
    // A fresh start already has permission granted, so it is withdrawn here to make asking
    // possible.
    Data().SetIsNotificationAuthorizationGranted(false);
    // Not granted: leaving sends nothing.
    Leave();
    Return();
    EXPECT_TRUE(recorded_.scheduled.empty());
    // The neighbours on both sides show that the level must match exactly, not merely be reached.
    for (int other : {level - 1, level + 1, 0}) {
        Manager().TryRequestAuthorization(other);
        // Two frames leave time for an answer, so a request made at the wrong level would show up.
        Frame();
        Frame();
        EXPECT_FALSE(Data().IsNotificationAuthorizationGranted()) << other;
    }
    Manager().TryRequestAuthorization(level);
    EXPECT_FALSE(Data().IsNotificationAuthorizationGranted());  // the answer comes a frame later
    Frame();
    Frame();
    EXPECT_TRUE(Data().IsNotificationAuthorizationGranted());
    Leave();
    EXPECT_EQ(recorded_.scheduled.size(), 1u);
}

TEST_F(RemindersTest, DisabledRemindersAskStoreAndSendNothing) {
    Start();
    // Changed after the boot, so the flag has to be read when asking and leaving, not just at
    // start.
    Settings().IsNotificationEnabled = false;
    Data().SetIsNotificationAuthorizationGranted(false);
    // Uses the right level with permission missing, which leaves the disabled flag as the reason
    // for not asking.
    Manager().TryRequestAuthorization(Settings().NotificationRequestAuthorizationLevel);
    Frame();
    Frame();
    EXPECT_FALSE(Data().IsNotificationAuthorizationGranted());
    Data().SetIsNotificationAuthorizationGranted(true);  // even granted earlier
    Leave();
    world_->Quit();
    Notifications().Flush();
    EXPECT_TRUE(recorded_.scheduled.empty());
    EXPECT_FALSE(fs::exists(File()));
}

}  // namespace
