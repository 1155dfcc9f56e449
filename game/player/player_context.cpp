/*
 * Builds a child container for one character and hands it to that character's components. Inject
 * creates and fills it once, and For finds it from any component below the context, building it
 * first if needed.
 */
#include "game/player/player_context.h"

#include "game/player/player_controller.h"
#include "game/player/player_installer.h"
#include "platform/di/container.h"

namespace stumbrix {

PlayerContext::~PlayerContext() = default;

void PlayerContext::Inject(platform::di::Container& parent) {
    // For may already have built the container, and components may hold what it resolved, so a
    // second injection must not replace it.
    if (container_) return;
    container_ = parent.CreateChild();
    container_->SetScene(gameObject().GetScene());
    // The character answers for itself here, whatever the level says about its character.
    platform::GameObject* self = &gameObject();
    container_->Bind<PlayerController>()
        .FromMethod([self](platform::di::Container&) {
            return self->GetComponentInChildren<PlayerController>(true);
        })
        .AsTransient();
    PlayerInstaller installer;
    installer.Inject(*container_);
    installer.InstallBindings(*container_);
    container_->Start();
}

platform::di::Container& PlayerContext::For(const platform::Component& component,
                                            platform::di::Container& fallback) {
    auto* context = component.gameObject().GetComponentInParent<PlayerContext>();
    // Makes the result independent of whether the context or one of its components is injected
    // first.
    if (context && !context->container_) context->Inject(fallback);
    return context && context->container_ ? *context->container_ : fallback;
}

}  // namespace stumbrix
