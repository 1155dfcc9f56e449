#pragma once
// The game booted from a fresh, empty store (removed afterwards) with the autoplayer holding
// the finger, as `stumbrix --autoplay hold` plays: a run starts at the first level of the game's
// own level list, as a new player does, or at a given one, as `--start-level` does.

#include <filesystem>
#include <memory>
#include <string>

#include "game/autoplay/autoplayer.h"
#include "game/flow/game_boot.h"
#include "platform/core/world.h"

namespace bench {

class HeldRun {
public:
    // fastLoading: skip the loading screen's minimum time (for benches that only want a level).
    // startLevel: the 1-based place in the level order to start at (0: the first).
    HeldRun(const std::string& name, bool fastLoading, int startLevel = 0);
    ~HeldRun();
    HeldRun(const HeldRun&) = delete;
    HeldRun& operator=(const HeldRun&) = delete;

    bool Ok() const { return session_ != nullptr; }
    platform::World& world() { return *world_; }
    stumbrix::GameSession& session() { return *session_; }
    // The per-frame hook: this frame's touches.
    void Step() { autoplayer_->Step(); }
    int Levels() const { return levels_; }
    int Finished() const { return finished_; }
    int Won() const { return won_; }

private:
    std::filesystem::path data_;
    std::unique_ptr<platform::World> world_;
    std::unique_ptr<stumbrix::GameSession> session_;
    std::unique_ptr<stumbrix::Autoplayer> autoplayer_;
    int levels_ = 0, finished_ = 0, won_ = 0;
};

}  // namespace bench
