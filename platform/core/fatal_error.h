#pragma once
// Content the game cannot run with (its boot or game scene, its settings, every level) ends the
// run instead of leaving the player on a screen that never changes. The first report wins: it
// is logged as an error; a windowed host then shows it on an error screen until the window is
// closed, a headless host stops; both exit non-zero. Reports name the file and the place.
//
//   platform::FatalError::Report(world, "BootGame", "scenes/bootstrap.json: ...");

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/world.h"

namespace platform {

class FatalError final : public System {
public:
    FatalError();
    ~FatalError() override;
    FatalError(const FatalError&) = delete;
    FatalError& operator=(const FatalError&) = delete;

    static void Report(World& world, std::string_view sender, const std::string& message);
    // The reported message, if any, in the world (nothing when no report was made).
    static const std::optional<std::string>& Of(World& world);
    const std::optional<std::string>& Message() const { return message_; }
    // The first error logged since this system was made, for reports that only know that
    // something went wrong on the way.
    const std::string& FirstLoggedError() const { return firstLoggedError_; }

private:
    std::optional<std::string> message_;
    std::string firstLoggedError_;
    int sink_ = -1;
};

}  // namespace platform
