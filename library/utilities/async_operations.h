#pragma once
// Engine asynchronous operations (scene loads and unloads) as promises.

#include <memory>

#include "platform/async/promise.h"
#include "platform/core/scene.h"

namespace corvane {

class AsyncOperations {
public:
    // Resolved when the engine reports the operation complete; a failed operation (a broken
    // scene file) rejects with its error instead of passing for a success. A null operation
    // rejects.
    static platform::Promise<> GetPromise(
        const std::shared_ptr<platform::AsyncOperation>& operation);
};

}  // namespace corvane
