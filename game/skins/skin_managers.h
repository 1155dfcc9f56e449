#pragma once
// The two skin families: their record kinds, archives and managers. A manager knows which skins
// of its catalogue are unlocked, which is current, which unlocks next and how far progression
// towards it has come; unlocks follow the catalogue order, a rejected skin is skipped, and the
// scan for the next locked skin wraps to the family's default index. Nothing here is random.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "library/skinunlocking/asset_providers.h"
#include "platform/async/promise.h"
#include "platform/core/object.h"

namespace corvane {
class DataModel;
class IDefaultSkinDataModel;
class SkinUltimateDataModel;
}  // namespace corvane
namespace platform {
class PreferenceStore;
}
namespace platform::di {
class Container;
class SignalHub;
}  // namespace platform::di

namespace stumbrix {

using corvane::skins::BaseSkinModel;
using corvane::skins::SkinRecord;

class ClassicSkinModel : public BaseSkinModel {};
class UltimateSkinModel : public BaseSkinModel {
public:
    bool IsUltimate() const override { return true; }
};

class ClassicSkinAssetProvider : public corvane::skins::DefaultSkinAssetProvider {
public:
    std::string AssetBundlePath() const override { return "skins_classic"; }
    std::string OrderAssetName() const override {
        return "Assets/_Game/Skins/Classic/_Skin Order Model.asset";
    }

protected:
    std::shared_ptr<BaseSkinModel> NewRecord() const override {
        return std::make_shared<ClassicSkinModel>();
    }
};

class UltimateSkinAssetProvider : public corvane::skins::DefaultSkinAssetProvider {
public:
    std::string AssetBundlePath() const override { return "skins_ultimate"; }
    std::string OrderAssetName() const override {
        return "Assets/_Game/Skins/Ultimate/_Skin Order Model.asset";
    }

protected:
    std::shared_ptr<BaseSkinModel> NewRecord() const override {
        return std::make_shared<UltimateSkinModel>();
    }
};

struct ActivateSkinSignal {
    SkinRecord skinModel;
};
struct UnlockSkinSignal {
    SkinRecord skinModel;
};
struct SkinPresentedSignal {
    bool IsActivated = false;
    bool IsUnlocked = false;
    SkinRecord skinModel;
};

// Authored per family (content/installers/*.json).
struct DefaultSkinSettings {
    std::vector<int> unlockSkinLevelAmount{3};  // counted levels per unlock, by unlock count
    int showSkinUnlockFromLevel = 1;            // first level progression whose win counts
    std::vector<int> skinCost{0};               // coin price of the next skin, by unlock count
    // A missing or broken file logs an error naming it and keeps the defaults above.
    static DefaultSkinSettings Load(const std::string& path);
};

class ISkinManager {
public:
    virtual ~ISkinManager() = default;
    virtual int SkinCount() const = 0;
    virtual platform::Promise<> Load() = 0;
    virtual void Unload() = 0;
    virtual platform::Promise<SkinRecord> LoadSkinAtIndex(int index) = 0;
    virtual platform::Promise<SkinRecord> GetCurrentSkin() = 0;
    virtual platform::Promise<SkinRecord> GetNextUnlockableSkin() = 0;
    virtual bool TryActivateSkin(const SkinRecord& skin) = 0;
    // (unlocked, catalogue size)
    virtual std::pair<int, int> GetUnlockedSkinsAmount() const = 0;
    virtual bool IsSkinActive(const SkinRecord& skin) const = 0;
    // (locked, unlock order number or -1)
    virtual std::pair<bool, int> GetSkinLockStatus(const SkinRecord& skin) const = 0;
};

class IDefaultSkinManager : public ISkinManager {
public:
    virtual int UnlockedSkinsCount() const = 0;
    virtual int CurrentUnlockSkinLevelAmount() const = 0;
    virtual float UnlockProgress() const = 0;
    virtual int SkinCost() const = 0;
    virtual bool CanBuyNextSkin() const = 0;
    virtual bool IsSkinUnlockingEnabledForLevel(int levelProgression) const = 0;
    virtual platform::Promise<> UnlockNextSkin(bool deductCost, bool activateSkin) = 0;
    virtual platform::Promise<> RejectNextSkin() = 0;
    virtual void ResetUnlockableSkinIndex() = 0;
    virtual void IncrementUnlockProgress() = 0;
    virtual void ActivateSkin(const SkinRecord& skin) = 0;
    virtual void UnlockSkin(const SkinRecord& skin, bool fireEvent, bool activateSkin) = 0;
    // The catalogue's record of that name (letter case ignored), or none.
    virtual platform::Promise<SkinRecord> FindSkin(const std::string& name) = 0;
};

class IClassicSkinManager : public virtual IDefaultSkinManager {
public:
    virtual bool BuyWithRv() const = 0;
};

class IUltimateSkinManager : public virtual IDefaultSkinManager {
public:
    virtual bool UnlockNewCharacter() const = 0;
    virtual platform::Promise<> PlayRv() = 0;
    virtual bool CanPlayRv() const = 0;
    virtual bool IsSkinUnlockableWithRv(const SkinRecord& skin) const = 0;
};

// "skin_" + name: present once the player has unlocked that skin.
std::string SkinKey(const std::string& skinName);

// The whole mechanism, on the family's data model, settings and archive.
class DefaultSkinManager : public platform::Component, public virtual IDefaultSkinManager {
public:
    void Inject(platform::di::Container& container) override;
    // Collaborators, for wiring without a container (tests).
    void Wire(corvane::IDefaultSkinDataModel& model,
              corvane::skins::DefaultSkinAssetProvider& provider, DefaultSkinSettings settings,
              platform::di::SignalHub* hub);

