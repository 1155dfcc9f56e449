// The settings reader: any document gives settings (defaults for what is missing or wrong).

#include <stdexcept>

#include "fuzz_input.h"
#include "game/flow/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    stx_fuzz::QuietLog();
    auto doc = stx_fuzz::ParseJson(data, size, "settings.json");
    if (!doc) return 0;
    try {
        stumbrix::SettingsFromJson(*doc, stumbrix::Settings{});
    } catch (const std::exception&) {
    }
    return 0;
}
