#pragma once
// Scales a canvas by width on phones and by height on tablets.

#include "platform/core/object.h"

namespace corvane {

// On a canvas object with a CanvasScaler: at creation sets its match to 0 (width) on a phone
// and to 1 (height) otherwise.
class ScaleCanvasForTablet : public platform::Component {
public:
    void Awake() override;
};

}  // namespace corvane
