#pragma once
// Providers over one shipped asset archive each: the archive opens across frames on the first
// Load(), and every caller during that load shares it; a failed archive is not tried again in
// the run. Assets are read by their path in the archive; an ordered provider also keeps the
// order record that lists its catalogue.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "library/skinunlocking/skin_models.h"
#include "platform/async/promise.h"
#include "platform/core/object.h"

namespace platform {
class AssetArchive;
}

namespace corvane::skins {

class AbstractAssetProvider : public platform::Component {
public:
    virtual std::string AssetBundlePath() const = 0;

    platform::Promise<> Load();
    void Unload();
    bool IsLoaded() const { return isLoaded; }
    const platform::AssetArchive* Archive() const { return assetBundle.get(); }

    // The bytes of one asset; empty (with the error and the list of names logged) when the
    // archive has no such asset. Throws "Not loaded" before the archive is open.
    platform::Promise<std::optional<std::string>> LoadAssetBytes(const std::string& name);
    // Every asset in the archive's order.
    virtual std::vector<std::string> GetAllAssetNames() const;
    // The name at a catalogue index: clamped (below 0 the first, past the end the last) or
    // looped (below 0 the last, past the end modulo the count). Throws on an empty catalogue.
    std::string NameAtIndexClamped(int index) const;
    std::string NameAtIndexLooped(int index) const;

    std::string uri;  // not read by any operation

protected:
    virtual platform::Promise<> OnLoaded() { return platform::Promise<>::Resolved(); }
    virtual void OnUnloaded() {}

    std::shared_ptr<platform::AssetArchive> assetBundle;
    bool isLoaded = false;
    std::optional<platform::Promise<>> loadingPromise;
    std::optional<platform::Promise<>> loadingFinishedPromise;

private:
    void StartLoadRoutine();
};

class AbstractOrderedAssetProvider : public AbstractAssetProvider {
public:
    virtual std::string OrderAssetName() const = 0;
    std::vector<std::string> GetAllAssetNames() const override;
    int Count() const { return orderModel ? static_cast<int>(orderModel->names.size()) : 0; }
    const AbstractAssetOrderModel* OrderModel() const {
        return orderModel ? &*orderModel : nullptr;
    }

protected:
    platform::Promise<> OnLoaded() override;
    std::optional<AbstractAssetOrderModel> orderModel;
};

// A skin family's archive: its assets are skin records of the family's kind.
class DefaultSkinAssetProvider : public AbstractOrderedAssetProvider {
public:
    std::string AssetBundlePath() const override { return "skins"; }
    std::string OrderAssetName() const override {
        return "Assets/_Game/Skins/_Skin Order Model.asset";
    }
    // Resolves with no record when the asset is missing or is not a skin record.
    platform::Promise<SkinRecord> LoadAsset(const std::string& name);
    platform::Promise<SkinRecord> LoadAssetAtIndexClamped(int index);
    platform::Promise<SkinRecord> LoadAssetAtIndexLooped(int index);

protected:
    virtual std::shared_ptr<BaseSkinModel> NewRecord() const {
        return std::make_shared<BaseSkinModel>();
    }
};

}  // namespace corvane::skins
