#pragma once
// Switches the engine's quality level at creation when told to.

#include "platform/core/object.h"

namespace corvane {

class SetQualitySettings : public platform::Component {
public:
    bool overrideQualityLevel = false;
    int qualityLevel = 0;  // index into the engine's quality level names

    void Awake() override;
};

}  // namespace corvane
