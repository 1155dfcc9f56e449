#pragma once
// Scene-file names of the level prop components.

namespace stumbrix {

// Registers every level prop type with platform::ComponentRegistry; safe to call again.
void RegisterPropComponents();

}  // namespace stumbrix
