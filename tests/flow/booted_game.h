#pragma once
// The real game booted headless into a World with a fresh store in a temporary folder, for
// tests that drive its controllers directly or press its buttons as a finger would. A test
// that needs a stored past or another audio backend overrides BeforeBoot, or derives from
// GameOnDisk and boots when it is ready.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "game/autoplay/autoplayer.h"
#include "game/flow/game_boot.h"
#include "game/flow/game_controller.h"
#include "platform/core/world.h"
#include "platform/di/container.h"
#include "platform/input/input.h"
#include "platform/sdk/publisher_sdk.h"
#include "platform/ui/draw_list.h"
#include "store/temp_folder.h"

namespace stumbrix::testing {

// The real game on a fresh store in a temporary folder, booted when the test says so (after
// writing a stored past, with its own options or world).
class GameOnDisk : public ::testing::Test {
protected:
    void SetUp() override { folder_ = MakeTempFolder("stx-booted"); }
    // Boots the game on the test's folder, in `world` when given, and returns at once.
    void Launch(std::unique_ptr<platform::World> world = nullptr) {
        // A game booted before goes first: its session holds on to its world.
        walker_.reset();
        session_.reset();
        world_.reset();
        world_ = world ? std::move(world) : std::make_unique<platform::World>();
        BeforeBoot();
        GameOptions options;
        options.dataFolder = folder_.string();
        options.fastLoading = true;
        Configure(options, *world_);
        session_ = BootGame(*world_, options);
        ASSERT_NE(session_, nullptr);
    }
    // Runs with the folder and the world made, before the game boots.
    virtual void BeforeBoot() {}
    // Presses a button by its role once it is there; false when it never showed.
    bool PressButton(const std::string& role, double within = 5) {
        platform::ScreenRect rect;
        if (!RunUntil([&] { return session_->FindButtonRect(role, rect); }, within)) return false;
        PressAt(rect);
        return true;
    }
    // Presses a button of the publisher SDK's ad or dialog once it is there.
    bool PressSdk(const std::string& label, double within = 5) {
        std::optional<platform::ScreenRect> rect;
        auto& sdk = platform::PublisherSdk::Of(*world_);
        if (!RunUntil([&] { return (rect = sdk.DialogButtonRect(label)).has_value(); }, within))
            return false;
        PressAt(*rect);
        return true;
    }
    // A fixture's own options and world set-up, before each boot.
    virtual void Configure(GameOptions& options, platform::World& world) {}
    void TearDown() override {
        walker_.reset();
        session_.reset();
        world_.reset();
        std::filesystem::remove_all(folder_);
    }
    bool RunUntil(const std::function<bool()>& condition, double seconds) {
        for (int i = 0; i < seconds * 60 && !condition(); ++i) Frame();
        return condition();
    }
    void Run(double seconds) {
        RunUntil([] { return false; }, seconds);
    }
    void Frame() {
        if (walker_) walker_->Step();
        world_->Tick(1.0f / 60.0f);
        world_->GetSystem<platform::Input>().EndFrame();
        if (eachFrame_) eachFrame_();
    }
    // A press as a mouse makes it: down on one frame, up on the next.
    void PressAt(const platform::ScreenRect& rect) {
        platform::Vec2 centre{rect.x + rect.width / 2, rect.y + rect.height / 2};
        auto& input = world_->GetSystem<platform::Input>();
        input.FingerDown(0, centre);
        Frame();
        input.FingerUp(0, centre);
        Frame();
    }
    // Waits for a button by its role (GameSession::FindButtonRect) and presses it.
    void Press(const std::string& role, double seconds = 10) {
        platform::ScreenRect rect;
        ASSERT_TRUE(RunUntil([&] { return session_->FindButtonRect(role, rect); }, seconds))
            << role << " never showed";
        PressAt(rect);
    }
    // From now on the autoplayer plays along each frame ("hold", "fall", ...).
    void Walk(const std::string& strategy = "hold") {
        walker_ =
            std::make_unique<Autoplayer>(*world_, *session_, *AutoplayStrategy::Parse(strategy));
    }
    void StopWalking() { walker_.reset(); }
    template <class T>
    T& Resolve() {
        return session_->GameContainer()->Resolve<T>();
    }

    std::filesystem::path folder_;
    std::unique_ptr<platform::World> world_;
    std::unique_ptr<GameSession> session_;
    std::unique_ptr<Autoplayer> walker_;
    std::function<void()> eachFrame_;  // a test watching what every frame does
};

// The game booted before each test, run until a level plays or the menu shows.
class BootedGame : public GameOnDisk {
protected:
    void SetUp() override {
        GameOnDisk::SetUp();
        ASSERT_NO_FATAL_FAILURE(Boot());
    }
    void Boot() {
        ASSERT_NO_FATAL_FAILURE(Launch());
        // A first launch goes straight into the first level; a returning player meets the menu.
        ASSERT_TRUE(RunUntil(
            [&] {
                return session_->IsLevelPlaying() || session_->CurrentScreen() == FlowScreen::Main;
            },
            20));
    }
    // Quits as a player closing the game would (everything is stored), and starts it again on
    // the same folder; `whileClosed` runs in between (the default store is still open).
    void Restart(const std::function<void()>& whileClosed = {}) {
        world_->Quit();
        session_.reset();
        world_.reset();
        if (whileClosed) whileClosed();
        ASSERT_NO_FATAL_FAILURE(Boot());
    }
};

}  // namespace stumbrix::testing
