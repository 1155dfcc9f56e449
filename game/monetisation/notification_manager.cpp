/*
 * Schedules one local reminder per leave and cancels pending ones when the game starts. Losing
 * focus and quitting both end in LeaveReminder, which picks a numbered title and message from the
 * localization and hands them to SendNotification. It goes ahead only while notifications are
 * enabled and the data model records permission as granted. Inject has to run before Start, which
 * uses the data model it fills.
 */
#include "game/monetisation/notification_manager.h"

#include "game/flow/ab_test_controller.h"
#include "game/flow/settings.h"
#include "library/persistence/data_model.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/world.h"
#include "platform/di/container.h"
#include "platform/localization/localization.h"
#include "platform/notifications/local_notifications.h"

namespace stumbrix {

NotificationManager* NotificationManager::instance = nullptr;

NotificationManager& NotificationManager::Instance() {
    if (instance) return *instance;
    auto& world = platform::World::Current();
    auto* object = world.CreateObject("NotificationManager");
    world.scenes().DontDestroyOnLoad(object);
    // Registered here as well as in Start, so the next call finds this object whether or not Start
    // has run.
    instance = object->AddComponent<NotificationManager>();
    return *instance;
}

void NotificationManager::Inject(platform::di::Container& container) {
    _settings = &container.Resolve<Settings>();
    _dataModel = &container.Resolve<corvane::DataModel>();
    abTestController = &container.Resolve<AbTestController>();
}

void NotificationManager::Start() {
    instance = this;
    world().scenes().DontDestroyOnLoad(&gameObject());
    // The player is back: a reminder left by the last run has no reason to fire.
    platform::LocalNotifications::Of(world()).CancelPending();
    if (IsNotificationEnabled()) _dataModel->SetIsNotificationAuthorizationGranted(true);
}

void NotificationManager::OnDestroy() {
    // Another instance may have registered since; only the current one clears the pointer.
    if (instance == this) instance = nullptr;
}

bool NotificationManager::IsNotificationEnabled() const {
    // False until Inject has run. Inject sets all three pointers together, so callers that pass
    // this check may use _settings and _dataModel without testing them.
    return _settings && _settings->IsNotificationEnabled && abTestController &&
           abTestController->UseNotifications();
}

void NotificationManager::TryRequestAuthorization(int levelIndex) {
    if (!IsNotificationEnabled() ||
        levelIndex != _settings->NotificationRequestAuthorizationLevel ||
        _dataModel->IsNotificationAuthorizationGranted())
        return;
    RequestAuthorization(
        [this](bool granted) { _dataModel->SetIsNotificationAuthorizationGranted(granted); });
}

void NotificationManager::RequestAuthorization(std::function<void(bool)> callback) {
    // The desktop grants reminders without asking; the answer still comes a frame later.
    StartRoutine(platform::routines::WaitFrames(1, [callback] { callback(true); }));
}

void NotificationManager::OnApplicationFocus(bool focused) {
    if (focused) {
        leftSinceFocus_ = false;
        return;
    }
    LeaveReminder();
}

void NotificationManager::OnApplicationQuit() {
    LeaveReminder();
}

void NotificationManager::LeaveReminder() {
    if (leftSinceFocus_ || !IsNotificationEnabled() ||
        !_dataModel->IsNotificationAuthorizationGranted())
        return;
    // Set only after the checks pass, and cleared when focus returns, so the next leave can
    // schedule again.
    leftSinceFocus_ = true;
    // A count of zero or less is treated as 1, which keeps the range at (1, 2).
    int count = std::max(1, _settings->NotificationCount);
    int n = world().random().Range(1, count + 1);
    auto& localization = world().GetSystem<platform::Localization>();
    auto text = [&](const std::string& key) {
        // A missing text is logged and its key is used instead, so the reminder still goes out.
        if (auto found = localization.Get(key)) return *found;
        platform::Log::Error(*this, "Missing reminder text " + key + " in the localization");
        return key;
    };
    SendNotification(text("Notifications/Title" + std::to_string(n)),
                     text("Notifications/Message" + std::to_string(n)),
                     _settings->NotificationTimeIntervalInMinutes);
}

void NotificationManager::SendNotification(const std::string& title, const std::string& text,
                                           int timeIntervalInMinutes) {
    platform::LocalNotifications::Of(world()).Schedule(
        {channelID, title, text, timeIntervalInMinutes});
}

}  // namespace stumbrix
