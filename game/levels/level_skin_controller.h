#pragma once
// Dresses the level's character in the current skin and rebuilds it when a skin is activated.

#include "platform/core/object.h"

namespace stumbrix {

class LevelSkinController : public platform::Component {
public:
    void LoadCurrentSkin();
    bool IsPlayerLoaded() const { return isPlayerLoaded_; }

    void Inject(platform::di::Container& container) override;
    void OnDestroy() override;

private:
    platform::di::Container* container_ = nullptr;
    platform::GameObject* currentSkin_ = nullptr;
    int subscription_ = 0;
    bool isPlayerLoaded_ = false;
};

}  // namespace stumbrix
