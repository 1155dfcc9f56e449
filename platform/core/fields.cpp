/*
 * Turns values into the text the docs show as defaults, and builds the Markdown page of component
 * fields. For each described type, ComponentFieldsMarkdown makes a prototype and writes a table
 * row per named field, its default usually coming from a Show overload. Types that yield no rows
 * are gathered into one closing list.
 */
#include "platform/core/fields.h"

#include <algorithm>
#include <cmath>

namespace platform::fields {

std::string Show(float v) {
    return fmt::format("{}", v);
}
std::string Show(int v) {
    return fmt::format("{}", v);
}
std::string Show(bool v) {
    return v ? "true" : "false";
}
// Empty text gives no quotes, so the table's default cell stays blank.
std::string Show(const std::string& v) {
    return v.empty() ? "" : fmt::format("\"{}\"", v);
}
std::string Show(Vec2 v) {
    return fmt::format("[{}, {}]", v.x, v.y);
}
std::string Show(Vec3 v) {
    return fmt::format("[{}, {}, {}]", v.x, v.y, v.z);
}
std::string Show(Quat q) {
    Vec3 e = q.EulerAngles();
    // Euler angles come back as floats a hair off whole degrees.
    auto round = [](float a) { return std::round(a * 1000.0f) / 1000.0f + 0.0f; };
    // 89.99999 becomes 90, and the added 0.0f turns a negative zero, which would print as -0, into
    // 0.
    return fmt::format("[{}, {}, {}]", round(e.x), round(e.y), round(e.z));
}
std::string Show(Color c) {
    auto byte = [](float v) {
        // Clamping first keeps each channel to two hex digits: 0.5 gives 127.5, rounded to 128 and
        // printed as 80.
        return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    };
    // Tested after rounding, so an alpha of 0.999 (254.7, rounded to 255) also counts as opaque.
    if (byte(c.a) == 255)
        return fmt::format("\"#{:02X}{:02X}{:02X}\"", byte(c.r), byte(c.g), byte(c.b));
    return fmt::format("\"#{:02X}{:02X}{:02X}{:02X}\"", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

}  // namespace platform::fields

namespace platform {

void Component::Describe(Fields<Component>) {}

std::string ComponentFieldsMarkdown() {
    std::string out =
        "# Component fields\n\n"
        "The fields a scene or template file may give each component (docs/scene-format.md), as\n"
        "each class describes them in its `Describe` beside it, with what a field holds and its\n"
        "default. Written by `build/component_fields > docs/components.md`; a test fails while\n"
        "this file and the descriptions differ. Components still read by a function of their\n"
        "registrar (the props, the player, skins, currency, ad-free time, rendering) document "
        "their\n"
        "fields there.\n";
    std::string bare;
    for (const auto& type : ComponentRegistry::Instance().Described()) {
        std::unique_ptr<Component> prototype = type.prototype();
        std::string rows;
        for (const FieldDef& field : *type.fields) {
            if (field.name.empty()) continue;  // a step run after the fields
            // Reference and custom fields start with a null function here, and calling an empty
            // std::function throws.
            std::string shown = field.shownDefault ? field.shownDefault(*prototype) : "";
            rows += fmt::format("| `{}` | {} | {} | {} |\n", field.name, field.kind,
                                shown.empty() ? "" : "`" + shown + "`", field.note);
        }
        // Also true of a type whose list holds only steps run after the fields.
        if (rows.empty()) {
            bare += (bare.empty() ? "" : ", ") + fmt::format("`{}`", type.name);
            continue;
        }
        out +=
            fmt::format("\n## {}\n\n| field | holds | default | |\n| --- | --- | --- | --- |\n{}",
                        type.name, rows);
    }
    if (!bare.empty()) out += "\n## Without fields\n\n" + bare + "\n";
    return out;
}

}  // namespace platform
