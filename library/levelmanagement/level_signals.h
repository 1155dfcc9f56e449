#pragma once
// The level signals. All are sent with TryFire on the level's own hub, so a level works even
// where nobody declared them; where each is declared and who answers it is the composition
// root's business.

namespace corvane {

class AbstractLevel;

struct LevelStartSignal {};

struct LevelFinishedSignal {
    AbstractLevel* Level = nullptr;
    bool Success = false;
};

struct LevelActivatedSignal {
    bool IsActivated = false;
};

struct LevelResetSignal {};

// Try-fired when the level list wraps; declared nowhere, so it reaches nobody.
struct LevelWrapSignal {};

// Fired by the win and gameplay screens.
struct NextLevelSignal {};
struct RetryLevelSignal {};

}  // namespace corvane
