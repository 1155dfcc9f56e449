#pragma once
// Puts the localized text for a key into the Text on the same object whenever it is enabled
// (static labels: "Play", "Settings"). A missing key leaves the authored text and is logged by
// the localization service.

#include <string>

#include "platform/core/object.h"

namespace platform {

class LocalizedText : public Component {
public:
    static void Describe(Fields<LocalizedText> f);
    std::string key;
    void OnEnable() override { Refresh(); }
    void Refresh();
};

}  // namespace platform
