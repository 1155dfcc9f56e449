#pragma once
// Skin records and the order record as they come out of a family's archive. A record's name is
// the skin's identity in every stored entry; its type (classic or ultimate) is its family.
//
// Record file (JSON): {"title": "...", "isFree": false, "skinTemplate": "<file>",
//   "fillSprite": "<file>", "outlineSprite": "<file>", "selectionSprite": "<file>"}, file names
//   relative to the record's folder in the archive.
// Order record (JSON): {"names": [{"path": "Assets/.../Male_Police Skin.asset"}, ...]}.

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class AssetArchive;
struct Sprite;
}  // namespace platform

namespace corvane::skins {

class AbstractSkinModel {
public:
    virtual ~AbstractSkinModel() = default;
    std::shared_ptr<platform::Sprite> fillSprite;
    std::shared_ptr<platform::Sprite> outlineSprite;
    bool isFree = false;
};

class BaseSkinModel : public AbstractSkinModel {
public:
    std::string name;             // the record's object name, e.g. "Male_Police Skin"
    nlohmann::json skinTemplate;  // the wearable character object, a template document
    std::shared_ptr<platform::Sprite> selectionSprite;
    std::string title;  // shown when no translation exists

    // The translation of "Skins/" + the name with spaces as underscores, else `title`.
    std::string Title() const;
    static std::string TitleKey(const std::string& skinName);
    virtual bool IsUltimate() const { return false; }

    // Fills a record from its archive entry; false with the reason when it is not a record.
    bool Read(const platform::AssetArchive& archive, const std::string& path,
              const std::string& bytes, std::string& error);
};

using SkinRecord = std::shared_ptr<const BaseSkinModel>;

// The file name of a path without its folder and extension.
std::string AssetDisplayName(const std::string& path);

struct WeakReference {
    std::string path;
    std::string DisplayText() const { return AssetDisplayName(path); }
};

class AbstractAssetOrderModel {
public:
    std::vector<WeakReference> names;
    static std::optional<AbstractAssetOrderModel> Parse(const std::string& bytes,
                                                        std::string& error);
};
using SkinOrderModel = AbstractAssetOrderModel;

}  // namespace corvane::skins
