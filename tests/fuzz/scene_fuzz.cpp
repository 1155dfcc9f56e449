// Scene and template documents: JSON parsing with the number checks, then building objects and
// UI components from it, as a scene and as a template that may include itself.

#include <stdexcept>

#include "fuzz_input.h"
#include "platform/core/scene.h"
#include "platform/core/world.h"
#include "ui_components.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    stx_fuzz::QuietLog();
    stx_fuzz::RegisterUiComponentsOnce();
    auto doc = stx_fuzz::ParseJson(data, size, "fuzz.json");
    if (!doc) return 0;
    platform::World world;
    try {
        world.scenes().LoadSceneFromJson(*doc, "Fuzz");
    } catch (const std::exception&) {
    }
    try {
        world.scenes().RegisterTemplate("Fuzz", *doc);
        world.scenes().Instantiate("Fuzz");
    } catch (const std::exception&) {
    }
    world.Tick(1.0f / 60.0f);
    return 0;
}
