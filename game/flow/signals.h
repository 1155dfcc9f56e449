#pragma once
// The game container's flow signals. Screens only try-fire these; GameController answers them.
// Level signals (LevelStartSignal, LevelFinishedSignal, NextLevelSignal, RetryLevelSignal...)
// belong to level management; the player's own signals live with the player.

namespace stumbrix {

struct PlaySignal {};
struct HomeSignal {};

// Fired by the finish line, the win controllers and the rewarded skip; LevelController wins on it.
struct PlayerFinishSignal {
    bool RepositionCelebrationToPlayer = false;
};

struct CurrencyAwardSignal {};
struct SkipLevelSignal {};
struct StartRvSkipSignal {};
struct CancelRvSkipSignal {};
struct RvLoadedSignal {
    bool IsLoaded = false;
};
struct SkinPanelCloseSignal {};

}  // namespace stumbrix
