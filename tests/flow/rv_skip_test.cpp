// The skip offer's rules on the real game: the try counter's cycle, the reveal sound, cancelling
// and the tutorials that never offer it.

#include "game/flow/rv_skip_controller.h"

#include "flow/booted_game.h"
#include "game/flow/game_controller.h"
#include "game/flow/signals.h"
#include "game/levels/level_controller.h"
#include "library/persistence/data_model.h"

namespace {

using RvSkipTest = stumbrix::testing::BootedGame;
using stumbrix::RvSkipController;
using stumbrix::RvSkipStates;

TEST_F(RvSkipTest, TriesCycleThroughTheSmallAndTheLargeOfferAndBack) {
    auto& skip = Resolve<RvSkipController>();
    auto& data = Resolve<corvane::DataModel>();
    struct Step {
        int tries;
        bool sound;
    };
    // With the authored thresholds: small from 1, large at 6 and 7, the 8th failure back to 1.
    const Step expected[] = {{1, true}, {2, false}, {3, false}, {4, false}, {5, false},
                             {6, true}, {7, false}, {1, true},  {2, false}};
    for (const Step& step : expected) {
        skip.IncrementTries();
        EXPECT_EQ(data.CurrentLevelTries(), step.tries);
        EXPECT_EQ(skip.PlaySoundOnShow(), step.sound) << "at " << step.tries << " tries";
    }
    skip.ClearTries();
    EXPECT_EQ(skip.Tries(), 0);
}

TEST_F(RvSkipTest, TheFirstLevelIsATutorialAndNeverOffersTheSkip) {
    auto& skip = Resolve<RvSkipController>();
    for (int i = 0; i < 6; ++i) skip.IncrementTries();
    EXPECT_EQ(skip.GetState(), RvSkipStates::Hidden);
}

TEST_F(RvSkipTest, CancellingTheOfferRestartsTheCycleAndGivesTheLevelBack) {
    auto& skip = Resolve<RvSkipController>();
    for (int i = 0; i < 7; ++i) skip.IncrementTries();
    auto* level = session_->Controller()->CurrentLevel();
    ASSERT_NE(level, nullptr);
    level->SetActivated(false);
    session_->GameContainer()->Signals().TryFire(stumbrix::CancelRvSkipSignal{});
    EXPECT_EQ(skip.Tries(), 1);
    EXPECT_TRUE(RunUntil([&] { return level->IsActivated(); }, 5));
}

}  // namespace
