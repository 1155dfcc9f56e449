/*
 * Reads numbers and JSON strictly, so that bad values do not slip into content. ParseDecimal
 * handles a lone number in text. For JSON, ParseJsonOrError calls ParseJsonChecked, which parses
 * with the callback from DropOutOfRangeNumbers; that callback tracks its place in a JsonPath,
 * replaces rejected numbers with null and throws on nesting that is too deep.
 */
#include "platform/core/checked_number.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/core/content_file.h"
#include "platform/core/log.h"

namespace platform {

using json = nlohmann::json;

namespace {

// Where the parser is, as "objects[2].layer".
struct JsonPath {
    struct Frame {
        bool array = false;
        std::string key;
        int index = -1;
        bool dropped = false;  // a list that lost an element goes as a whole
    };
    std::vector<Frame> frames;
    // Steps the index when a value or container begins inside a list, and does nothing inside an
    // object. Indexes start at -1, so the first element becomes 0.
    void Element() {
        if (!frames.empty() && frames.back().array) ++frames.back().index;
    }
    // Joins the frames from the outside in: key "objects", index 2, key "layer" give
    // "objects[2].layer". With no frames, as for a lone number, it says "the document".
    std::string Text() const {
        std::string out;
        for (const auto& f : frames) {
            if (f.array)
                out += "[" + std::to_string(f.index) + "]";
            else if (!f.key.empty())
                out += (out.empty() ? "" : ".") + f.key;
        }
        return out.empty() ? "the document" : out;
    }
};

}  // namespace

std::optional<double> ParseDecimal(std::string_view text) {
    std::string s(text);
    std::size_t digits = s.starts_with('-') ? 1 : 0;
    if (s.size() <= digits) return std::nullopt;
    char first = s[digits];
    // strtod would also take leading spaces, a plus sign, "inf" and "nan"; requiring a digit or
    // point first shuts them out. "-.5" passes.
    if (!(std::isdigit(static_cast<unsigned char>(first)) || first == '.')) return std::nullopt;
    // Keeps out hexadecimal such as "0x10", which strtod accepts.
    if (s.find_first_of("xXpP") != std::string::npos) return std::nullopt;
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
    // reject a good number.
    errno = 0;
    double value = std::strtod(s.c_str(), &end);
    // Text left over, as in "1.5abc", is refused, and so is a lone ".", where strtod consumes
    // nothing.
    if (end != s.c_str() + s.size() || errno == ERANGE) return std::nullopt;
    return value;
}

json::parser_callback_t DropOutOfRangeNumbers(std::string file) {
    // The parser may copy the callback; shared ownership keeps the copies on one path. The path
    // belongs to a single parse.
    auto path = std::make_shared<JsonPath>();
    return [path, file = std::move(file)](int depth, json::parse_event_t event, json& parsed) {
        const bool opens =
            event == json::parse_event_t::object_start || event == json::parse_event_t::array_start;
        // The outermost container has depth 0, so a limit of 3 would allow three levels and refuse
        // the fourth.
        if (opens && depth >= content_limits::kJsonDepth)
            throw JsonTooDeep(fmt::format("{}: nested more than {} levels deep; refused", file,
                                          content_limits::kJsonDepth));
        switch (event) {
            case json::parse_event_t::object_start:
                // Must come before the push, since the new container is itself an element of the
                // list around it.
                path->Element();
                path->frames.push_back({});
                break;
            case json::parse_event_t::array_start:
                path->Element();
                path->frames.push_back({true, {}, -1});
                break;
            case json::parse_event_t::object_end:
                if (!path->frames.empty()) path->frames.pop_back();
                break;
            case json::parse_event_t::array_end: {
                // Read before the frame is popped. Only this list becomes null; a list around it
                // keeps its length, with null in that place.
                bool dropped = !path->frames.empty() && path->frames.back().dropped;
                if (!path->frames.empty()) path->frames.pop_back();
                // [0, 1e300, 0] must not read as a shorter list: the field falls back instead.
                if (dropped) parsed = nullptr;
                break;
            }
            case json::parse_event_t::key:
                if (!path->frames.empty()) path->frames.back().key = parsed.get<std::string>();
                break;
            case json::parse_event_t::value:
                path->Element();
                // Integers pass unchecked. In an object only the field becomes null, while in a
                // list the frame is also marked so the whole list goes.
                if (parsed.is_number_float() && !CheckedFloat(parsed.get<double>())) {
                    Log::Error("Json", fmt::format("{}: {} is {}, out of range and is ignored",
                                                   file, path->Text(), parsed.dump()));
                    if (!path->frames.empty() && path->frames.back().array)
                        path->frames.back().dropped = true;
                    // Null reads as absent everywhere, where a discarded value would not.
                    parsed = nullptr;
                }
                break;
        }
        // Returning false would discard the value; true keeps it, including the nulls put in
        // above.
        return true;
    };
}

json ParseJsonChecked(const std::string& text, std::string file) {
    return json::parse(text, DropOutOfRangeNumbers(std::move(file)));
}

std::optional<json> ParseJsonOrError(const std::string& text, const std::string& file,
                                     std::string& error) {
    // Turns each of these exceptions into a message in error and an empty result. parse_error is a
    // kind of json::exception, so it has to be caught first to report the byte.
    try {
        return ParseJsonChecked(text, file);
    } catch (const json::parse_error& e) {
        error = fmt::format("{}: malformed JSON at byte {}: {}", file, e.byte, e.what());
    } catch (const JsonTooDeep& e) {
        error = e.what();
    } catch (const json::exception& e) {
        // A number past what a double holds (1e999) ends the parse without a place.
        error = fmt::format("{}: unreadable JSON: {}", file, e.what());
    }
    return std::nullopt;
}

}  // namespace platform
