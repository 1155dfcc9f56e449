/*
 * Looks up player texts by key in per-language tables, reading a language's JSON file the first
 * time that language is needed. Lookups go through TableOf, which calls LoadFile on a miss;
 * LoadFile checks and parses the file, and LoadFromJson fills the table. Every load attempt leaves
 * an entry in tables_, empty on failure, so a bad file is not read again on each lookup. Format
 * works on its pattern alone and touches none of this state.
 */
#include "platform/localization/localization.h"

#include "platform/core/checked_number.h"
#include "platform/core/content_file.h"
#include "platform/core/content_folder.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"

namespace platform {

// The folder is chosen once, here: a content root that changes later does not move directory_.
Localization::Localization() {
    if (World::HasCurrent() && !World::Current().scenes().ContentRoot().empty())
        directory_ = World::Current().scenes().ContentRoot() + "/localization";
    else
        directory_ = ContentFolder() + "/localization";
}

// With the tables dropped, the next lookup reads from the new folder; tables given through
// LoadFromJson are lost too. Clearing warned_ lets missing keys be reported again.
void Localization::SetDirectory(std::string directory) {
    directory_ = std::move(directory);
    tables_.clear();
    warned_.clear();
}

// Loading here brings file errors out now and not at the first Get. The language becomes current
// even when its file fails.
void Localization::SetLanguage(const std::string& language) {
    language_ = language;
    TableOf(language);
}

// The old table goes first, so a failed reload leaves an empty table, not the previous texts.
bool Localization::Reload(const std::string& language) {
    tables_.erase(language);
    return LoadFile(language);
}

void Localization::LoadFromJson(const std::string& language, const nlohmann::json& doc) {
    Table table;
    const nlohmann::json* texts = &doc;
    // Without a "texts" member the document itself is the table, so {"A": "x"} loads one text.
    if (doc.is_object() && doc.contains("texts")) texts = &doc["texts"];
    if (!texts->is_object()) {
        Log::Error(*this, "Language \"" + language + "\" has no table of texts");
        tables_[language] = {};
        return;
    }
    for (auto& [key, value] : texts->items()) {
        if (value.is_string())
            table[key] = value.get<std::string>();
        else
            Log::Error(*this, "Language \"" + language + "\": the text of \"" + key +
                                  "\" is not a string and is left out");
    }
    tables_[language] = std::move(table);
}

bool Localization::LoadFile(const std::string& language) {
    // Language codes name files; anything else would reach outside the folder.
    bool safe = !language.empty() && language.size() <= 16;
    // The cast is needed because isalnum is undefined for a negative char, which a UTF-8 byte may
    // be.
    for (char c : language)
        safe = safe && (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_');
    if (!safe) {
        Log::Error(*this, "Not a language code: \"" + language + "\"");
        tables_[language] = {};
        return false;
    }
    std::string path = directory_ + "/" + language + ".json";
    std::string error;
    auto text = ReadBoundedFile(path, content_limits::kJsonFileBytes, error);
    if (!text) {
        Log::Error(*this, "No language file " + path + " (" + error + ")");
        tables_[language] = {};
        return false;
    }
    auto doc = ParseJsonOrError(*text, path, error);
    if (!doc) {
        Log::Error(*this, "Broken language file " + path + ": not valid JSON (" + error + ")");
        tables_[language] = {};
        return false;
    }
    LoadFromJson(language, *doc);
    return true;
}

// Relies on LoadFile storing an entry on each of its paths; an early return without one would
// dereference end() here. The reference survives loading another language, because unordered_map
// keeps its elements in place when it grows.
const Localization::Table& Localization::TableOf(const std::string& language) {
    auto it = tables_.find(language);
    if (it == tables_.end()) {
        LoadFile(language);
        it = tables_.find(language);
    }
    return it->second;
}

std::optional<std::string> Localization::Get(std::string_view key) {
    std::string k(key);
    const Table& current = TableOf(language_);
    if (auto it = current.find(k); it != current.end()) return it->second;
    if (language_ != kFallbackLanguage) {
        const Table& fallback = TableOf(kFallbackLanguage);
        if (auto it = fallback.find(k); it != fallback.end()) {
            // insert tells whether the pair is new, so each language and key warns once.
            if (warned_.insert(language_ + "/" + k).second)
                Log::Warning(*this, "No \"" + language_ + "\" text for \"" + k + "\", using \"" +
                                        kFallbackLanguage + "\"");
            return it->second;
        }
    }
    if (warned_.insert(k).second) Log::Warning(*this, "No text for the key \"" + k + "\"");
    return std::nullopt;
}

bool Localization::Has(std::string_view key) {
    std::string k(key);
    if (TableOf(language_).contains(k)) return true;
    return language_ != kFallbackLanguage && TableOf(kFallbackLanguage).contains(k);
}

std::optional<std::string> Localization::GetFormatted(std::string_view key,
                                                      std::initializer_list<std::string> args) {
    auto text = Get(key);
    if (!text) return std::nullopt;
    return Format(*text, args);
}

std::string Localization::Format(std::string_view pattern,
                                 std::initializer_list<std::string> args) {
    std::string out;
    const std::string* list = args.begin();
    size_t n = args.size();
    for (size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        // Doubled braces come before placeholders: "{{0}}" gives "{", "0" and "}", so the result
        // shows "{0}".
        if ((c == '{' || c == '}') && i + 1 < pattern.size() && pattern[i + 1] == c) {
            out += c;
            ++i;
            continue;
        }
        if (c == '{') {
            size_t close = pattern.find('}', i);
            if (close != std::string_view::npos && close > i + 1) {
                std::string_view inside = pattern.substr(i + 1, close - i - 1);
                // At most three digits, so a usable index never passes 999. Another character
                // spoils index, but digits is then false and index goes unused.
                bool digits = !inside.empty() && inside.size() < 4;
                size_t index = 0;
                for (char d : inside) {
                    digits = digits && d >= '0' && d <= '9';
                    index = index * 10 + static_cast<size_t>(d - '0');
                }
                // With two arguments "{1}" becomes the second; with one, index 1 is out of range
                // and "{1}" is copied as it stands. Inserted text is not scanned for placeholders
                // again.
                if (digits && index < n) {
                    out += list[index];
                    i = close;
                    continue;
                }
            }
        }
        out += c;
    }
    return out;
}

// Loads nothing: 0 means either an empty table or a language not loaded yet.
int Localization::Count(const std::string& language) const {
    auto it = tables_.find(language);
    return it == tables_.end() ? 0 : static_cast<int>(it->second.size());
}

}  // namespace platform
