/*
 * Batching lasts as long as this object; each late update requests a background commit, then
 * passes the store's current problem to the player notice.
 */
#include "platform/store/store_commits.h"

#include "platform/core/player_notice.h"
#include "platform/store/preference_store.h"

namespace platform {

StoreCommits::StoreCommits() {
    PreferenceStore::BeginBatching();
}

StoreCommits::~StoreCommits() {
    // Runs before batching ends; its result is ignored.
    Flush();
    PreferenceStore::EndBatching();
}

void StoreCommits::LateUpdate(World& world) {
    PreferenceStore::CommitAllRequestedInBackground(PreferenceStore::kFrameWait);
    std::string problem = PreferenceStore::SavingProblem();
    if (!problem.empty())
        problem =
            "Progress is not being saved: " + problem + ". It is kept, and saving is tried again.";
    // With no problem, an existing notice still gets the empty text, replacing an earlier warning.
    if (!problem.empty() || world.FindSystem<PlayerNotice>())
        world.GetSystem<PlayerNotice>().Set(std::move(problem));
}

bool StoreCommits::Flush() {
    return PreferenceStore::CommitAllRequested(PreferenceStore::kLongWait);
}

}  // namespace platform
