// Reminders are asked for as the skin progression sub-screen closes, at the authored level only.
#include "game/flow/settings.h"
#include "game/skins/classic_skin_progression_sub_screen.h"
#include "library/levelmanagement/abstract_level_management_controller.h"
#include "library/persistence/data_model.h"
#include "tests/flow/booted_game.h"

namespace stumbrix {
namespace {

class ReminderPermission : public testing::BootedGame {
protected:
    // Opens and closes the sub-screen at the given level index and tells whether that led to
    // permission. The grant is withdrawn first, so one round cannot influence the next.
    bool GrantedAfterClosingAt(int levelIndex) {
        auto& data = Resolve<corvane::DataModel>();
        data.SetIsNotificationAuthorizationGranted(false);
        Resolve<corvane::AbstractLevelManagementController>().SetLevelIndex(levelIndex);
        auto& sub = Resolve<ClassicSkinProgressionSubScreenController>();
        sub.Toggle(true, true).Done();
        // The condition is never true, so this simply lets 0.2 seconds pass with the screen open.
        RunUntil([] { return false; }, 0.2);
        sub.Toggle(false, true).Done();
        // The grant may arrive some frames after the close. The wait ends early on a grant and
        // otherwise runs out, so its result is not needed.
        RunUntil([&] { return data.IsNotificationAuthorizationGranted(); }, 0.2);
        return data.IsNotificationAuthorizationGranted();
    }
};

TEST_F(ReminderPermission, AskedWhenTheSubScreenClosesAtItsLevelOnly) {
    const int level = Resolve<Settings>().NotificationRequestAuthorizationLevel;
    // The indices on either side catch a comparison that is off by one or uses "at least" instead
    // of "equal".
    for (int other : {0, level - 1, level + 1})
        EXPECT_FALSE(GrantedAfterClosingAt(other)) << "level index " << other;
    EXPECT_TRUE(GrantedAfterClosingAt(level));
}

}  // namespace
}  // namespace stumbrix
