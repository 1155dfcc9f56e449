// The settings reader: any document gives settings (defaults for what is missing or wrong).

#include <stdexcept>

#include "fuzz_input.h"
#include "game/flow/settings.h"
#include "platform/core/checked_number.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    stx_fuzz::QuietLog();
    nlohmann::json doc;
    try {
        doc = platform::ParseJsonChecked(std::string(reinterpret_cast<const char*>(data), size),
                                         "settings.json");
    } catch (const std::exception&) {
        return 0;
    }
    try {
        stumbrix::SettingsFromJson(doc, stumbrix::Settings{});
    } catch (const std::exception&) {
    }
    return 0;
}
