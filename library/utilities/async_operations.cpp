/*
 * Bridges an engine operation's completion callback to a promise. The callback and the caller hold
 * copies of one promise, so settling it in the callback reaches whoever waits on the returned one.
 */
#include "library/utilities/async_operations.h"

namespace corvane {

platform::Promise<> AsyncOperations::GetPromise(
    const std::shared_ptr<platform::AsyncOperation>& operation) {
    if (!operation) return platform::Promise<>::Rejected("AsyncOperation is null");
    platform::Promise<> promise;
    // The promise keeps the operation alive until it reports.
    operation->OnCompleted([promise, operation](platform::AsyncOperation& op) mutable {
        if (!promise.IsPending()) return;
        if (op.Failed())
            promise.Reject(op.Error());
        else
            promise.Resolve();
    });
    return promise;
}

}  // namespace corvane
