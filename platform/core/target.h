#pragma once
// What the game is built for: a desktop, or a page in a browser (WebAssembly).
//
// A page may start no threads of its own without cross-origin isolation, which would keep it
// from being embedded anywhere: there the few helpers that would have a thread (the store's
// writer, the reminder scheduler) do their work in the frame instead.

namespace platform {

#if defined(__EMSCRIPTEN__)
inline constexpr bool kInBrowser = true;
#else
inline constexpr bool kInBrowser = false;
#endif

inline constexpr bool kThreadsAvailable = !kInBrowser;

}  // namespace platform
