// Prints docs/components.md, the fields of every component type from the descriptions beside
// the classes: build/component_fields > docs/components.md

#include <iostream>

#include "game/flow/game_boot.h"
#include "platform/core/fields.h"

int main() {
    stumbrix::RegisterGameComponents();
    std::cout << platform::ComponentFieldsMarkdown();
    return 0;
}
