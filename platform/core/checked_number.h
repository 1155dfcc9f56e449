#pragma once
// Narrowing of numbers read from files. A double outside the target's range (1e20 for an int,
// 1e300 for a float, NaN) has no value there; converting it anyway is undefined behaviour, so
// readers ask first and fall back with an error.

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

// The whole part of `value` when it fits an int.
inline std::optional<int> CheckedInt(double value) {
    // Written as a negated "inside" test so that NaN lands outside.
    if (!(value > static_cast<double>(std::numeric_limits<int>::min()) - 1.0 &&
          value < static_cast<double>(std::numeric_limits<int>::max()) + 1.0))
        return std::nullopt;
    return static_cast<int>(value);
}

// `value` as a float when it is finite and within a float's range.
inline std::optional<float> CheckedFloat(double value) {
    if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max())
        return std::nullopt;
    return static_cast<float>(value);
}

// A document nested deeper than content_limits::kJsonDepth: refused while it is parsed, since
// copying, comparing or walking it recursively would overflow the stack.
class JsonTooDeep : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// `text` as a double when the whole of it is a decimal number ("1.5", "-2e3", ".5"): no spaces,
// no sign but a leading minus, no hexadecimal, no "inf" or "nan". Not every standard library
// the game builds with has std::from_chars for floating point.
std::optional<double> ParseDecimal(std::string_view text);

// A parser callback that turns numbers no reader could narrow to a float (1e300, overflowing
// literals) into null, with an error naming the file and the field, so that field (or the list
// holding the number) takes its default. A document nested too deeply throws JsonTooDeep,
// naming the file and the depth.
nlohmann::json::parser_callback_t DropOutOfRangeNumbers(std::string file);

// nlohmann::json::parse with that filter; throws on malformed text as parse does, and
// JsonTooDeep.
nlohmann::json ParseJsonChecked(const std::string& text, std::string file);
// The same without throwing: nothing, with `error` naming the file and the fault.
std::optional<nlohmann::json> ParseJsonOrError(const std::string& text, const std::string& file,
                                               std::string& error);

}  // namespace platform
