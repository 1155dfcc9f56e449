/*
 * Turns archive entries into skin records and parses the order record. BaseSkinModel::Read()
 * checks the record's own fields first, then reads the template it names, and the images last.
 * Problems with fields or the template refuse the record, while an image problem leaves that
 * sprite null and is reported alongside success. Failures travel as a false or empty result plus a
 * text in `error`; logging is left to the caller.
 */
#include "library/skinunlocking/skin_models.h"

#include <fmt/format.h>

#include <filesystem>
#include <map>
#include <type_traits>

#include "platform/assets/asset_archive.h"
#include "platform/assets/image_file.h"
#include "platform/core/checked_number.h"
#include "platform/core/world.h"
#include "platform/localization/localization.h"
#include "platform/ui/sprite.h"

namespace corvane::skins {

// Drops the folder and the last extension: "Assets/_Game/Skins/Male_Police Skin.asset" gives
// "Male_Police Skin".
std::string AssetDisplayName(const std::string& path) {
    return std::filesystem::path(path).stem().string();
}

// "Male_Police Skin" gives "Skins/Male_Police_Skin". Names that differ only in space against
// underscore share one key.
std::string BaseSkinModel::TitleKey(const std::string& skinName) {
    std::string key = "Skins/" + skinName;
    for (char& c : key)
        if (c == ' ') c = '_';
    return key;
}

// Looked up on each call and not stored. Without a current world, or without a translation, the
// record's own title is used.
std::string BaseSkinModel::Title() const {
    if (platform::World::HasCurrent())
        if (auto text =
                platform::World::Current().GetSystem<platform::Localization>().Get(TitleKey(name)))
            return *text;
    return title;
}

namespace {

std::shared_ptr<platform::Sprite> ReadSprite(const platform::AssetArchive& archive,
                                             const std::string& path, std::string& error) {
    std::string unreadable;
    auto bytes = archive.Read(path, &unreadable);
    if (!bytes) {
        error = "image " + path + " is missing (" + unreadable + ")";
        return nullptr;
    }
    platform::ImagePixels pixels;
    std::string why;
    if (!platform::DecodeImageRGBA(*bytes, pixels, why)) {
        error = "image " + path + " is not an image: " + why;
        return nullptr;
    }
    return platform::Sprites::FromPixels(archive.Path() + ":" + path, pixels.width, pixels.height,
                                         std::move(pixels.rgba));
}

// A field of a record: absent gives the fallback; a value of another kind refuses the record,
// as a wrong type would otherwise surface later without the field's name.
template <class T>
bool ReadField(const nlohmann::json& doc, const char* key, T fallback, T& out, std::string& error) {
    auto it = doc.find(key);
    // An explicit null counts as absent and takes the fallback.
    if (it == doc.end() || it->is_null()) {
        out = std::move(fallback);
        return true;
    }
    // Every T other than bool is checked as a string, so this template suits just bool and
    // std::string. A numeric title of 5 is refused with: field "title" is 5, not a text.
    const bool fits = std::is_same_v<T, bool> ? it->is_boolean() : it->is_string();
    if (!fits) {
        error = fmt::format("field \"{}\" is {}, not {}", key, it->dump(),
                            std::is_same_v<T, bool> ? "true or false" : "a text");
        return false;
    }
    out = it->template get<T>();
    return true;
}

// JSON read from inside an archive, with the checks every content file gets (numbers, depth);
// discarded, with `error` naming the archive, the entry and the fault, when it is not JSON.
nlohmann::json ParseArchived(const platform::AssetArchive& archive, const std::string& path,
                             const std::string& bytes, std::string& error) {
    auto doc = platform::ParseJsonOrError(bytes, archive.Path() + ":" + path, error);
    // A discarded value fails is_object(), so callers cover bad JSON and JSON of another kind with
    // one test; a non-empty `error` tells them which it was.
    return doc ? std::move(*doc) : nlohmann::json(nlohmann::json::value_t::discarded);
}

}  // namespace

// Fields are filled as the checks pass, so after false the object may be half filled and should be
// dropped.
bool BaseSkinModel::Read(const platform::AssetArchive& archive, const std::string& path,
                         const std::string& bytes, std::string& error) {
    std::string unreadable;
    nlohmann::json doc = ParseArchived(archive, path, bytes, unreadable);
    if (!doc.is_object()) {
        error = unreadable.empty() ? "not a JSON object" : unreadable;
        return false;
    }
    // Set before the fields are read, because the name is the fallback for a record without a
    // title.
    name = AssetDisplayName(path);
    if (!ReadField(doc, "title", name, title, error) ||
        !ReadField(doc, "isFree", false, isFree, error))
        return false;
    std::string folder = std::filesystem::path(path).parent_path().string();
    std::map<std::string, std::string> files;
    // All four file fields are type-checked before any of those files is read. A wrongly typed
    // image field therefore refuses the record, unlike an image that is merely missing.
    for (const char* key : {"skinTemplate", "fillSprite", "outlineSprite", "selectionSprite"}) {
        std::string file;
        if (!ReadField(doc, key, std::string(), file, error)) return false;
        // In folder "Assets/Skins", "a.png" becomes "Assets/Skins/a.png"; for a record at the
        // archive's root it stays "a.png", with no leading slash. An absent file stays empty and
        // is not joined, since the folder alone would look like a path.
        files[key] = file.empty() ? std::string() : (folder.empty() ? file : folder + "/" + file);
    }
    auto inFolder = [&](const char* key) { return files[key]; };
    std::string templatePath = inFolder("skinTemplate");
    // The template is the one required file; an absent or empty image field is accepted without an
    // error.
    if (templatePath.empty()) {
        error = "no skinTemplate";
        return false;
    }
    auto templateBytes = archive.Read(templatePath, &unreadable);
    if (!templateBytes) {
        error = "template " + templatePath + " is missing (" + unreadable + ")";
        return false;
    }
    skinTemplate = ParseArchived(archive, templatePath, *templateBytes, unreadable);
    if (!skinTemplate.is_object()) {
        error = "template " + templatePath + " is not a JSON object" +
                (unreadable.empty() ? "" : " (" + unreadable + ")");
        return false;
    }
    // A missing image leaves that picture empty; the record still dresses the character.
    std::string imageError;
    for (auto [key, sprite] :
         {std::pair{"fillSprite", &fillSprite}, std::pair{"outlineSprite", &outlineSprite},
          std::pair{"selectionSprite", &selectionSprite}}) {
        std::string file = inFolder(key);
        if (!file.empty()) *sprite = ReadSprite(archive, file, imageError);
    }
    // `error` is set although the result is true, so callers must judge by the return value and
    // not by whether `error` is empty.
    if (!imageError.empty()) error = imageError;
    return true;
}

std::optional<AbstractAssetOrderModel> AbstractAssetOrderModel::Parse(const std::string& bytes,
                                                                      std::string& error) {
    std::string unreadable;
    // A parse failure becomes a JSON null, which the object test below turns away, with the
    // parser's text preferred as the reason.
    nlohmann::json doc =
        platform::ParseJsonOrError(bytes, "the order record", unreadable).value_or(nullptr);
    if (!doc.is_object() || !doc.contains("names") || !doc["names"].is_array()) {
        error = unreadable.empty() ? "not an order record (needs \"names\": [...])" : unreadable;
        return std::nullopt;
    }
    AbstractAssetOrderModel model;
    for (auto& entry : doc["names"]) {
        // One bad entry refuses the whole record instead of being skipped, which would shift the
        // catalogue index of the entries after it. An empty list is valid and gives a model with
        // no names.
        if (!entry.is_object() || !entry.contains("path") || !entry["path"].is_string()) {
            error = "an entry of \"names\" has no \"path\"";
            return std::nullopt;
        }
        // File order is kept, as the position here is the catalogue index; duplicates stay as
        // separate entries.
        model.names.push_back({entry["path"].get<std::string>()});
    }
    return model;
}

}  // namespace corvane::skins
