#pragma once
// Opens the link under a click on its text (link markup) through the platform's URL opener.

#include "platform/core/object.h"

namespace stumbrix {

class HyperLinkOpener : public platform::Component {
public:
    void Start() override;
};

}  // namespace stumbrix
