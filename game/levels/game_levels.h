#pragma once
// The game's level list: content/settings/level_management.json. Each entry names its scene by
// content path (scenes/levels/<file>.json) and its level name by "sceneName" (the name the
// player, the objectives and the analytics see: "Tutorial Tap", "Tutorial Hold", ...).

#include <filesystem>
#include <string>
#include <vector>

namespace stumbrix {

// The list's scene paths in play order, relative to the content root (for the build list).
// An unreadable list logs its error and yields none.
std::vector<std::string> GameLevelScenePaths(const std::string& contentRoot);

// Puts a store where a returning player at the 1-based `level` of the order would be (solutions,
// tests and benchmarks start inside the order). False when the store cannot be written.
bool StoreStartLevel(const std::filesystem::path& storeFile, int level);

}  // namespace stumbrix
