#pragma once
// Builds and boots the whole game into a World: registers components, sets the scene build list,
// opens the preference store, loads the bootstrap scene (which loads the game scene) and installs
// the game container. main() and the flow tests take this same path.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/flow/game_controller.h"
#include "platform/sdk/sdk_config.h"
#include "platform/ui/draw_list.h"

namespace platform {
class World;
namespace di {
class Container;
}
}  // namespace platform

namespace platform {
class FieldReader;
}
namespace corvane::screens {
class ScreenController;
}

namespace stumbrix {

struct GameOptions {
    // Folder of the preference store (and the data log); empty = the platform's default.
    std::string dataFolder;
    // Content root; empty = the folder found by platform::ContentFolder().
    std::string contentRoot;
    bool recordMode = false;
    // Skip the minimum loading-screen time (tests).
    bool fastLoading = false;
    // How the publisher SDK behaves. Unset: one that stays out of a test's way (ready at
    // once, consent already given, no interstitial fills); the executable always sets it.
    std::optional<platform::SdkConfig> sdk;
};

// What the autoplayer and the tests see of the flow.
enum class FlowScreen { None, Loading, Main, Gameplay, Win, Settings };

class GameSession {
public:
    virtual ~GameSession() = default;
    // Null until the game scene is wired.
    virtual platform::di::Container* GameContainer() const = 0;
    virtual GameController* Controller() const = 0;
    // The topmost screen that is shown (or showing).
    virtual FlowScreen CurrentScreen() const = 0;
    virtual bool IsLevelPlaying() const = 0;
    virtual std::string CurrentLevelName() const = 0;
    // Screen rectangle (pixels, origin bottom-left) of a shown, interactable button, by role:
    // "Play", "Next", "Retry", "Home", "Settings". False when it is not on screen.
    virtual bool FindButtonRect(const std::string& role, platform::ScreenRect& rect) const = 0;
    virtual void SetLevelFinishedCallback(std::function<void(const LevelFinishedInfo&)> cb) = 0;
    // Reports the finished levels whose progress is committed; the frame loop does it on its
    // own, a host calls it once more after quitting (the quit commits what was left).
    virtual void ReportStoredFinishes() = 0;
    // Finished levels not reported because they could not be stored.
    virtual size_t UnreportedFinishes() const = 0;
};

// Registers every game component type with the scene loader (idempotent).
void RegisterGameComponents();
// The authored fields every screen shares, for the registration of each screen kind.
void ReadScreenBase(corvane::screens::ScreenController& screen, const platform::FieldReader& f);
// The scenes by build index: bootstrap, game scene, then the levels in play order.
std::vector<std::string> GameSceneBuildList(const std::string& contentRoot);
// Boots the game; tick the world afterwards. The session lives as long as the returned object.
std::unique_ptr<GameSession> BootGame(platform::World& world, const GameOptions& options);

}  // namespace stumbrix
