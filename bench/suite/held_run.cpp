/*
 * Boots the game on a data folder of its own under the temp directory, named by run and process
 * id, attaches the autoplayer and counts finished and won levels through a session callback.
 */
#include "bench/suite/held_run.h"

#include <fmt/format.h>
#include <unistd.h>

#include "game/levels/game_levels.h"
#include "platform/audio/sound_bank.h"
#include "platform/core/scene.h"

namespace bench {

HeldRun::HeldRun(const std::string& name, bool fastLoading, int startLevel)
    : data_(std::filesystem::temp_directory_path() /
            fmt::format("stumbrix-{}-{}", name, getpid())) {
    std::filesystem::remove_all(data_);
    std::filesystem::create_directories(data_);
    // The start level must be in the store before BootGame opens the folder. On failure world_
    // stays null, so callers check Ok() before using world() or session().
    if (startLevel > 0 && !stumbrix::StoreStartLevel(data_ / "prefs.sqlite3", startLevel)) return;
    world_ = std::make_unique<platform::World>();
    world_->random().Seed(20261222);  // the executable's default seed
    world_->GetSystem<platform::SoundBank>().useAudioDevice = false;
    stumbrix::GameOptions options;
    options.dataFolder = data_.string();
    options.fastLoading = fastLoading;
    session_ = stumbrix::BootGame(*world_, options);
    if (!session_) return;
    levels_ =
        static_cast<int>(stumbrix::GameLevelScenePaths(world_->scenes().ContentRoot()).size());
    autoplayer_ = std::make_unique<stumbrix::Autoplayer>(
        *world_, *session_, *stumbrix::AutoplayStrategy::Parse("hold"));
    session_->SetLevelFinishedCallback([this](const stumbrix::LevelFinishedInfo& info) {
        ++finished_;
        won_ += info.success ? 1 : 0;
    });
}

HeldRun::~HeldRun() {
    // The autoplayer was built on the session and the world, and the session on the world, so they
    // go in that order.
    autoplayer_.reset();
    session_.reset();
    world_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(data_, ignored);
}

}  // namespace bench
