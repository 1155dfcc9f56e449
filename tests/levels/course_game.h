#pragma once
// The real game started on one level of the order from a fresh store, every sound it plays
// written down.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "flow/booted_game.h"
#include "game/levels/game_levels.h"
#include "platform/audio/sound_bank.h"

namespace stumbrix::testing {

class CourseGame : public GameOnDisk {
protected:
    // The 1-based place of a level in the shipped order, by its name, so that a test follows
    // its level when the order changes.
    static int PlaceOf(const std::string& levelName) {
        std::ifstream in(std::string(STX_SOURCE_DIR) + "/content/settings/level_management.json");
        auto order = nlohmann::json::parse(in, nullptr, false);
        if (order.is_object() && order.contains("orderedLevels")) {
            int place = 1;
            for (const auto& entry : order["orderedLevels"]) {
                if (entry.value("sceneName", "") == levelName) return place;
                ++place;
            }
        }
        ADD_FAILURE() << levelName << " is not in the level order";
        return 1;
    }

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
