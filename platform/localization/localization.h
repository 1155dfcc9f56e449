#pragma once
// Texts shown to the player, by key, from content/localization/<language>.json:
//
//   { "language": "en", "texts": { "WinScreen/Title": "Level {0} done!", ... } }
//
// Get returns the text of the current language, else of the fallback language (English), else
// nothing; a key found nowhere is logged once as a warning. A missing or broken language file
// logs an error and counts as an empty table.

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "platform/core/world.h"

namespace platform {

class Localization final : public System {
public:
    static constexpr const char* kFallbackLanguage = "en";

    Localization();

    // Folder of the language files; default content/localization.
    void SetDirectory(std::string directory);
    const std::string& Directory() const { return directory_; }
    // Loads (when not yet loaded) and makes current a language by code ("en").
    void SetLanguage(const std::string& language);
    const std::string& Language() const { return language_; }
    // Adds or replaces a language's table from a document (tests, tools).
    void LoadFromJson(const std::string& language, const nlohmann::json& doc);
    // Reads a language file again.
    bool Reload(const std::string& language);

    std::optional<std::string> Get(std::string_view key);
    bool Has(std::string_view key);
    // Get, then the {0} {1}... placeholders replaced; nothing when the key is missing.
    std::optional<std::string> GetFormatted(std::string_view key,
                                            std::initializer_list<std::string> args);
    // Replaces {0}, {1}... in a pattern; "{{" and "}}" stand for braces.
    static std::string Format(std::string_view pattern, std::initializer_list<std::string> args);
    int Count(const std::string& language) const;

private:
    using Table = std::unordered_map<std::string, std::string>;
    const Table& TableOf(const std::string& language);
    bool LoadFile(const std::string& language);

    std::string directory_;
    std::string language_ = kFallbackLanguage;
    std::unordered_map<std::string, Table> tables_;
    std::unordered_set<std::string> warned_;
};

}  // namespace platform
