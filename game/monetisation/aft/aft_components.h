#pragma once
// Scene-file registration of the ad-free-time components.

namespace stumbrix::aft {
void RegisterAftComponents();
}
