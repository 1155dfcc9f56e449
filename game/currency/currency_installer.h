#pragma once
// Binds the coin settings (content/installers/currency.json) and the coin views of the game
// scene: the counter the coins fly into and the view that flies them.

#include "library/currency/currency.h"

namespace platform::di {
class Container;
}

namespace stumbrix {

class CurrencyInstaller {
public:
    void InstallBindings(platform::di::Container& container);
    corvane::currency::CurrencySettings currencySettings;
};

// Reads {"currencySettings": {...}}; a missing or broken file is logged and gives the defaults.
corvane::currency::CurrencySettings LoadCurrencySettings(const std::string& path);

// Registers the coin and world component types and the installer with the scene loader.
void RegisterCurrencyAndWorldComponents();

}  // namespace stumbrix
