#include "library/skinunlocking/skin_models.h"

#include <filesystem>

#include "platform/assets/asset_archive.h"
#include "platform/assets/image_file.h"
#include "platform/core/world.h"
#include "platform/localization/localization.h"
#include "platform/ui/sprite.h"

namespace corvane::skins {

std::string AssetDisplayName(const std::string& path) {
    return std::filesystem::path(path).stem().string();
}

std::string BaseSkinModel::TitleKey(const std::string& skinName) {
    std::string key = "Skins/" + skinName;
    for (char& c : key)
        if (c == ' ') c = '_';
    return key;
}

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
    auto bytes = archive.Read(path);
    if (!bytes) {
        error = "image " + path + " is missing";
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

}  // namespace

bool BaseSkinModel::Read(const platform::AssetArchive& archive, const std::string& path,
                         const std::string& bytes, std::string& error) {
    nlohmann::json doc = nlohmann::json::parse(bytes, nullptr, false);
    if (!doc.is_object()) {
        error = "not a JSON object";
        return false;
    }
    name = AssetDisplayName(path);
    title = doc.value("title", name);
    isFree = doc.value("isFree", false);
    std::string folder = std::filesystem::path(path).parent_path().string();
    auto inFolder = [&](const char* key) -> std::string {
        std::string file = doc.value(key, std::string());
        return file.empty() ? std::string() : (folder.empty() ? file : folder + "/" + file);
    };
    std::string templatePath = inFolder("skinTemplate");
    if (templatePath.empty()) {
        error = "no skinTemplate";
        return false;
    }
    auto templateBytes = archive.Read(templatePath);
    if (!templateBytes) {
        error = "template " + templatePath + " is missing";
        return false;
    }
    skinTemplate = nlohmann::json::parse(*templateBytes, nullptr, false);
    if (!skinTemplate.is_object()) {
        error = "template " + templatePath + " is not a JSON object";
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
    if (!imageError.empty()) error = imageError;
    return true;
}

std::optional<AbstractAssetOrderModel> AbstractAssetOrderModel::Parse(const std::string& bytes,
                                                                      std::string& error) {
    nlohmann::json doc = nlohmann::json::parse(bytes, nullptr, false);
    if (!doc.is_object() || !doc.contains("names") || !doc["names"].is_array()) {
        error = "not an order record (needs \"names\": [...])";
        return std::nullopt;
    }
    AbstractAssetOrderModel model;
    for (auto& entry : doc["names"]) {
        if (!entry.is_object() || !entry.contains("path") || !entry["path"].is_string()) {
            error = "an entry of \"names\" has no \"path\"";
            return std::nullopt;
        }
        model.names.push_back({entry["path"].get<std::string>()});
    }
    return model;
}

}  // namespace corvane::skins
