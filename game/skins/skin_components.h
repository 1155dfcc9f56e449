#pragma once
// Scene-file names of the skin module's components (fields documented at their registration).

namespace stumbrix {
void RegisterSkinComponents();
}
