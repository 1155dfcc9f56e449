#pragma once
// Gathers every preference-store commit of a frame into one at the frame's end. Models and
// controllers call Save() as they always did; while this system lives in a world, those saves
// wait for the end of the frame, so everything one frame changes (a won level's index,
// progression, tries, world and skin progress) is committed together or not at all. The commit
// is written by the store's writer thread, so the frame waits for no disk. A store locked by
// another program is waited for only briefly and tried again next frame; nothing is dropped. At
// quit and when the world ends, what is left is committed with a longer wait.

#include "platform/core/world.h"

namespace platform {

class StoreCommits final : public System {
public:
    StoreCommits();
    ~StoreCommits() override;
    StoreCommits(const StoreCommits&) = delete;
    StoreCommits& operator=(const StoreCommits&) = delete;

    // After every other system's LateUpdate.
    int Order() const override { return 1 << 30; }
    void LateUpdate(World&) override;
    void OnQuit(World&) override { Flush(); }
    // Commits what waits now, with the long wait; false when a store could not be written.
    bool Flush();
};

}  // namespace platform
