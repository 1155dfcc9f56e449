#pragma once
// The skin families as the flow reaches them. The skin module replaces the placeholders here
// (one default skin per family, no unlocking) without touching the flow.

#include <string>
#include <vector>

#include "platform/async/promise.h"
#include "platform/core/object.h"

namespace stumbrix {

// A skin record; its name is its identity in every stored entry.
struct SkinModel {
    std::string name;
    bool isUltimate = false;
    bool operator==(const SkinModel&) const = default;
};

struct ActivateSkinSignal {
    SkinModel skinModel;
};
struct UnlockSkinSignal {
    SkinModel skinModel;
};
struct SkinPresentedSignal {
    bool IsActivated = false;
    bool IsUnlocked = false;
    SkinModel skinModel;
};

class ISkinManager {
public:
    virtual ~ISkinManager() = default;
    virtual platform::Promise<> Load() = 0;
    virtual SkinModel GetCurrentSkin() const = 0;
    // Makes the skin the worn one and try-fires ActivateSkinSignal.
    virtual void ActivateSkin(const SkinModel& skin) = 0;
    virtual void UnloadLoadedSkins() = 0;
    virtual int UnlockedSkinsCount() const = 0;
    virtual int SkinCount() const = 0;
    virtual void ResetUnlockableSkinIndex() = 0;
    virtual void IncrementUnlockProgress() = 0;
};

class IClassicSkinManager : public ISkinManager {
public:
    virtual bool IsSkinUnlockingEnabledForLevel(int levelProgression) const = 0;
};

class IUltimateSkinManager : public ISkinManager {
public:
    virtual bool UnlockNewCharacter() const = 0;
};

// Placeholder families: one default skin each, nothing to unlock.
class PlaceholderSkinManagerBase {
public:
    void Inject(platform::di::Container& container) { container_ = &container; }

protected:
    void Fire(const SkinModel& skin);
    platform::di::Container* container_ = nullptr;
};

class ClassicSkinManager : public IClassicSkinManager, public PlaceholderSkinManagerBase {
public:
    platform::Promise<> Load() override { return platform::Promise<>::Resolved(); }
    SkinModel GetCurrentSkin() const override { return {"Male_Default Skin", false}; }
    void ActivateSkin(const SkinModel& skin) override { Fire(skin); }
    void UnloadLoadedSkins() override {}
    int UnlockedSkinsCount() const override { return 1; }
    int SkinCount() const override { return 1; }
    void ResetUnlockableSkinIndex() override {}
    void IncrementUnlockProgress() override {}
    bool IsSkinUnlockingEnabledForLevel(int) const override { return false; }
};

class UltimateSkinManager : public IUltimateSkinManager, public PlaceholderSkinManagerBase {
public:
    platform::Promise<> Load() override { return platform::Promise<>::Resolved(); }
    SkinModel GetCurrentSkin() const override { return {"Male_Astronaut Skin", true}; }
    void ActivateSkin(const SkinModel& skin) override { Fire(skin); }
    void UnloadLoadedSkins() override {}
    int UnlockedSkinsCount() const override { return 0; }
    int SkinCount() const override { return 0; }
    void ResetUnlockableSkinIndex() override {}
    void IncrementUnlockProgress() override {}
    bool UnlockNewCharacter() const override { return false; }
};

// Builds the visible skin object for a record on the level's character.
class SkinFactory {
public:
    // Placeholder: an empty marker object named after the skin under `parent`.
    platform::GameObject* Create(const SkinModel& skin, platform::Transform* parent);
};

}  // namespace stumbrix

#include "library/screens/screen_controller.h"

namespace stumbrix {

// The win screen's classic skin progress; with nothing to unlock it never shows.
class ClassicSkinProgressionSubScreenController : public corvane::screens::ScreenController {
public:
    void SetToCurrent() {}
};

}  // namespace stumbrix
