#pragma once
// A message for a player who started the game from a desktop and sees no terminal: shown in a
// box of its own, before any game window exists (or when none can be made).

#include <string>

namespace platform {

// Blocks until the player closes the box; false when no box could be shown (no display).
bool ShowErrorMessageBox(const std::string& title, const std::string& message);

}  // namespace platform
