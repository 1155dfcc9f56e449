#pragma once
// The real game booted headless into a World with a fresh store in a temporary folder, for
// tests that drive its controllers directly.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "game/flow/game_boot.h"
#include "platform/core/world.h"
#include "platform/di/container.h"
#include "platform/input/input.h"

namespace stumbrix::testing {

class BootedGame : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("stumbrix_booted_" +
                   std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        world_ = std::make_unique<platform::World>();
        GameOptions options;
        options.dataFolder = folder_.string();
        options.fastLoading = true;
        session_ = BootGame(*world_, options);
        ASSERT_TRUE(RunUntil([&] { return session_->IsLevelPlaying(); }, 20));
    }
    void TearDown() override {
        session_.reset();
        world_.reset();
        std::filesystem::remove_all(folder_);
    }
    bool RunUntil(const std::function<bool()>& condition, double seconds) {
        for (int i = 0; i < seconds * 60 && !condition(); ++i) Frame();
        return condition();
    }
    void Frame() {
        world_->Tick(1.0f / 60.0f);
        world_->GetSystem<platform::Input>().EndFrame();
    }
    template <class T>
    T& Resolve() {
        return session_->GameContainer()->Resolve<T>();
    }

    std::filesystem::path folder_;
    std::unique_ptr<platform::World> world_;
    std::unique_ptr<GameSession> session_;
};

}  // namespace stumbrix::testing
