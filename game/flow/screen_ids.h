#pragma once
// Identifiers of the plain screens the game scene provides, bound as ScreenController with an id
// and found in the scene by object name.

namespace stumbrix::screen_ids {

inline constexpr const char* kFade = "Fade Screen";
inline constexpr const char* kTutorialTap = "Tutorial Tap Screen";
inline constexpr const char* kTutorialHold = "Tutorial Hold Screen";
inline constexpr const char* kWorldProgress = "World Progress Screen";
inline constexpr const char* kOverlayFade = "Overlay Fade Screen";
inline constexpr const char* kWorldProgressionSub = "World Progression Sub Screen";
inline constexpr const char* kUltimateCharacter = "Ultimate Character Screen";

}  // namespace stumbrix::screen_ids
