// The real game booted headless into a World: real scenes, a real store in a temp folder.

#include <gtest/gtest.h>

#include <filesystem>

#include "game/flow/game_boot.h"
#include "platform/core/world.h"

namespace {

class GameFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ =
            std::filesystem::temp_directory_path() /
            ("stumbrix_flow_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        stumbrix::GameOptions options;
        options.dataFolder = folder_.string();
        options.fastLoading = true;
        session_ = stumbrix::BootGame(world_, options);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    bool RunUntil(const std::function<bool()>& condition, double seconds) {
        for (int i = 0; i < seconds * 60; ++i) {
            if (condition()) return true;
            world_.Tick(1.0f / 60.0f);
        }
        return condition();
    }

    platform::World world_;
    std::filesystem::path folder_;
    std::unique_ptr<stumbrix::GameSession> session_;
};

TEST_F(GameFlowTest, FirstLaunchStartsTheFirstLevelWithoutTheMainScreen) {
    bool sawMain = false;
    bool playing = RunUntil(
        [&] {
            sawMain |= session_->CurrentScreen() == stumbrix::FlowScreen::Main;
            return session_->IsLevelPlaying();
        },
        20);
    EXPECT_TRUE(playing);
    EXPECT_FALSE(sawMain);
    EXPECT_EQ(session_->CurrentScreen(), stumbrix::FlowScreen::Gameplay);
}

}  // namespace
