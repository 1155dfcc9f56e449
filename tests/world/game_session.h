/*
 * Fixture that fills the preference file, boots the game on it, steps frames and reads back what
 * was saved. Store comes before Boot, and Boot returns once the controller has started or a 20
 * second limit has failed the test. Frame, RunUntil, Walk and Game need a booted session. Quit
 * releases it, after which Stored reads the file and Boot can run again.
 */
#pragma once
// The real game booted headless over a store in a temp folder, stepped frame by frame, with
// buttons pressed where a finger would press them.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "game/autoplay/autoplayer.h"
#include "game/flow/game_boot.h"
#include "game/flow/game_controller.h"
#include "platform/core/world.h"
#include "platform/di/container.h"
#include "platform/input/input.h"
#include "platform/store/preference_store.h"
#include "store/temp_folder.h"

class GameSessionTest : public ::testing::Test {
protected:
    // Releases in reverse order of creation, since the walker uses the session and the world, and
    // the session uses the world.
    void TearDown() override {
        walker_.reset();
        session_.reset();
        world_.reset();
    }
    std::filesystem::path StoreFile() const { return folder_ / "prefs.sqlite3"; }
    // Values the game finds when it starts.
    void Store(const std::map<std::string, int>& values) {
        platform::PreferenceStore store(StoreFile());
        for (const auto& [key, value] : values) store.SetInt(key, value);
        ASSERT_TRUE(store.Save());
    }
    int Stored(const std::string& key) {
        platform::PreferenceStore store(StoreFile());
        // The default -999 tells a missing key from a stored 0.
        return store.GetInt(key, -999);
    }
    void Boot() {
        world_ = std::make_unique<platform::World>();
        stumbrix::GameOptions options;
        options.dataFolder = folder_.Path().string();
        options.fastLoading = true;
        session_ = stumbrix::BootGame(*world_, options);
        ASSERT_NE(session_, nullptr);
        ASSERT_TRUE(RunUntil(
            [this] { return session_->Controller() && session_->Controller()->IsStarted(); }, 20))
            << "the game never started";
    }
    void Frame() {
        // The walker acts first so that this tick sees its input; EndFrame closes the input frame
        // only after the tick.
        if (walker_) walker_->Step();
        world_->Tick(1.0f / 60.0f);
        world_->GetSystem<platform::Input>().EndFrame();
    }
    bool RunUntil(const std::function<bool()>& condition, double seconds) {
        // A condition that already holds costs no frame.
        for (int i = 0; i < seconds * 60; ++i) {
            if (condition()) return true;
            Frame();
        }
        // The last frame may have fulfilled the condition, so it is tested once more.
        return condition();
    }
    void Walk() {
        walker_ = std::make_unique<stumbrix::Autoplayer>(
            *world_, *session_, *stumbrix::AutoplayStrategy::Parse("hold"));
    }
    // Closes the game as a player quitting would.
    void Quit() {
        walker_.reset();
        session_.reset();
        world_.reset();
    }
    platform::di::Container& Game() { return *session_->GameContainer(); }

    // Declared first and so destroyed last: the folder outlives the game that keeps its store
    // there.
    TempFolder folder_;
    std::unique_ptr<platform::World> world_;
    std::unique_ptr<stumbrix::GameSession> session_;
    std::unique_ptr<stumbrix::Autoplayer> walker_;
};
