#pragma once
// For the targets that build objects with UI components: the types are registered once a process.

#include "platform/ui/ui_system.h"

namespace stx_fuzz {

inline void RegisterUiComponentsOnce() {
    static const bool once = [] {
        platform::RegisterUiComponents();
        return true;
    }();
    (void)once;
}

}  // namespace stx_fuzz
