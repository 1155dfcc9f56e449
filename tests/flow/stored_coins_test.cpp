// A coin is stored at the end of the frame it is picked up in, in an attempt that has not ended:
// the store on disk, read while the game still runs (what a kill would leave), already holds it,
// as the quit of a closed window or SIGTERM would.

#include <gtest/gtest.h>

#include "flow/booted_game.h"
#include "game/levels/game_levels.h"
#include "library/persistence/data_model.h"
#include "platform/store/preference_store.h"

namespace stumbrix::testing {
namespace {

class StoredCoins : public GameOnDisk {
protected:
    // A level with coins on its way, not the tutorial.
    void BeforeBoot() override { ASSERT_TRUE(StoreStartLevel(folder_ / "prefs.sqlite3", 4)); }
};

TEST_F(StoredCoins, ACoinIsOnDiskBeforeItsAttemptEnds) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_TRUE(RunUntil([&] { return session_->IsLevelPlaying(); }, 20));
    auto& model = Resolve<corvane::DataModel>();
    const int before = model.Currency();
    Walk("hold");
    ASSERT_TRUE(RunUntil([&] { return model.Currency() > before; }, 60)) << "no coin picked up";
    Frame();  // the frame's end hands the commit over; the check below waits for it to land
    ASSERT_TRUE(session_->IsLevelPlaying()) << "the attempt ended: pick an earlier moment";
    ASSERT_TRUE(platform::PreferenceStore::Committed(platform::PreferenceStore::LastWrite()));
    EXPECT_EQ(platform::PreferenceStore(folder_ / "prefs.sqlite3").GetInt("Currency", -1),
              model.Currency());
}

}  // namespace
}  // namespace stumbrix::testing
