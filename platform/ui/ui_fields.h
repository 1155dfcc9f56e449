#pragma once
// Field shapes several UI components share in scene files: the nine anchors by name and a
// padding given as one number, [left, right, top, bottom] or {left, right, top, bottom}.

#include <string>
#include <utility>
#include <vector>

#include "platform/core/fields.h"
#include "platform/ui/layout.h"
#include "platform/ui/text.h"

namespace platform::ui_fields {

const std::vector<std::pair<std::string, TextAnchor>>& Anchors();
Padding ReadPadding(const FieldReader& f);

}  // namespace platform::ui_fields
