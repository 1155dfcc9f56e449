/*
 * Dresses the level's character in a skin. LoadCurrentSkin picks a manager, asks it for the skin
 * and activates what it finds; Wear does the actual change, on each ActivateSkinSignal or directly
 * when there is no skin. The lookups are promises, so their callbacks can arrive after this
 * component is gone and test a Ref before touching it.
 */
#include "game/levels/level_skin_controller.h"

#include "game/flow/settings.h"
#include "game/player/character_body_view.h"
#include "game/player/player_controller.h"
#include "game/skins/skin_factory.h"
#include "library/persistence/data_model.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/di/container.h"

namespace stumbrix {

using platform::Promise;

void LevelSkinController::Inject(platform::di::Container& container) {
    container_ = &container;
    container.Signals().Subscribe<ActivateSkinSignal>(
        *this, [this](const ActivateSkinSignal& s) { Wear(s.skinModel); });
}

SkinFollowController* LevelSkinController::CurrentSkin() const {
    return currentSkin_ ? currentSkin_->GetComponent<SkinFollowController>() : nullptr;
}

void LevelSkinController::Wear(const SkinRecord& skin) {
    // The old skin's object goes first, so two skins are not worn at once; it may already have
    // been destroyed elsewhere.
    if (currentSkin_ && !currentSkin_->IsDestroyed()) world().Destroy(currentSkin_.Get());
    currentSkin_ = platform::Ref<platform::GameObject>();
    currentSkinModel_ = skin;
    auto* factory = container_->TryResolve<SkinFactory>();
    // A missing factory, an empty record or a failed build all leave this null, which means the
    // built-in look.
    SkinFollowController* made = factory && skin ? factory->Create(skin, &transform()) : nullptr;
    if (made) {
        currentSkin_ = platform::Ref<platform::GameObject>(&made->gameObject());
        platform::Log::Info(*this, "Wearing " + skin->name);
    }
    // The body shows exactly when no skin object was made, so a failed build brings it back
    // instead of leaving nothing to see.
    if (auto* player = container_->TryResolve<PlayerController>())
        if (auto* body = player->GetComponent<CharacterBodyView>()) body->SetVisible(!made);
    // LoadCurrentSkin reads this flag to choose between the two managers.
    if (auto* data = container_->TryResolve<corvane::DataModel>())
        data->SetIsCurrentSkinUltimate(skin && skin->IsUltimate());
    // Set with or without a skin: it says the look is settled, not that a skin was found.
    isPlayerLoaded_ = true;
}

void LevelSkinController::LoadCurrentSkin() {
    auto& c = *container_;
    const Settings& settings = c.Resolve<Settings>();
    auto& classic = c.Resolve<IClassicSkinManager>();
    auto& ultimate = c.Resolve<IUltimateSkinManager>();
    platform::Ref<LevelSkinController> self(this);
    // Whatever goes wrong, the level still starts, in the built-in look.
    auto fallback = [self](const std::exception_ptr& e) {
        if (!self) return;
        platform::Log::Error(*self.Get(),
                             "the character keeps its own look: " + platform::ErrorMessage(e));
        // A failure counts as loaded too, so code that waits for the character does not wait for
        // ever.
        self->isPlayerLoaded_ = true;
    };
    if (settings.recordMode && !settings.useSkinOverride.empty()) {
        std::string name = settings.useSkinOverride;
        // The ultimate skins are searched first, so a name found in both collections gives the
        // ultimate one; the classic ones are asked only after a miss.
        ultimate.FindSkin(name)
            .Then([self, name, &classic, &ultimate](const SkinRecord& skin) {
                if (skin) {
                    ultimate.ActivateSkin(skin);
                    return Promise<>::Resolved();
                }
                return classic.FindSkin(name).Then([self, &classic](const SkinRecord& found) {
                    if (found)
                        classic.ActivateSkin(found);
                    else if (self)
                        self->Wear(nullptr);
                });
            })
            .Catch(fallback)
            .Done();
        // Leaves before the saved skin is looked up, which would otherwise compete with the
        // override.
        return;
    }
    auto* data = c.TryResolve<corvane::DataModel>();
    // The two managers have different types, so both sides are cast to their shared base for the
    // conditional to compile.
    IDefaultSkinManager& manager = (data && data->IsCurrentSkinUltimate())
                                       ? static_cast<IDefaultSkinManager&>(ultimate)
                                       : static_cast<IDefaultSkinManager&>(classic);
    manager.GetCurrentSkin()
        .Then([self, &manager](const SkinRecord& skin) {
            if (!self) return;
            if (skin)
                manager.ActivateSkin(skin);
            else
                self->Wear(nullptr);
            // Comes last, once the record has been used, and applies only to the manager that was
            // asked.
            manager.Unload();
        })
        .Catch(fallback)
        .Done();
}

}  // namespace stumbrix
