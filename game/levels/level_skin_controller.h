#pragma once
// Dresses the level's character in the current skin and rebuilds it when a skin is activated.
// Without a skin (a missing or broken archive) the character keeps its built-in look.

#include "game/skins/skin_managers.h"
#include "platform/core/object.h"

namespace stumbrix {

class SkinFollowController;

class LevelSkinController : public platform::Component {
public:
    void LoadCurrentSkin();
    bool IsPlayerLoaded() const { return isPlayerLoaded_; }
    // The worn skin's object, or null when the character shows its built-in look.
    SkinFollowController* CurrentSkin() const;
    const SkinRecord& CurrentSkinModel() const { return currentSkinModel_; }

    void Inject(platform::di::Container& container) override;

private:
    void Wear(const SkinRecord& skin);
    platform::di::Container* container_ = nullptr;
    platform::Ref<platform::GameObject> currentSkin_;
    SkinRecord currentSkinModel_;
    bool isPlayerLoaded_ = false;
};

}  // namespace stumbrix
