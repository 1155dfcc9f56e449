#pragma once
// Leaves a reminder with the platform when the player leaves the game, once permission has been
// asked at the authored level. The platform's scheduler decides how it reaches the desktop.

#include <functional>
#include <string>

#include "platform/core/object.h"

namespace corvane {
class DataModel;
}

namespace stumbrix {

struct Settings;
class AbTestController;

class INotificationManager {
public:
    virtual ~INotificationManager() = default;
    virtual void TryRequestAuthorization(int levelIndex) = 0;
};

class NotificationManager : public platform::Component, public INotificationManager {
public:
    static constexpr const char* channelID = "channel_id";
    // The live instance; without one, a new surviving object carries a fresh one. A single
    // instance because the reminders it leaves outlive every scene and the debug options reach
    // it from outside any container.
    static NotificationManager& Instance();

    void Inject(platform::di::Container& container) override;
    void Start() override;
    void OnDestroy() override;
    void OnApplicationFocus(bool focused) override;
    void OnApplicationQuit() override;

    bool IsNotificationEnabled() const;
    void TryRequestAuthorization(int levelIndex) override;
    void SendNotification(const std::string& title, const std::string& text,
                          int timeIntervalInMinutes);
    void Initialize(bool cancelPendingNotifications) {}
    std::string AppWasOpenFromNotification() const { return {}; }

private:
    void RequestAuthorization(std::function<void(bool)> callback);
    void LeaveReminder();

    static NotificationManager* instance;
    const Settings* _settings = nullptr;
    corvane::DataModel* _dataModel = nullptr;
    AbTestController* abTestController = nullptr;
    // Focus lost and then a quit is one leave, one reminder.
    bool leftSinceFocus_ = false;
};

}  // namespace stumbrix
