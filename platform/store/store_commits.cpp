/*
 * Ties batching to its own lifetime: each frame hands requested commits to the background, and
 * destruction flushes what is left before batching ends.
 */
#include "platform/store/store_commits.h"

#include "platform/store/preference_store.h"

namespace platform {

StoreCommits::StoreCommits() {
    PreferenceStore::BeginBatching();
}

StoreCommits::~StoreCommits() {
    Flush();
    PreferenceStore::EndBatching();
}

void StoreCommits::LateUpdate(World&) {
    PreferenceStore::CommitAllRequestedInBackground(PreferenceStore::kFrameWait);
}

bool StoreCommits::Flush() {
    return PreferenceStore::CommitAllRequested(PreferenceStore::kLongWait);
}

}  // namespace platform
