#include "game/levels/level_skin_controller.h"

#include "game/flow/settings.h"
#include "game/player/player_controller.h"
#include "game/skins/skin_managers.h"
#include "library/persistence/data_model.h"
#include "platform/core/world.h"
#include "platform/di/container.h"

namespace stumbrix {

void LevelSkinController::Inject(platform::di::Container& container) {
    container_ = &container;
    container.Signals().Subscribe<ActivateSkinSignal>(*this, [this](const ActivateSkinSignal& s) {
        if (currentSkin_ && !currentSkin_->IsDestroyed()) world().Destroy(currentSkin_);
        currentSkin_ = nullptr;
        PlayerController* player = container_->TryResolve<PlayerController>();
        auto* factory = container_->TryResolve<SkinFactory>();
        if (factory)
            currentSkin_ =
                factory->Create(s.skinModel, player ? &player->transform() : &transform());
        if (auto* data = container_->TryResolve<corvane::DataModel>())
            data->SetIsCurrentSkinUltimate(s.skinModel.isUltimate);
        isPlayerLoaded_ = true;
    });
}

void LevelSkinController::LoadCurrentSkin() {
    auto& c = *container_;
    const Settings& settings = c.Resolve<Settings>();
    auto& classic = c.Resolve<IClassicSkinManager>();
    auto& ultimate = c.Resolve<IUltimateSkinManager>();
    if (settings.recordMode && !settings.useSkinOverride.empty()) {
        SkinModel ultimateCurrent = ultimate.GetCurrentSkin();
        if (ultimateCurrent.name == settings.useSkinOverride)
            ultimate.ActivateSkin({settings.useSkinOverride, true});
        else
            classic.ActivateSkin({settings.useSkinOverride, false});
        return;
    }
    auto* data = c.TryResolve<corvane::DataModel>();
    ISkinManager& manager = (data && data->IsCurrentSkinUltimate())
                                ? static_cast<ISkinManager&>(ultimate)
                                : static_cast<ISkinManager&>(classic);
    manager.ActivateSkin(manager.GetCurrentSkin());
    manager.UnloadLoadedSkins();
}

void LevelSkinController::OnDestroy() {}

}  // namespace stumbrix
