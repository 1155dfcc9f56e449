#pragma once
// Whether the game may start threads of its own. A browser page may not without cross-origin
// isolation, which would keep it from being embedded anywhere: there the few helpers that would
// have a thread (the store's writer, the reminder scheduler) do their work in the frame instead.

namespace platform {

#if defined(__EMSCRIPTEN__)
inline constexpr bool kThreadsAvailable = false;
#else
inline constexpr bool kThreadsAvailable = true;
#endif

}  // namespace platform
