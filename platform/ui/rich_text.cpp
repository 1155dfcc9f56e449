/*
 * Turns markup into styled runs in a single left-to-right scan. Text gathers in a pending string;
 * an accepted tag first flushes it under the style in force so far and then changes the style.
 * Colours and links are stacks and bold is a counter, so each kind closes independently of how it
 * is interleaved with the others. Stripping uses the same parser, so both agree on what counts as
 * a tag.
 */
#include "platform/ui/rich_text.h"

#include <optional>

namespace platform {

namespace {

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Accepts a hash followed by 6 or 8 hex digits, or an exact lower-case name from the table. A null
// result makes the caller keep the tag as text.
std::optional<Color> ParseColour(std::string_view v) {
    if (!v.empty() && v[0] == '#') {
        v.remove_prefix(1);
        if (v.size() != 6 && v.size() != 8) return std::nullopt;
        // Alpha starts at 1 and stays there when only six digits are given.
        float ch[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < v.size(); i += 2) {
            int hi = Hex(v[i]), lo = Hex(v[i + 1]);
            if (hi < 0 || lo < 0) return std::nullopt;
            // Each digit pair becomes one channel: 80 is 8 * 16 + 0 = 128, or about 0.502.
            ch[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        return Color{ch[0], ch[1], ch[2], ch[3]};
    }
    struct Named {
        std::string_view name;
        Color c;
    };
    static constexpr Named kNames[] = {
        {"white", {1, 1, 1, 1}},      {"black", {0, 0, 0, 1}},
        {"red", {1, 0, 0, 1}},        {"green", {0, 0.5f, 0, 1}},
        {"blue", {0, 0, 1, 1}},       {"yellow", {1, 0.92f, 0.016f, 1}},
        {"orange", {1, 0.65f, 0, 1}}, {"purple", {0.5f, 0, 0.5f, 1}},
    };
    for (auto& n : kNames)
        if (n.name == v) return n.c;
    return std::nullopt;
}

// The value after '=' in a tag body, without quotes; nothing when the quotes do not match.
std::optional<std::string_view> TagValue(std::string_view body, std::string_view name) {
    // The length test demands at least one character after the equals sign. An empty pair of
    // quotes passes it and yields an empty value.
    if (body.size() <= name.size() + 1 || body.substr(0, name.size()) != name ||
        body[name.size()] != '=')
        return std::nullopt;
    std::string_view v = body.substr(name.size() + 1);
    if (!v.empty() && (v.front() == '"' || v.front() == '\'')) {
        if (v.size() < 2 || v.back() != v.front()) return std::nullopt;
        v = v.substr(1, v.size() - 2);
    }
    return v;
}

}  // namespace

std::vector<TextRun> ParseRichText(std::string_view s, Color baseColor) {
    std::vector<TextRun> runs;
    std::vector<Color> colours;
    std::vector<std::string> links;
    int bold = 0;
    std::string pending;
    auto flush = [&] {
        if (pending.empty()) return;
        TextRun run;
        run.text = std::move(pending);
        run.hasColor = !colours.empty();
        run.color = run.hasColor ? colours.back() : baseColor;
        run.bold = bold > 0;
        run.link = links.empty() ? std::string() : links.back();
        // A moved-from string has unspecified content, so it is cleared before more text is
        // gathered.
        pending.clear();
        // Tags that change nothing, such as bold closed and reopened at once, would otherwise
        // split the text into equal neighbouring runs.
        if (!runs.empty() && runs.back().color == run.color && runs.back().bold == run.bold &&
            runs.back().link == run.link && runs.back().hasColor == run.hasColor)
            runs.back().text += run.text;
        else
            runs.push_back(std::move(run));
    };
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] != '<') {
            // Copying byte by byte keeps UTF-8 intact, since no byte of a multi-byte sequence
            // equals an ASCII bracket.
            pending += s[i++];
            continue;
        }
        size_t close = s.find('>', i + 1);
        size_t nextOpen = s.find('<', i + 1);
        if (close == std::string_view::npos ||
            (nextOpen != std::string_view::npos && nextOpen < close)) {
            // An opening bracket that is never closed, or is followed by another before its close,
            // is plain text. Advancing by one lets the later bracket still start a tag.
            pending += s[i++];
            continue;
        }
        std::string_view body = s.substr(i + 1, close - i - 1);
        bool taken = true;
        if (auto v = TagValue(body, "color")) {
            if (auto c = ParseColour(*v)) {
                flush();
                colours.push_back(*c);
            } else {
                taken = false;
            }
        } else if (!body.empty() && body[0] == '#') {
            // The short form <#RRGGBB>, closed by </color>.
            if (auto c = ParseColour(body)) {
                // The flush must come before the push, or text written ahead of the tag would take
                // the new colour.
                flush();
                colours.push_back(*c);
            } else {
                taken = false;
            }
        } else if (body == "/color") {
            if (colours.empty())
                taken = false;
            else
                flush(), colours.pop_back();
        } else if (auto v = TagValue(body, "link")) {
            flush();
            links.emplace_back(*v);
        } else if (body == "/link") {
            if (links.empty())
                taken = false;
            else
                flush(), links.pop_back();
        } else if (body == "b") {
            flush();
            // Counting rather than setting a flag keeps text bold after an inner closing tag while
            // an outer one is still open.
            ++bold;
        } else if (body == "/b") {
            if (bold == 0)
                taken = false;
            else
                flush(), --bold;
        } else {
            taken = false;
        }
        if (taken) {
            i = close + 1;
        } else {
            // Only the bracket is emitted here; the rest of the rejected tag is then read as
            // ordinary characters.
            pending += s[i++];
        }
    }
    // Emits the text after the last tag. Styles left open simply last to the end of the input.
    flush();
    return runs;
}

std::string StripRichText(std::string_view markup) {
    std::string out;
    for (auto& run : ParseRichText(markup, Color::White())) out += run.text;
    return out;
}

}  // namespace platform
