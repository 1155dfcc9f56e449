#pragma once
// Rich-text markup of UI texts: <color=#RRGGBB[AA]>..</color> (also a quoted value, a few
// colour names, or the short form <#RRGGBB>), <link="id">..</link>, <b>..</b>. Tags nest. A tag
// that is not understood, or a closing tag with nothing open, stays in the text as written.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace platform {

struct TextRun {
    std::string text;  // UTF-8
    Color color;
    bool hasColor = false;  // from a colour tag rather than the base colour
    bool bold = false;
    std::string link;  // id of the enclosing link, or empty
    bool operator==(const TextRun&) const = default;
};

// Splits markup into runs of one style; neighbouring runs of the same style are merged.
std::vector<TextRun> ParseRichText(std::string_view markup, Color baseColor);
// The plain text a markup shows.
std::string StripRichText(std::string_view markup);

}  // namespace platform
