/*
 * Puts the start level in the store and a recording backend in the sound bank before the game
 * boots, then launches and counts what was played by sound name.
 */
#pragma once
// The real game started on one level of the order from a fresh store, every sound it plays
// written down.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "flow/booted_game.h"
#include "game/levels/game_levels.h"
#include "platform/audio/sound_bank.h"

namespace stumbrix::testing {

class CourseGame : public GameOnDisk {
protected:
    void LaunchOn(int level) {
        // Set before Launch because BeforeBoot reads it when storing the start level.
        level_ = level;
        ASSERT_NO_FATAL_FAILURE(Launch());
        ASSERT_TRUE(RunUntil([&] { return session_->IsLevelPlaying(); }, 20));
    }
    void BeforeBoot() override {
        ASSERT_TRUE(StoreStartLevel(folder_ / "prefs.sqlite3", level_));
        auto backend = std::make_unique<platform::RecordingAudioBackend>();
        // Taken before the move: the bank owns the backend from then on, and speaker_ only borrows
        // it.
        speaker_ = backend.get();
        Bank().SetBackend(std::move(backend));
    }
    platform::SoundBank& Bank() { return world_->GetSystem<platform::SoundBank>(); }
    int Heard(const std::string& sound) {
        return static_cast<int>(std::count_if(
            speaker_->Starts().begin(), speaker_->Starts().end(),
            [&](const auto& start) { return Bank().SoundOfClip(start.clip) == sound; }));
    }

    int level_ = 1;
    platform::RecordingAudioBackend* speaker_ = nullptr;
};

}  // namespace stumbrix::testing