    int SkinCount() const override;
    platform::Promise<> Load() override;
    void Unload() override;
    platform::Promise<SkinRecord> LoadSkinAtIndex(int index) override;
    platform::Promise<SkinRecord> GetCurrentSkin() override;
    platform::Promise<SkinRecord> GetNextUnlockableSkin() override;
    bool TryActivateSkin(const SkinRecord& skin) override;
    std::pair<int, int> GetUnlockedSkinsAmount() const override;
    bool IsSkinActive(const SkinRecord& skin) const override;
    std::pair<bool, int> GetSkinLockStatus(const SkinRecord& skin) const override;

    int UnlockedSkinsCount() const override;
    int CurrentUnlockSkinLevelAmount() const override;
    float UnlockProgress() const override;
    int SkinCost() const override;
    bool CanBuyNextSkin() const override;
    bool IsSkinUnlockingEnabledForLevel(int levelProgression) const override;
    platform::Promise<> UnlockNextSkin(bool deductCost, bool activateSkin) override;
    platform::Promise<> RejectNextSkin() override;
    void ResetUnlockableSkinIndex() override;
    void IncrementUnlockProgress() override;
    void ActivateSkin(const SkinRecord& skin) override;
    void UnlockSkin(const SkinRecord& skin, bool fireEvent, bool activateSkin) override;
    platform::Promise<SkinRecord> FindSkin(const std::string& name) override;

    bool IsSkinUnlockedByPlayer(const std::string& name) const;
    const DefaultSkinSettings& Settings() const { return settings_; }
    const std::vector<SkinRecord>& LoadedSkins() const { return loadedSkins_; }

protected:
    // The first locked catalogue index from `start`, wrapping to the default index.
    int NextLockedIndex(int start) const;
    std::string CatalogueEntry(const std::string& name) const;
    void Release(SkinRecord& skin);
    // The store the models write to: the container's, else the game's default one.
    platform::PreferenceStore& Store() const;

    platform::di::Container* container_ = nullptr;
    platform::di::SignalHub* hub_ = nullptr;
    platform::PreferenceStore* store_ = nullptr;
    corvane::IDefaultSkinDataModel* skinDataModel_ = nullptr;
    corvane::skins::DefaultSkinAssetProvider* skinAssetProvider_ = nullptr;
    DefaultSkinSettings settings_;

    SkinRecord currentSkin_;
    SkinRecord nextUnlockableSkin_;
    std::optional<platform::Promise<SkinRecord>> currentSkinPromise_;
    std::optional<platform::Promise<SkinRecord>> nextUnlockableSkinPromise_;
    std::vector<SkinRecord> loadedSkins_;
};

class ClassicSkinManager : public DefaultSkinManager, public IClassicSkinManager {
public:
    void Inject(platform::di::Container& container) override;
    void OnDestroy() override;
    bool IsSkinActive(const SkinRecord& skin) const override;
    bool BuyWithRv() const override;
    // The cohort switch for the video form answers no for every player; the video form can be
    // tried with it switched on here (tests, the debug panel).
    void SetVideoRuleSwitched(bool on) { videoRuleSwitched_ = on; }

private:
    corvane::DataModel* dataModel_ = nullptr;
    bool videoRuleSwitched_ = false;
};

class UltimateSkinManager : public DefaultSkinManager, public IUltimateSkinManager {
public:
    static constexpr const char* UnlockableByRvSuffix = "_unlockable";
    void Inject(platform::di::Container& container) override;
    bool IsSkinActive(const SkinRecord& skin) const override;
    platform::Promise<> RejectNextSkin() override;
    bool UnlockNewCharacter() const override;
    platform::Promise<> PlayRv() override;
    bool CanPlayRv() const override;
    bool IsSkinUnlockableWithRv(const SkinRecord& skin) const override;

private:
    corvane::DataModel* dataModel_ = nullptr;
};

}  // namespace stumbrix
