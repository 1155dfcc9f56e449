#pragma once
// The player container: blood (when enabled), sound, curve players and one state machine per
// foot, each in a sub-container of its own that hands out fresh foot states.

namespace platform::di {
class Container;
}

namespace stumbrix {

struct Settings;

class PlayerInstaller {
public:
    void InstallBindings(platform::di::Container& container);
    void Inject(platform::di::Container& container);
    const Settings* settings = nullptr;
};

class LeftFootInstaller {
public:
    void InstallBindings(platform::di::Container& container);
};

class RightFootInstaller {
public:
    void InstallBindings(platform::di::Container& container);
};

// The input sub-container: one InputController and the scene's "Default" filter.
class InputInstaller {
public:
    void InstallBindings(platform::di::Container& container);
};

}  // namespace stumbrix
